#include "app/ProgressOverlay.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
const juce::Point<float> centre { 350.0f, 400.0f };
}

TEST (ProgressOverlay, DotsRunAlongAFigureSixtyWideAndTwentyHigh)
{
    // At phase 0 the first dot has ax 0: it is at its smallest, a diameter of 0.
    const auto first = ProgressOverlay::getDotBounds (0.0f, 0, centre);
    EXPECT_FLOAT_EQ (first.getWidth(), 0.0f);
    EXPECT_FLOAT_EQ (first.getX(), centre.x - 34.0f + 30.0f + 3.5f);
    EXPECT_FLOAT_EQ (first.getY(), centre.y - 20.0f + 10.0f + 3.5f);

    // The dot whose ax is nearest half a turn (i = 5: 5 × 1.333 / 7 ≈ 0.95) is the largest.
    float largest = 0.0f;
    int largestIndex = -1;

    for (int i = 0; i < ProgressOverlay::numDots; ++i)
    {
        const auto dot = ProgressOverlay::getDotBounds (0.0f, i, centre);
        EXPECT_FLOAT_EQ (dot.getWidth(), dot.getHeight());

        if (dot.getWidth() > largest)
        {
            largest = dot.getWidth();
            largestIndex = i;
        }
    }

    EXPECT_EQ (largestIndex, 5);
    EXPECT_GT (largest, 5.9f);
    EXPECT_LE (largest, 6.0f);

    // Over a whole cycle every dot stays inside the area each tick repaints, and the dots reach
    // the full 60 × 20 figure.
    const juce::Rectangle<float> repainted (centre.x - 40.0f, centre.y - 30.0f, 80.0f, 60.0f);
    juce::Rectangle<float> covered;

    for (float phase = 0.0f; phase < 1.0f; phase += ProgressOverlay::phaseStep)
    {
        for (int i = 0; i < ProgressOverlay::numDots; ++i)
        {
            const auto dot = ProgressOverlay::getDotBounds (phase, i, centre);
            EXPECT_TRUE (repainted.contains (dot)) << phase << " " << i;
            EXPECT_LE (dot.getWidth(), 6.0f);

            if (dot.getWidth() > 0.0f)
                covered = covered.isEmpty() ? dot : covered.getUnion (dot);
        }
    }

    EXPECT_GT (covered.getWidth(), 60.0f);
    EXPECT_GT (covered.getHeight(), 20.0f);
}

TEST (ProgressOverlay, SetTextShowsBothTextsAndLaysThemOutAroundTheCentre)
{
    ProgressOverlay overlay;
    overlay.setSize (700, 800);
    overlay.setText ("Scanning...", {});

    EXPECT_EQ (overlay.getTextLabel().getText(), "Scanning...");
    EXPECT_TRUE (overlay.getTextLabel().isVisible());
    EXPECT_TRUE (overlay.getDetailEditor().isVisible()) << "an empty detail leaves the box visible";
    EXPECT_TRUE (overlay.getDetailEditor().getText().isEmpty());
    EXPECT_EQ (overlay.getTextLabel().getBounds(), juce::Rectangle<int> (50, 340, 600, 30));
    EXPECT_EQ (overlay.getDetailEditor().getBounds(), juce::Rectangle<int> (50, 415, 600, 70));
    EXPECT_EQ (overlay.getSpinnerArea(), juce::Rectangle<int> (310, 370, 80, 60));

    overlay.setText ("Fetching...", "Tidewell");
    EXPECT_EQ (overlay.getDetailEditor().getText(), "Tidewell");
}

TEST (ProgressOverlay, PaintsOnlyWhiteDotsAndDoesNotAnimateWhileNotShowing)
{
    ProgressOverlay overlay;
    overlay.setSize (200, 200);

    // The overlay's own drawing (its children aside): white dots in the spinner area, nothing else.
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g (image);
        overlay.paint (g);
    }

    int drawn = 0;

    for (int y = 0; y < 200; ++y)
    {
        for (int x = 0; x < 200; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            if (pixel.getAlpha() == 0)
                continue;

            ++drawn;
            EXPECT_TRUE (overlay.getSpinnerArea().contains (x, y));
            EXPECT_EQ (pixel.withAlpha ((juce::uint8) 255), juce::Colours::white);
        }
    }

    EXPECT_GT (drawn, 20);

    // Nobody's child: nothing ticks.
    EXPECT_FALSE (overlay.isAnimating());

    // In a parent that is not on the screen: the 10 ms timer runs but the animation stays where it
    // is. A timer of the same period started later does not fall due before the overlay's, so once
    // it has ticked a few times the overlay's has ticked too.
    juce::Component parent;
    parent.addAndMakeVisible (overlay);
    ASSERT_TRUE (overlay.isAnimating());

    struct LaterTimer : juce::Timer
    {
        void timerCallback() override { ++ticks; }
        int ticks = 0;
    } later;

    later.startTimer (10);
    ASSERT_TRUE (qvxtest::pumpUntil ([&later] { return later.ticks >= 3; }));
    EXPECT_EQ (overlay.getSpinnerPhase(), 0.0f);
}

TEST (ProgressOverlayGui, TheDotsRunOnlyWhileTheOverlayIsUpAndStopWhenItIsTakenAway)
{
    // As the main component uses it: added over a window on the screen, taken away, added again.
    juce::Component window;
    window.setSize (300, 300);
    window.addToDesktop (0);
    window.setVisible (true);

    ProgressOverlay overlay;
    overlay.setSize (300, 300);
    overlay.setText ("Scanning...", "Tidewell");

    for (int round = 0; round < 2; ++round)
    {
        window.addAndMakeVisible (overlay);

        // The detail is shown in a read-only box while the overlay is up, and kept while it is not.
        const auto* detail = overlay.getDetailEditor().getEditor();
        ASSERT_NE (detail, nullptr) << round;
        EXPECT_TRUE (detail->isReadOnly());
        EXPECT_EQ (detail->getText(), "Tidewell");

        const auto start = overlay.getSpinnerPhase();
        ASSERT_TRUE (overlay.isAnimating()) << round;
        ASSERT_TRUE (qvxtest::pumpUntil ([&] {
            return overlay.getSpinnerPhase() > start + 3.0f * ProgressOverlay::phaseStep;
        })) << round
            << ": the dots run while it is up";

        window.removeChildComponent (&overlay);
        EXPECT_FALSE (overlay.isAnimating()) << round;
        EXPECT_EQ (overlay.getDetailEditor().getEditor(), nullptr) << round;
        EXPECT_EQ (overlay.getDetailEditor().getText(), "Tidewell") << round;
    }

    // Hidden in place, it rests too.
    window.addAndMakeVisible (overlay);
    overlay.setVisible (false);
    EXPECT_FALSE (overlay.isAnimating());
    overlay.setVisible (true);
    EXPECT_TRUE (overlay.isAnimating());
    window.removeChildComponent (&overlay);
}
