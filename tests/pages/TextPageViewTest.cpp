#include "pages/ChangelogPage.h"
#include "pages/EulaPage.h"
#include "pages/SystemReportPage.h"
#include "support/ShownLines.h"
#include "theme/FontResource.h"

#include <gtest/gtest.h>

#include <memory>

using qvxtest::readShownLines;

TEST (TextPageView, HeadingAndTextShareACentredColumnBesideTheCloseButton)
{
    // The reading pages' column is at most 620 wide, the report's 700; on a narrow page the column
    // keeps 10 px on either side, and below 60 px nothing is left of it.
    struct Case
    {
        const char* description;
        std::function<std::unique_ptr<TextPageView>()> make;
        int width;
        juce::Rectangle<int> title, text;
    };

    const auto eula = [] { return std::make_unique<EulaPage>(); };
    const auto changelog = [] { return std::make_unique<ChangelogPage>(); };
    const auto report = [] { return std::make_unique<SystemReportPage>(); };

    const Case cases[] = {
        { "licence, wide", eula, 800, { 120, 44, 560, 35 }, { 119, 98, 560, 480 } },
        { "licence, at the limit", eula, 620, { 30, 44, 560, 35 }, { 29, 98, 560, 480 } },
        { "changelog, narrow", changelog, 300, { 30, 44, 240, 35 }, { 29, 98, 240, 480 } },
        { "changelog, too narrow", changelog, 50, { 30, 44, 0, 35 }, { 29, 98, 0, 480 } },
        { "report, wide", report, 800, { 80, 44, 640, 35 }, { 79, 98, 640, 480 } },
        { "report, narrow", report, 640, { 30, 44, 580, 35 }, { 29, 98, 580, 480 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        auto page = c.make();
        page->setSize (c.width, 600);

        EXPECT_EQ (page->titleLabel.getBounds(), c.title);
        EXPECT_EQ (page->textView.getBounds(), c.text);
        EXPECT_EQ (page->closeButton.getBounds(), juce::Rectangle<int> (c.width - 54, 10, 34, 34));
        EXPECT_EQ (page->titleLabel.getFont().getHeight(), 35.0f);
        EXPECT_EQ (page->textView.getScrollBarThickness(), 20);
    }

    // A page lower than its heading keeps a text view of no height.
    EulaPage low;
    low.setSize (700, 100);
    EXPECT_EQ (low.textView.getHeight(), 0);
}

TEST (TextPageView, LineTextKeepsEveryLineAsItIsAndEndsEachWithALineFeed)
{
    const auto bold = [] (const juce::String& line) {
        return TextPageView::StyledLine { line.toUpperCase(), getBoldFont (18.0f) };
    };

    // Empty lines stay, "\r" stays at a line's end, nothing is trimmed, and the last line gets its
    // line end too; an empty text gives no line at all.
    const auto styled = TextPageView::buildLineText ("one\r\n\n  two \nthree", bold);
    EXPECT_EQ (styled.getText(), "ONE\r\n\n  TWO \nTHREE\n");

    const auto lines = readShownLines (styled);
    ASSERT_EQ (lines.size(), 4u);

    for (const auto& line : lines)
    {
        EXPECT_EQ (line.face, "Bold");
        EXPECT_EQ (line.colour, juce::Colour (0xfff0f0f0));
    }

    EXPECT_TRUE (TextPageView::buildLineText ({}, bold).getText().isEmpty());
    EXPECT_EQ (TextPageView::buildLineText ("\n", bold).getText(), "\n\n");
}

TEST (TextPageView, ANewTextKeepsTheScrollPositionAsFarAsItReaches)
{
    ChangelogPage page;
    page.setSize (700, 400);

    juce::String longText, shortText;

    for (int i = 0; i < 200; ++i)
        longText << "Line " << i << "\n";

    for (int i = 0; i < 30; ++i)
        shortText << "Line " << i << "\n";

    page.buildClientChangelogText (longText);
    page.textView.setViewPosition (0, 1000);
    ASSERT_EQ (page.textView.getViewPositionY(), 1000);

    page.buildClientChangelogText (longText + "one more");
    EXPECT_EQ (page.textView.getViewPositionY(), 1000);

    // A shorter text scrolls back only as far as it must: its end sits at the view's bottom.
    page.buildClientChangelogText (shortText);
    const auto& content = page.textView.getContainer();
    EXPECT_GT (page.textView.getViewPositionY(), 0);
    EXPECT_EQ (page.textView.getViewPositionY(), content.getHeight() - page.textView.getViewHeight());
}
