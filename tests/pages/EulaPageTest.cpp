#include "pages/EulaPage.h"
#include "support/ShownLines.h"

#include <gtest/gtest.h>

using qvxtest::readShownLines;

namespace
{
const juce::String placeholder ("{$productName}");

juce::StringArray splitLines (const juce::String& text)
{
    juce::StringArray lines;
    lines.addTokens (text, "\n", "");
    return lines;
}
} // namespace

TEST (EulaPage, TheTemplateHasTheAgreementsForm)
{
    const auto text = EulaPage::getLicenceTemplate();

    // Plain ASCII with LF line ends, no line end after the last line.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        ASSERT_TRUE (*p == '\n' || (*p >= 32 && *p < 127)) << "character " << (int) *p;

    EXPECT_FALSE (text.endsWithChar ('\n'));

    const auto lines = splitLines (text);
    EXPECT_EQ (lines.size(), 56);

    juce::StringArray headings;
    int paragraphs = 0, empty = 0;

    for (const auto& line : lines)
    {
        if (line.isEmpty())
            ++empty;
        else if (TextPageView::beginsWithDigit (line))
            headings.add (line.upToFirstOccurrenceOf (" ", false, false));
        else
            ++paragraphs;
    }

    EXPECT_EQ (headings.joinIntoString (" "), "1. 2. 3. 3.1 3.2 3.3 3.4 3.5 3.6 3.7 4. 5.");
    EXPECT_EQ (paragraphs, 28);
    EXPECT_EQ (empty, 16);

    // The product's title is the only placeholder.
    EXPECT_EQ (text.length() - text.replace (placeholder, {}).length(), 35 * placeholder.length());
    EXPECT_FALSE (text.replace (placeholder, {}).contains ("{$"));
}

TEST (EulaPage, TheTitleTakesThePlaceOfEveryPlaceholder)
{
    const auto templateText = EulaPage::getLicenceTemplate();

    // An empty title just removes the placeholders; a title that is the placeholder itself is
    // shown as it is (what was inserted is not searched again).
    const char* const titles[] = { "Tidewell", "", "Echo \"Tape\" & Co.", "{$productName}" };

    for (auto* title : titles)
    {
        SCOPED_TRACE (title);
        const juce::String name (title);
        const auto text = EulaPage::makeLicenceText (name);

        EXPECT_EQ (text.length(), templateText.length() + 35 * (name.length() - placeholder.length()));
        EXPECT_TRUE (text.startsWith ("END USER LICENSE AGREEMENT FOR " + name + "\n"));
        EXPECT_TRUE (text.endsWith ("Thank you for choosing " + name + "."));
    }

    EXPECT_FALSE (EulaPage::makeLicenceText ("Tidewell").contains (placeholder));
}

TEST (EulaPage, SectionHeadingsAreBoldAndEverythingElseRegular)
{
    EulaPage page;
    page.setSize (700, 600);
    EXPECT_EQ (page.titleLabel.getText(), "End User License Agreement (EULA)");
    EXPECT_TRUE (page.textView.getContainer().getText().getText().isEmpty());

    page.buildEulaText ("Tidewell");

    const auto lines = readShownLines (page.textView.getContainer().getText());
    const auto expected = splitLines (EulaPage::makeLicenceText ("Tidewell"));
    ASSERT_EQ ((int) lines.size(), expected.size()); // the last line has its line end too

    for (int i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i]);
        EXPECT_EQ (lines[(size_t) i].text, expected[i]);
        EXPECT_EQ (lines[(size_t) i].face, TextPageView::beginsWithDigit (expected[i]) ? "Bold" : "Regular");
        EXPECT_EQ (lines[(size_t) i].height, 17.0f);
        EXPECT_EQ (lines[(size_t) i].colour, juce::Colour (0xfff0f0f0));
    }

    // The view is laid out at once: as tall as the text.
    EXPECT_GT (page.textView.getContainer().getHeight(), 1000);
}
