// What each kind of request does with its answer: a text kept in memory, a download written to its
// file, an image's bytes handed to whoever asked. The transfer's thread runs them
// (AsyncUrl::runTransfer).

#include "net/AsyncUrl.h"

#include "core/AtomicFile.h"
#include "core/BoundedFileRead.h"
#include "core/Utf8Text.h"
#include "net/DownloadFileWriter.h"
#include "net/TransferRules.h"
#include "platform/CurlStream.h"

namespace
{
juce::String statusFailureMessage (int statusCode)
{
    return "HTTP status code: " + juce::String (statusCode) + "\n\n";
}
} // namespace

void AsyncUrl::runTextRequest()
{
    const auto limits = getLimits();
    const auto answer = openStream (getUrl(), true, connectionTimeoutMs, deadlineIn (limits.textDeadlineMs));

    juce::MemoryBlock body;
    auto end = BodyEnd::interrupted;
    bool complete = false;

    if (answer.opened)
    {
        end = readBody (*currentStream, limits.maxAnswerBytes, [&body] (const char* data, int size) {
            body.append (data, (size_t) size);
            return true;
        });
        complete = end == BodyEnd::ended && ! currentStream->isError();
    }

    releaseStream();

    if (shouldStop())
        return;

    if (! complete)
        body.reset();

    // The answer ends at its first zero byte, and bytes that are no UTF-8 are replaced rather than
    // read as whatever they seem to start. An answer that broke off counts as no connection: half
    // a catalog or half a login answer is no answer.
    const auto text =
        complete ? decodeUtf8 (static_cast<const char*> (body.getData()), body.getSize()) : juce::String();
    const auto status = complete ? answer.status : 0;

    {
        const juce::ScopedLock sl (stateLock);
        statusCode = status;
        response = text;
        responseHeaders = answer.headers;
    }

    // A redirect that was not followed (refused, or one too many) is no answer either.
    if (text.isEmpty() || status >= 300)
    {
        const auto message = end == BodyEnd::tooLarge ? juce::String (answerTooLargeMessage)
            : ! complete && timedOut                  ? juce::String (timedOutMessage)
                                                      : juce::String (status);

        postFinalResult (
            [message] (AsyncUrl& sender, Listener& listener) { listener.requestFailed (&sender, message); });
    }
    else
        postFinalResult ([text] (AsyncUrl& sender, Listener& listener) { listener.requestFinished (&sender, text); });
}

void AsyncUrl::runDownload()
{
    const auto answer = openStream (getUrl(), true, connectionTimeoutMs);

    {
        const juce::ScopedLock sl (stateLock);
        statusCode = answer.status;
        responseHeaders = answer.headers;
    }

    if (shouldStop())
    {
        releaseStream();
        return;
    }

    if (! answer.opened || answer.status >= 300)
    {
        releaseStream();
        postDownloadFailure (networkErrorMessage);
        return;
    }

    const auto requestedTarget = getTargetFile();
    const auto target = applyContentDispositionExtension (requestedTarget, answer.headers["Content-Disposition"]);
    // libcurl's own reading of "Content-Length" (-1 without one).
    const auto announcedLength = currentStream->getTotalLength();
    const auto hasLength = announcedLength >= 0;
    contentLength = hasLength ? announcedLength : 0;

    const auto partFile = target.getSiblingFile (target.getFileName() + ".part");
    target.getParentDirectory().createDirectory();
    partFile.deleteFile();

    bool written = false, received = false;

    {
        DownloadFileWriter writer (partFile);

        if (writer.openedOk())
        {
            bool writeFailed = false;

            received = readBody (*currentStream, -1,
                                 [&] (const char* data, int size) {
                                     writeFailed = ! writer.write (data, (size_t) size);
                                     bytesDownloaded += size;
                                     return ! writeFailed;
                                 })
                    == BodyEnd::ended
                && ! currentStream->isError();

            written = ! writeFailed && ! shouldStop() && writer.finish();
        }
    }

    releaseStream();

    if (shouldStop())
    {
        partFile.deleteFile();
        return;
    }

    const auto complete = received && (! hasLength || bytesDownloaded == contentLength);

    if (! written || ! complete || ! replaceFileAtomically (partFile, target))
    {
        partFile.deleteFile();
        postDownloadFailure (written && ! complete ? juce::String (networkErrorMessage)
                                                   : statusFailureMessage (answer.status));
        return;
    }

    // The answer named another kind of file: the file of the old name (an empty placeholder or an
    // older installer) goes, now that the new one is in place.
    if (target != requestedTarget && requestedTarget.existsAsFile())
        requestedTarget.deleteFile();

    {
        const juce::ScopedLock sl (stateLock);
        targetFile = target;
    }

    postFinalResult ([] (AsyncUrl& sender, Listener& listener) { listener.downloadFinished (&sender); });
}

void AsyncUrl::runImageRequest()
{
    const auto address = getUrl();
    const auto limits = getLimits();
    juce::MemoryBlock data;

    if (address.isLocalFile())
    {
        // No image at all when the file is no regular file, is too long or cannot be read.
        if (auto read = readFileUpTo (address.getLocalFile(), (size_t) limits.maxAnswerBytes); read.wasRead())
            data = std::move (read.content);
    }
    else
    {
        const auto answer = openStream (address, false, 0, deadlineIn (limits.imageDeadlineMs));

        {
            const juce::ScopedLock sl (stateLock);
            statusCode = answer.status;
        }

        // What arrived before a stall or the deadline is handed on (its decoder finds it cut
        // short); an image over the limit is none.
        if (answer.opened && ! isRedirectStatus (answer.status)
            && readBody (*currentStream, limits.maxAnswerBytes,
                         [&data] (const char* bytes, int size) {
                             data.append (bytes, (size_t) size);
                             return true;
                         })
                == BodyEnd::tooLarge)
            data.reset();

        releaseStream();
    }

    if (shouldStop())
        return;

    const auto received = std::make_shared<const juce::MemoryBlock> (std::move (data));
    postFinalResult ([received] (AsyncUrl& sender, Listener& listener) { listener.imageLoaded (&sender, *received); });
}
