/*
 * Passes body parts from the caller's thread to a writer thread through a locked queue. write()
 * copies the bytes into a recycled block and waits while two blocks are pending. writeParts()
 * takes the blocks off one at a time, writes them outside the lock and puts each back on the spare
 * list. finish() lets the thread drain the queue before the file is flushed and closed; the
 * destructor marks the queue as dropping instead, so anything still pending is discarded. Once a
 * write fails, every later write() returns false.
 */
#include "net/DownloadFileWriter.h"

namespace
{
constexpr size_t maxPendingParts = 2;
constexpr int fileBufferBytes = 16384;
} // namespace

DownloadFileWriter::DownloadFileWriter (const juce::File& file)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file, fileBufferBytes);

    if (! stream->openedOk())
        return;

    output = std::move (stream);
    // The thread starts only after output is set, so it never sees a null stream; a file that did
    // not open gets no thread at all.
    writer = std::thread ([this] { writeParts(); });
}

DownloadFileWriter::~DownloadFileWriter()
{
    {
        const std::lock_guard<std::mutex> sl (lock);
        dropping = finishing = true;
    }

    changed.notify_all();

    if (writer.joinable())
        writer.join();
}

bool DownloadFileWriter::write (const void* data, size_t numBytes)
{
    juce::MemoryBlock part;

    {
        std::unique_lock<std::mutex> sl (lock);
        // With two parts queued, the caller waits for the thread to take one. At most two parts
        // wait, plus the one being written.
        changed.wait (sl, [this] { return pending.size() < maxPendingParts || failed; });

        if (failed || output == nullptr)
            return false;

        if (! spare.empty())
        {
            part.swapWith (spare.front());
            spare.pop_front();
        }
    }

    // A reused part keeps its memory when the size stays, so a steady download allocates nothing.
    part.replaceAll (data, numBytes);

    {
        const std::lock_guard<std::mutex> sl (lock);
        pending.push_back (std::move (part));
    }

    changed.notify_all();
    return true;
}

bool DownloadFileWriter::finish()
{
    {
        const std::lock_guard<std::mutex> sl (lock);
        finishing = true;
    }

    changed.notify_all();

    if (writer.joinable())
        writer.join();

    if (output == nullptr)
        return false;

    output->flush();
    const auto ok = ! failed && output->getStatus().wasOk();
    output.reset();
    return ok;
}

void DownloadFileWriter::writeParts()
{
    for (;;)
    {
        juce::MemoryBlock part;

        {
            std::unique_lock<std::mutex> sl (lock);
            changed.wait (sl, [this] { return ! pending.empty() || finishing; });

            if (pending.empty() || dropping)
                return;

            part.swapWith (pending.front());
            pending.pop_front();
        }

        // Written without the lock, so write() can queue the next part in the meantime.
        const auto written = output->write (part.getData(), part.getSize());

        if (written)
            bytesWritten += (juce::int64) part.getSize();

        {
            const std::lock_guard<std::mutex> sl (lock);
            failed = failed || ! written;
            spare.push_back (std::move (part));
        }

        changed.notify_all();
    }
}
