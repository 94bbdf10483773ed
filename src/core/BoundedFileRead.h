#pragma once

#include <juce_core/juce_core.h>

/** Reading a file of the program's own folders that something else may have replaced.

    Anything may stand at such a path: a FIFO with no writer (whose plain open waits for one for
    ever), a link to an endless device, a file of hundreds of megabytes, a file this process may not
    open. The file is opened without waiting (a FIFO's open returns at once), looked at through the
    opened descriptor (so what is read is what was looked at), and read only when it is a regular
    file of at most maxBytes; its size is checked before a byte is read, and never more than
    maxBytes + 1 bytes are read, whatever size it claims.

    The outcome tells apart what its reader handles differently: a file that is not there, one that
    is there but cannot be read (it stays as it is: it may hold the user's data), one that could
    not be opened for want of a descriptor (which passes: a later read may well read it), and one
    that is not what the program writes (it counts as damaged). */
enum class FileReadOutcome
{
    read,         // the content is there
    missing,      // nothing at the path (or a path through something that is not a folder)
    unreadable,   // a regular file, or nothing that can be looked at, that cannot be opened or read
                  // (no permission, an I/O error)
    noDescriptor, // a regular file, or nothing that can be looked at, that could not be opened
                  // because the process or the system had no file descriptor free (EMFILE, ENFILE)
    damaged       // not a regular file (a folder, a FIFO, a device, a socket), longer than maxBytes,
                  // or (as text) not UTF-8 without a zero byte
};

template <typename Content>
struct FileRead
{
    FileReadOutcome outcome = FileReadOutcome::missing;
    Content content {};

    bool wasRead() const noexcept { return outcome == FileReadOutcome::read; }
};

/** The file opened for reading (close it), when it is a regular file; its size then goes to size
    unless that is null. Otherwise -1, whyNot says why (missing, unreadable, noDescriptor or
    damaged) and errno is that of the failure. */
int openRegularFile (const juce::File& file, FileReadOutcome& whyNot, juce::int64* size = nullptr);

/** The file's bytes. */
FileRead<juce::MemoryBlock> readFileUpTo (const juce::File& file, size_t maxBytes);

/** The file's text: UTF-8, after a byte-order mark if it has one. The program writes its text
    files as UTF-8 without a zero byte (its JSON as ASCII): a file with a byte that is no UTF-8
    (isUtf8Text), a zero byte, or a UTF-16 byte-order mark is damaged, as its text would not be the
    file's (a zero byte would end it early, a bad byte become U+FFFD). */
FileRead<juce::String> readTextFileUpTo (const juce::File& file, size_t maxBytes);
