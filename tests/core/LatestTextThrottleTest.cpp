/*
 * Checks the throttle's contract through its public calls: the first post shows at once, posts
 * inside the interval keep only the newest text, and the timer or flush shows that waiting text
 * once while cancel drops it. Each test records shown texts through the callback, so the joined
 * list gives both content and order.
 */
#include "core/LatestTextThrottle.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST (LatestTextThrottle, ShowsTheFirstAtOnceThenOnlyTheLatestOfAQuickStream)
{
    juce::StringArray shown;
    // A short interval, so pumping the message loop reaches the delivery quickly.
    LatestTextThrottle throttle (20, [&] (const juce::String& text) { shown.add (text); });

    throttle.post ("Installer Cache");
    EXPECT_EQ (shown.joinIntoString (","), "Installer Cache");
    EXPECT_FALSE (throttle.hasWaitingText());

    // Within the interval: nothing is shown yet, and each text replaces the one before it.
    for (auto* title : { "P0", "P1", "P2" })
        throttle.post (title);

    EXPECT_EQ (shown.joinIntoString (","), "Installer Cache");
    EXPECT_TRUE (throttle.hasWaitingText());

    // ASSERT stops the test if the waiting text is never delivered, so the check below never reads
    // a half-finished state.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! throttle.hasWaitingText(); }));
    // Two entries, not four: P0 and P1 were replaced before the interval ended.
    EXPECT_EQ (shown.joinIntoString (","), "Installer Cache,P2");
}

TEST (LatestTextThrottle, FlushShowsTheWaitingTextOnceAndCancelForgetsIt)
{
    juce::StringArray shown;
    // An interval no test waits for: whatever waits goes on only through flush.
    LatestTextThrottle throttle (600000, [&] (const juce::String& text) { shown.add (text); });

    throttle.flush();
    EXPECT_TRUE (shown.isEmpty()) << "nothing waits";

    // A is the first post, so it shows at once; B waits until cancel drops it.
    throttle.post ("A");
    throttle.post ("B");
    throttle.cancel();
    EXPECT_FALSE (throttle.hasWaitingText());
    throttle.flush();
    EXPECT_EQ (shown.joinIntoString (","), "A") << "a cancelled text is never shown";

    throttle.post ("C");
    throttle.flush();
    // The second flush finds nothing waiting, so C appears only once.
    throttle.flush();
    EXPECT_EQ (shown.joinIntoString (","), "A,C");
    EXPECT_FALSE (throttle.hasWaitingText());
}

TEST (LatestTextThrottle, WhatShowDoesMayPostAgain)
{
    juce::StringArray shown;
    // Held by pointer so the callback can reach the throttle it belongs to.
    std::unique_ptr<LatestTextThrottle> throttle;
    throttle = std::make_unique<LatestTextThrottle> (600000, [&] (const juce::String& text) {
        shown.add (text);

        // Comes right after a text was shown: it waits.
        if (text == "A")
            throttle->post ("after A");
    });

    throttle->post ("A");
    // True only because of the callback's own post: A was shown at once, and "after A" now waits.
    EXPECT_TRUE (throttle->hasWaitingText());
    throttle->flush();
    EXPECT_EQ (shown.joinIntoString (","), "A,after A");
}
