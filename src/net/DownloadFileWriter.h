#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

/** Writes a download into its file on a thread of its own, so that the next part of the body is
    received while the last one goes to the disk. At most two parts wait to be written, so the
    memory it holds stays small however fast the network is.

    Used by one transfer thread; the count of bytes written may be read from any thread.
*/
class DownloadFileWriter
{
public:
    /** Opens (creates) the file for writing; see openedOk(). */
    explicit DownloadFileWriter (const juce::File& file);

    /** Stops writing (what is still pending is dropped) and closes the file. */
    ~DownloadFileWriter();

    bool openedOk() const noexcept { return output != nullptr; }

    /** Queues a copy of the bytes, waiting while two parts are pending. False once a write failed. */
    bool write (const void* data, size_t numBytes);

    /** Writes everything pending, flushes and closes the file; true when every byte was written. */
    bool finish();

    juce::int64 getBytesWritten() const noexcept { return bytesWritten.load(); }

private:
    void writeParts();

    std::unique_ptr<juce::FileOutputStream> output;
    std::atomic<juce::int64> bytesWritten { 0 };

    std::mutex lock;
    std::condition_variable changed;
    std::deque<juce::MemoryBlock> pending, spare;
    bool finishing = false, dropping = false, failed = false;
    std::thread writer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadFileWriter)
};
