#pragma once

#include "core/ImageDecoding.h"
#include "net/AsyncUrl.h"
#include "support/TestSupport.h"

#include <vector>

namespace qvxtest
{
/** Records every result a transfer delivers, in order. Progress reports are kept apart. */
class TransferRecorder final : public AsyncUrl::Listener
{
public:
    struct Result
    {
        juce::String kind;   // "finished", "downloaded", "image" or "failed"
        juce::String text;   // the response or the failure message
        juce::Image image;   // an image request's bytes, decoded
        size_t numBytes = 0; // how many bytes an image request handed on
    };

    void requestFinished (AsyncUrl*, const juce::String& response) override
    {
        results.push_back ({ "finished", response, {} });
    }
    void downloadFinished (AsyncUrl*) override { results.push_back ({ "downloaded", {}, {} }); }
    void imageLoaded (AsyncUrl*, const juce::MemoryBlock& data) override
    {
        results.push_back ({ "image", {}, ImageDecoding::decode (data.getData(), data.getSize()), data.getSize() });
    }
    void requestFailed (AsyncUrl*, const juce::String& message) override
    {
        results.push_back ({ "failed", message, {} });
    }
    void progressChanged (AsyncUrl*, float fraction) override { progress.push_back (fraction); }

    /** Runs the message loop until count results have arrived. */
    bool waitForResults (size_t count = 1, int timeoutMs = 20000)
    {
        return pumpUntil ([this, count] { return results.size() >= count; }, timeoutMs);
    }

    /** The last result, after waitForResults. */
    const Result& last() const { return results.back(); }

    std::vector<Result> results;
    std::vector<float> progress;
};
} // namespace qvxtest
