#pragma once

/** A file descriptor with one owner, closed when its owner goes: every descriptor the program
    opens itself (files, folders, pipes, sockets) is held in one, so that no way out of a function
    leaves one open. */
class FileDescriptor
{
public:
    FileDescriptor() noexcept = default;

    /** Takes over descriptor (-1: none). */
    explicit FileDescriptor (int descriptor) noexcept
        : fd (descriptor)
    {
    }

    ~FileDescriptor() { reset(); }

    FileDescriptor (FileDescriptor&& other) noexcept
        : fd (other.release())
    {
    }

    FileDescriptor& operator= (FileDescriptor&& other) noexcept
    {
        if (this != &other)
            reset (other.release());

        return *this;
    }

    FileDescriptor (const FileDescriptor&) = delete;
    FileDescriptor& operator= (const FileDescriptor&) = delete;

    int get() const noexcept { return fd; }
    bool isValid() const noexcept { return fd >= 0; }

    /** Hands the descriptor on, to a caller that closes it (or a library that does); -1 when none. */
    int release() noexcept;

    /** Closes the descriptor held (if any) and takes over descriptor instead. */
    void reset (int descriptor = -1) noexcept;

    /** Closes the descriptor now and says whether close() succeeded: after writing, a failed close
        can be the first news of a full disk. True when there was none. */
    bool close() noexcept;

private:
    int fd = -1;
};
