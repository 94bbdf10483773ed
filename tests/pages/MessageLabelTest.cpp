/*
 * Tests that a MessageLabel wraps its text over as many lines as countLines reports and, given one
 * line fewer, draws the start of the text ending in "...", with every glyph inside the label. A
 * second test checks that on one line it draws the same glyphs, colours and positions as the
 * look-and-feel's drawLabel draws for a plain juce::Label. Drawing is captured by
 * qvxtest::recordDrawing, and the recorded text holds the label's text followed by its shadow, so
 * each text check expects everything twice.
 */
#include "pages/MessageLabel.h"
#include "support/RecordingContext.h"
#include "theme/FontResource.h"
#include "theme/LookAndFeelCustom.h"

#include <gtest/gtest.h>

namespace
{
// The drawn text is compared against this, so the spaces and line breaks of the source text are
// not expected among the recorded glyphs.
juce::String visibleCharacters (const juce::String& text)
{
    return text.removeCharacters (" \t\r\n");
}

/** The label at width, as high as lines lines, and what it draws then (its text, then its
    shadow: the same glyphs). */
qvxtest::RecordingContext drawAt (MessageLabel& label, int width, int lines)
{
    // Sizing by getHeightForLines gives the label room for exactly that many lines, so the width
    // and line count alone decide where the text wraps or is cut.
    label.setSize (width, label.getHeightForLines (lines));
    return qvxtest::recordDrawing ([&label] (juce::Graphics& g) { label.paintEntireComponent (g, false); });
}
} // namespace

TEST (MessageLabel, ATextTakesTheLinesItNeedsAndEndsInDotsWhereTheyRunOut)
{
    MessageLabel label;
    label.setFont (getRegularFont (18.0f));
    label.setBorderSize ({ 0, 0, 0, 0 });
    label.setJustificationType (juce::Justification::centredLeft);

    struct Case
    {
        const char* what;
        juce::String text;
        int lines; // at 244 pixels
    };

    const Case cases[] = {
        { "a short one", "Wrong password.", 1 },
        // A JUCE label of three lines cuts this one after "case-se".
        { "the credentials text",
          "Incorrect username/password combination. Note that both username and passwords are case-sensitive.", 3 },
        { "its own line breaks, an empty line among them", "Your licence has expired.\n\nPlease renew it.", 3 },
        { "one word longer than a line, broken where the line ends", juce::String::repeatedString ("W", 40), 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        label.setText (c.text, juce::dontSendNotification);
        // Assert rather than expect: if the label counts a different number of lines, the drawing
        // checks below would test the wrong height.
        ASSERT_EQ (label.countLines (c.text, 244), c.lines);

        // In the lines it needs the text shows whole, inside the label.
        auto drawn = drawAt (label, 244, c.lines);
        const auto visible = visibleCharacters (c.text);
        // Text and shadow draw the same glyphs, so "Wrong password." gives
        // "Wrongpassword.Wrongpassword.".
        EXPECT_EQ (drawn.text(), visible + visible);

        for (const auto& glyph : drawn.glyphs())
            EXPECT_TRUE (label.getLocalBounds().toFloat().contains (glyph.bounds)) << glyph.bounds.toString();

        // A line less, and its start shows, ending in "...".
        if (c.lines > 1)
        {
            drawn = drawAt (label, 244, c.lines - 1);
            const auto written = drawn.text();
            // The first half is the text and the second its shadow; comparing the two halves
            // checks that the shadow cut the text at the same place.
            const auto once = written.substring (0, written.length() / 2);
            EXPECT_EQ (written, once + once);
            EXPECT_TRUE (once.endsWith ("...")) << once;
            // Dropping the three dots must leave a prefix of the whole text, so only the end is
            // cut and nothing is skipped in the middle.
            EXPECT_TRUE (visible.startsWith (once.dropLastCharacters (3))) << once;
            // For example, the credentials text on two lines instead of three must still show more
            // than a third of its visible characters.
            EXPECT_GT (once.length(), visible.length() / 3) << "the lines it has are used";

            for (const auto& glyph : drawn.glyphs())
                EXPECT_TRUE (label.getLocalBounds().toFloat().contains (glyph.bounds)) << glyph.bounds.toString();
        }
    }
}

TEST (MessageLabel, ALineOfTextDrawsAsThePagesOtherLabelsDraw)
{
    // The same text on one line, in the same colours, drawn by the program's look for a label.
    LookAndFeelCustom look;
    MessageLabel message;
    juce::Label label;

    struct Case
    {
        const char* what;
        juce::uint32 colour;
        bool enabled;
    };

    const Case cases[] = {
        { "the warning colour", 0xfffcc137, true },
        { "white", 0xffffffff, true },
        { "dark", 0xff333333, true },
        { "disabled", 0xffffffff, false },
        { "invisible: no shadow either", 0x00000000, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Both labels get the same text, font, border, justification, colour, enabled state and
        // size, so any difference in the recording comes from how they paint.
        for (auto* each : { static_cast<juce::Label*> (&message), &label })
        {
            each->setText ("Wrong password.", juce::dontSendNotification);
            each->setFont (getRegularFont (18.0f));
            each->setBorderSize ({ 0, 0, 0, 0 });
            each->setJustificationType (juce::Justification::centredLeft);
            each->setColour (juce::Label::textColourId, juce::Colour (c.colour));
            each->setEnabled (c.enabled);
            each->setSize (270, 40);
        }

        // The message label is painted by its own paint, the plain label by the look-and-feel, so
        // the two recordings can be compared glyph by glyph.
        const auto ours = qvxtest::recordDrawing ([&] (juce::Graphics& g) { message.paint (g); }).glyphs();
        const auto looks = qvxtest::recordDrawing ([&] (juce::Graphics& g) { look.drawLabel (g, label); }).glyphs();
        ASSERT_EQ (ours.size(), looks.size());
        // A fully transparent colour draws nothing at all, shadow included, while every other case
        // draws at least one glyph.
        EXPECT_EQ (looks.empty(), juce::Colour (c.colour).isTransparent());

        for (size_t i = 0; i < ours.size(); ++i)
        {
            EXPECT_EQ (ours[i].glyph, looks[i].glyph);
            EXPECT_EQ (ours[i].colour(), looks[i].colour());
            // Positions only need to agree within a hundredth of a pixel, since the two routes may
            // reach the same place by different float arithmetic.
            EXPECT_TRUE (ours[i].bounds.getTopLeft().getDistanceFrom (looks[i].bounds.getTopLeft()) < 0.01f)
                << ours[i].bounds.toString() << " / " << looks[i].bounds.toString();
        }
    }
}
