#include "theme/DesktopBubble.h"
#include "support/CompositingManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::AttributedString message()
{
    juce::AttributedString text;
    text.append ("Item added to cart", juce::Font (18.0f), juce::Colours::black);
    return text;
}

juce::Colour cornerOf (DesktopBubble& bubble)
{
    return bubble.createComponentSnapshot (bubble.getLocalBounds()).getPixelAt (0, 0);
}

/** A point of the bubble's body, left of its text: the body lies 15 pixels inside the bubble's
    bounds on every side (the room for the arrow), the text 10 more. */
juce::Point<int> bodyPointOf (DesktopBubble& bubble)
{
    return { 19, bubble.getHeight() / 2 };
}

/** A plain dark window. */
struct Backdrop final : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
};
} // namespace

TEST (DesktopBubbleGui, WithoutTransparentWindowsItIsAWhiteBoxThatGoesAtOnce)
{
    // Xvfb has no compositing window manager: a window's transparent pixels would show black.
    ASSERT_FALSE (juce::Desktop::canUseSemiTransparentWindows());

    DesktopBubble bubble;
    EXPECT_TRUE (bubble.isOpaque());
    EXPECT_EQ (bubble.getFadeOutLength(), 0);

    bubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::white);
    bubble.addToDesktop (0);
    const auto windows = juce::Desktop::getInstance().getNumComponents();

    bubble.showAt (juce::Rectangle<int> (300, 300, 10, 10), message(), 100, false);
    ASSERT_TRUE (bubble.isVisible());
    EXPECT_EQ (cornerOf (bubble), juce::Colours::white) << "no transparent margin around the bubble";

    // Time's up: hidden at once, with no fading snapshot window put on the desktop in its place.
    ASSERT_TRUE (qvxtest::pumpUntil ([&bubble] { return ! bubble.isVisible(); }));
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windows);
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (&bubble));
}

TEST (DesktopBubbleGui, WithTransparentWindowsItIsSeeThroughAndFadesInItsOwnWindow)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto windows = desktop.getNumComponents();

    auto bubble = std::make_unique<DesktopBubble> (2000, true);
    EXPECT_FALSE (bubble->isOpaque());
    EXPECT_EQ (bubble->getFadeOutLength(), 2000);

    bubble->setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::white);
    bubble->addToDesktop (0);
    bubble->showAt (juce::Rectangle<int> (300, 300, 10, 10), message(), 1, false);
    EXPECT_EQ (cornerOf (*bubble).getAlpha(), 0) << "the margin stays see-through";

    // Its time is up: it stays in its window, the only one it has, and draws itself fainter.
    ASSERT_TRUE (qvxtest::pumpUntil ([&bubble] { return bubble->getFadeLevel() < 1.0f; }));
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_TRUE (bubble->isOnDesktop());
    EXPECT_EQ (desktop.getNumComponents(), windows + 1);

    const auto body = bubble->createComponentSnapshot (bubble->getLocalBounds())
                          .getPixelAt (bodyPointOf (*bubble).x, bodyPointOf (*bubble).y);
    EXPECT_GT (body.getAlpha(), 0);
    EXPECT_LT (body.getAlpha(), 255) << "the body fades";

    // A fade under way ends with the bubble: nothing of it is left on the desktop.
    bubble = nullptr;
    EXPECT_EQ (desktop.getNumComponents(), windows);
    EXPECT_FALSE (desktop.getAnimator().isAnimating());
}

TEST (DesktopBubbleCompositedGui, TheFadeShowsOnTheScreen)
{
    qvxtest::CompositingManager compositor;
    ASSERT_TRUE (qvxtest::CompositingManager::isRunning()) << "xcompmgr did not start";

    Backdrop beneath;
    beneath.setBounds (200, 200, 500, 400);
    ASSERT_TRUE (qvxtest::showInFront (beneath));

    DesktopBubble bubble (3000);
    ASSERT_FALSE (bubble.isOpaque()) << "the desktop can show semi-transparent windows";
    bubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::white);
    bubble.addToDesktop (0);
    // Two seconds whole before the fade: time for the compositor's first paint of it on a busy
    // machine.
    bubble.showAt (juce::Rectangle<int> (450, 400, 10, 10), message(), 2000, false);
    const auto body = bubble.localPointToGlobal (bodyPointOf (bubble));

    // On the screen the body shows (nearly) white, then passes through greys to the window beneath.
    juce::Colour shown;
    const auto screenShows = [&] (auto isWanted) {
        return qvxtest::pumpUntil ([&] {
            shown = qvxtest::readScreenPixel (body);
            return isWanted (shown.getRed());
        });
    };

    ASSERT_TRUE (screenShows ([] (int red) { return red >= 0xf0; }))
        << "the screen showed " << shown.toDisplayString (false);
    EXPECT_TRUE (screenShows ([] (int red) { return red > 0x40 && red < 0xe0; }))
        << "the screen showed " << shown.toDisplayString (false);
}
