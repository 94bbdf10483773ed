#include "core/WeakCallAsync.h"

#include "support/MessageQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** An owner of posted results. It writes what it receives into a log that outlives it, so that a
    delivery to a receiver that is gone would show. Its generation stands for a transfer's cancel
    count or a scan's number. */
struct Receiver
{
    explicit Receiver (juce::StringArray& logToWrite)
        : log (logToWrite)
    {
        // As the program's owners do: made on the owner's thread, only copied by workers.
        self = this;
    }

    void receive (const juce::String& text)
    {
        log.add (text);
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    juce::StringArray& log;
    juce::WeakReference<Receiver> self;
    int generation = 0;
    bool onMessageThread = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Receiver)
};

/** Posts text for the receiver from a worker thread, with the receiver's generation as it is at the
    time of posting. */
void postFromWorker (Receiver& receiver, const juce::String& text)
{
    std::thread worker ([target = receiver.self, generation = receiver.generation, text] {
        callAsyncWhileAlive (
            target, [text] (Receiver& r) { r.receive (text); },
            [generation] (const Receiver& r) { return r.generation == generation; });
    });
    worker.join();
}
} // namespace

TEST (WeakCallAsync, DeliversOnTheMessageThreadInOrderOnlyWhileAliveAndWanted)
{
    struct Case
    {
        const char* description;
        std::function<void (std::unique_ptr<Receiver>&)> betweenPostingAndDelivery;
        const char* expected;
    };

    const Case cases[] = {
        { "nothing happens in between", nullptr, "a,b,c" },
        { "the receiver is destroyed", [] (auto& r) { r.reset(); }, "" },
        // What was posted before the change is dropped; what is posted after it arrives.
        { "the generation moves on", [] (auto& r) { ++r->generation; }, "c" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        juce::StringArray log;
        auto receiver = std::make_unique<Receiver> (log);

        postFromWorker (*receiver, "a");
        postFromWorker (*receiver, "b");

        if (c.betweenPostingAndDelivery)
            c.betweenPostingAndDelivery (receiver);

        if (receiver != nullptr)
            postFromWorker (*receiver, "c");

        ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
        EXPECT_EQ (log.joinIntoString (","), c.expected);

        if (receiver != nullptr)
        {
            EXPECT_TRUE (receiver->onMessageThread);
        }
    }
}

TEST (WeakCallAsync, WithoutACheckOnlyAReceiverThatIsGoneDropsTheCall)
{
    juce::StringArray log;
    auto receiver = std::make_unique<Receiver> (log);

    callAsyncWhileAlive (receiver->self, [] (Receiver& r) { r.receive ("by reference"); });
    callAsyncWhileAlive (receiver.get(), [] (Receiver& r) { r.receive ("by pointer"); });
    ++receiver->generation;

    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_EQ (log.joinIntoString (","), "by reference,by pointer");

    callAsyncWhileAlive (receiver->self, [] (Receiver& r) { r.receive ("late"); });
    callAsyncWhileAlive (receiver.get(), [] (Receiver& r) { r.receive ("late"); });
    receiver.reset();

    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_EQ (log.joinIntoString (","), "by reference,by pointer");
}
