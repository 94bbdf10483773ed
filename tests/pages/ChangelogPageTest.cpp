/*
 * Tests the changelog page: styling of single lines, the title and attributed text built from a
 * product's or the program's own changelog, and lazy layout of a very long changelog split into
 * text blocks. readShownLines turns the page's attributed text back into lines with text, face and
 * colour, so styling is checked line by line.
 */
#include "pages/ChangelogPage.h"
#include "support/ShownLines.h"

#include <gtest/gtest.h>

#include <algorithm>

using qvxtest::readShownLines;

namespace
{
// Builds a product var from key and value pairs; an empty list gives an object with no title and
// no changeLog.
juce::var productWith (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* product = new juce::DynamicObject();

    for (auto& [key, value] : properties)
        product->setProperty (key, value);

    return juce::var (product);
}
} // namespace

// A line starting with "#" has every "#" turned into a bullet and stays Regular; otherwise a
// leading digit makes the whole line Bold, so "1.0 #1 request" keeps its "#". An indented "#" or a
// leading letter styles nothing.
TEST (ChangelogPage, BulletVersionAndPlainLines)
{
    struct Case
    {
        const char* line;
        const char* shown;
        const char* face;
    };

    // Tested in this order: "#" first (every "#" of the line becomes a bullet), then a leading digit.
    const Case cases[] = {
        { "# Fixed a click", "\u2022 Fixed a click", "Regular" },
        { "#Two # bullets #", "\u2022Two \u2022 bullets \u2022", "Regular" },
        { " # indented", " # indented", "Regular" },
        { "2.3.1 Maintenance release", "2.3.1 Maintenance release", "Bold" },
        { "2024-03-05", "2024-03-05", "Bold" },
        { "0 issues", "0 issues", "Bold" },
        { "v2.0 New engine", "v2.0 New engine", "Regular" },
        { "", "", "Regular" },
        { "Plain words 1.0", "Plain words 1.0", "Regular" },
        { "1.0 #1 request", "1.0 #1 request", "Bold" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const auto styled = ChangelogPage::styleChangelogLine (juce::CharPointer_UTF8 (c.line));
        EXPECT_EQ (styled.text, juce::String (juce::CharPointer_UTF8 (c.shown)));
        EXPECT_EQ (styled.font.getTypefaceStyle(), c.face);
        // Every face uses an 18 px font, the line height the long-changelog test counts with.
        EXPECT_EQ (styled.font.getHeight(), 18.0f);
    }
}

TEST (ChangelogPage, ProductAndClientChangelogsFillTitleAndText)
{
    ChangelogPage page;
    page.setSize (700, 600);

    page.buildProductChangelogText (
        productWith ({ { "title", "Tidewell" }, { "changeLog", "2.3.1 Maintenance\r\n# Fixed a click" } }));
    EXPECT_EQ (page.titleLabel.getText(), "Tidewell - Changelog");

    // Only "\n" separates lines: the "\r" stays at the end of its line.
    auto lines = readShownLines (page.textView.getContainer().getText());
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_EQ (lines[0].text, "2.3.1 Maintenance\r");
    EXPECT_EQ (lines[0].face, "Bold");
    EXPECT_EQ (lines[1].text, juce::String (juce::CharPointer_UTF8 ("\u2022 Fixed a click")));
    EXPECT_EQ (lines[1].face, "Regular");
    EXPECT_EQ (lines[1].colour, juce::Colour (0xfff0f0f0));

    // The program's own changelog replaces the product's, title and text.
    page.buildClientChangelogText ("1.0.3 Maintenance\n\n# Fixed the filter");
    // The client text replaces both title and text, and the blank line between entries stays a
    // line of its own, making three.
    EXPECT_EQ (page.titleLabel.getText(), "QVX Stackard - Changelog");
    lines = readShownLines (page.textView.getContainer().getText());
    ASSERT_EQ (lines.size(), 3u);
    EXPECT_EQ (lines[1].text, "");
    EXPECT_EQ (lines[2].face, "Regular");
}

TEST (ChangelogPage, MissingTitleOrChangelogGivesEmptyTexts)
{
    ChangelogPage page;
    page.setSize (700, 600);

    page.buildProductChangelogText (productWith ({ { "title", "Tidewell" }, { "changeLog", "# one" } }));
    ASSERT_FALSE (page.textView.getContainer().getText().getText().isEmpty());

    page.buildProductChangelogText (productWith ({}));
    // A missing title still gives the suffix with an empty name, and a null var is treated alike.
    EXPECT_EQ (page.titleLabel.getText(), " - Changelog");
    EXPECT_TRUE (page.textView.getContainer().getText().getText().isEmpty());

    page.buildProductChangelogText (juce::var());
    EXPECT_EQ (page.titleLabel.getText(), " - Changelog");

    page.buildClientChangelogText ({});
    EXPECT_TRUE (page.textView.getContainer().getText().getText().isEmpty());
    EXPECT_EQ (page.textView.getContainer().getHeight(), 20); // both margins, nothing between
}

TEST (ChangelogPage, AChangelogOfTwentyThousandEntriesOpensWholeAndLaysOutWhatIsShown)
{
    juce::StringArray entries, shown;

    // Versions count down from 20000, so entry 1234 gives "12.34.0"; each entry becomes three
    // shown lines, and the "#" before its number also turns into a bullet.
    for (int entry = 20000; entry >= 1; --entry)
    {
        const auto version = juce::String (entry / 100) + "." + juce::String (entry % 100) + ".0";
        entries.add (version + " Release\n# Fixed #" + juce::String (entry) + "\n");
        shown.add (version + " Release\n" + juce::String (juce::CharPointer_UTF8 ("\u2022 Fixed \u2022"))
                   + juce::String (entry) + "\n\n");
    }

    ChangelogPage page;
    page.setSize (700, 690);
    page.buildClientChangelogText (entries.joinIntoString ("\n"));

    const auto& content = page.textView.getContainer();
    const auto& blocks = content.getText().getBlocks();
    EXPECT_EQ (content.getText().getText(), shown.joinIntoString ({}));
    EXPECT_EQ (content.getNumLines(), 60000);
    // 20 px of margins plus 18 px for each of the 60000 lines: 1080020.
    EXPECT_EQ (content.getHeight(), 20 + 60000 * 18);
    // No block holds more than linesPerBlock lines or more attribute runs than lines.
    EXPECT_TRUE (std::all_of (blocks.begin(), blocks.end(), [] (auto& block) {
        return block.numLines <= TextBlocks::linesPerBlock && block.text.getNumAttributes() <= block.numLines;
    }));

    // Opening lays out the last block (its lines are balanced) and those of the first screen; the
    // end of the text is laid out once it is scrolled to, and drawn.
    const auto drawsText = [&page] {
        const auto image = page.textView.createComponentSnapshot (page.textView.getLocalBounds());

        // Every second row is sampled, leaving out the rightmost 20 px; any pixel brighter than
        // half counts as drawn text.
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth() - 20; ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                    return true;

        return false;
    };

    // Before drawing only the last block is laid out; drawing the first screen adds at most two
    // more.
    EXPECT_EQ (content.getNumBlocksLaidOut(), 1);
    EXPECT_TRUE (drawsText());
    EXPECT_LE (content.getNumBlocksLaidOut(), 3);

    page.textView.setViewPosition (0, content.getHeight());
    EXPECT_GT (page.textView.getViewPositionY(), 60000 * 18 - 600);
    EXPECT_TRUE (drawsText());
    // Even with both ends drawn, at most five blocks are laid out, so the rest of the text stays
    // unlaid.
    EXPECT_LE (content.getNumBlocksLaidOut(), 5);
}
