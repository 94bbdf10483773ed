#include "theme/DesktopBubble.h"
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

    bubble.showAt (juce::Rectangle<int> (300, 300, 10, 10), message(), 100, false, false);
    ASSERT_TRUE (bubble.isVisible());
    EXPECT_EQ (cornerOf (bubble), juce::Colours::white) << "no transparent margin around the bubble";

    // Time's up: hidden at once, with no fading snapshot window put on the desktop in its place.
    ASSERT_TRUE (qvxtest::pumpUntil ([&bubble] { return ! bubble.isVisible(); }));
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windows);
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (&bubble));
}

TEST (DesktopBubbleGui, WithTransparentWindowsItIsJucesBubbleWithItsFade)
{
    DesktopBubble bubble (150, true);
    EXPECT_FALSE (bubble.isOpaque());
    EXPECT_EQ (bubble.getFadeOutLength(), 150);

    bubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::white);
    bubble.showAt (juce::Rectangle<int> (300, 300, 10, 10), message(), 0, false, false);
    EXPECT_EQ (cornerOf (bubble).getAlpha(), 0) << "the margin stays see-through";
}
