#include "app/LoginHintBubble.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::AttributedString hintText()
{
    juce::AttributedString text;
    text.append ("Log in to access all your licenses", juce::Font (18.0f), juce::Colours::black);
    return text;
}

/** A window that counts how often it paints. */
struct PaintCounter final : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkgrey);
        ++paints;
    }

    int paints = 0;
};

/** A bubble on the desktop that hides itself at once after it was shown. */
std::unique_ptr<LoginHintBubble> showBubbleThatExpires (bool fades)
{
    auto bubble = std::make_unique<LoginHintBubble> (fades);
    bubble->addToDesktop (0);
    bubble->showAt (juce::Rectangle<int> (300, 300, 20, 20), hintText(), 1, false);
    return bubble;
}
} // namespace

TEST (LoginHintBubbleGui, ItFadesInItsOwnWindowAndLeavesNothingBehind)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto windowsBefore = desktop.getNumComponents();

    // Its own window is the only one it ever has; when the fade is over it has gone, and nothing
    // takes its place (JUCE's own fade would put a snapshot window there for the fade's length).
    auto bubble = showBubbleThatExpires (true);
    int mostWindows = 0;
    ASSERT_TRUE (qvxtest::pumpUntil ([&] {
        mostWindows = juce::jmax (mostWindows, desktop.getNumComponents());
        return ! bubble->isVisible();
    }));
    EXPECT_EQ (mostWindows, windowsBefore + 1);
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore);
    EXPECT_FALSE (desktop.getAnimator().isAnimating());
    EXPECT_EQ (bubble->getFadeLevel(), 1.0f) << "ready to show again";
}

TEST (LoginHintBubbleGui, WithoutAFadeItHidesAtOnceAndWhatItCoveredIsDrawnAgain)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto windowsBefore = desktop.getNumComponents();

    // The main window beneath: an X server without a window manager redraws nothing by itself.
    PaintCounter beneath;
    beneath.setBounds (250, 250, 200, 200);
    beneath.addToDesktop (0);
    beneath.setVisible (true);
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return beneath.paints > 0; }));

    // The count at the moment the bubble hides, before any repaint it asks for can run.
    struct HideWatcher final : juce::ComponentListener
    {
        void componentVisibilityChanged (juce::Component& c) override
        {
            if (! c.isVisible())
                paintsWhenHidden = counter->paints;
        }

        PaintCounter* counter = nullptr;
        int paintsWhenHidden = -1;
    } watcher;

    watcher.counter = &beneath;
    auto bubble = std::make_unique<LoginHintBubble> (false);
    bubble->addComponentListener (&watcher);
    bubble->addToDesktop (0);
    bubble->showAt (juce::Rectangle<int> (300, 300, 20, 20), hintText(), 1, false);
    EXPECT_TRUE (bubble->isVisible());
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! bubble->isVisible(); }));
    bubble->removeComponentListener (&watcher);
    const auto paintsWhenHidden = watcher.paintsWhenHidden;
    ASSERT_GE (paintsWhenHidden, 1);

    // Only the window beneath is left: a hidden bubble has no window.
    EXPECT_FALSE (desktop.getAnimator().isAnimating());
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore + 1);
    EXPECT_FALSE (bubble->isOnDesktop());
    EXPECT_TRUE (qvxtest::pumpUntil ([&] { return beneath.paints > paintsWhenHidden; }));

    // Shown again, it is back on the desktop where it was put.
    bubble->showAt (juce::Rectangle<int> (300, 300, 20, 20), hintText(), 0, false);
    EXPECT_TRUE (bubble->isShowing());
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore + 2);
}

TEST (LoginHintBubbleGui, WaitingStepsRunAtTheirTimeAndGoWithTheBubble)
{
    juce::StringArray ran;
    auto bubble = std::make_unique<LoginHintBubble>();

    bubble->runAfterDelay (60, [&] { ran.add ("later"); });
    bubble->runAfterDelay (10, [&] { ran.add ("sooner"); });
    EXPECT_EQ (bubble->getNumWaitingSteps(), 2);

    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ran.size() == 2; }));
    EXPECT_EQ (ran, juce::StringArray ("sooner", "later"));
    EXPECT_EQ (bubble->getNumWaitingSteps(), 0);

    // A step of a bubble that is gone never runs; one of another bubble, due later, is the sign
    // that its time has passed.
    ran.clear();
    bubble->runAfterDelay (10, [&] { ran.add ("gone"); });
    LoginHintBubble other;
    other.runAfterDelay (60, [&] { ran.add ("other"); });
    bubble = nullptr;

    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ran.contains ("other"); }));
    EXPECT_EQ (ran, juce::StringArray ("other"));
}
