#include "pages/ChangelogPage.h"
#include "pages/EulaPage.h"
#include "pages/SystemReportPage.h"

#include <gtest/gtest.h>

#include <memory>

TEST (TextPageView, EveryTextPageShowsItsHeadingOverItsTextBesideTheCloseButton)
{
    struct Case
    {
        const char* description;
        std::unique_ptr<TextPageView> page;
        juce::String heading;
        int spaceBelowText;
    };

    Case cases[3] = {
        { "licence agreement", std::make_unique<EulaPage>(), "End User License Agreement (EULA)", 0 },
        { "changelog", std::make_unique<ChangelogPage>(), "", 0 },
        { "system report, with its buttons under the text", std::make_unique<SystemReportPage>(), "", 44 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        auto& page = *c.page;
        page.setSize (800, 600);
        page.setVisible (true); // hit-testing finds children of a visible component only

        EXPECT_EQ (page.titleLabel.getText(), c.heading);
        EXPECT_EQ (page.titleLabel.getFont().getHeight(), 35.0f);
        EXPECT_EQ (page.titleLabel.getBounds(), juce::Rectangle<int> (20, 10, 706, 40));
        EXPECT_EQ (page.textView.getBounds(), juce::Rectangle<int> (10, 60, 780, 540 - c.spaceBelowText));
        EXPECT_EQ (page.textView.getScrollBarThickness(), 20);
        EXPECT_TRUE (page.titleLabel.isVisible() && page.textView.isVisible());

        // The heading stops short of the close button, which stays above everything.
        EXPECT_EQ (page.closeButton.getBounds(), juce::Rectangle<int> (746, 10, 34, 34));
        EXPECT_FALSE (page.titleLabel.getBounds().intersects (page.closeButton.getBounds()));
        EXPECT_EQ (page.getComponentAt (760, 20), &page.closeButton);
    }

    auto& report = dynamic_cast<SystemReportPage&> (*cases[2].page);
    EXPECT_EQ (report.copyButton.getBounds(), juce::Rectangle<int> (20, 562, 160, 34));
    EXPECT_EQ (report.saveButton.getBounds(), juce::Rectangle<int> (190, 562, 120, 34));
    EXPECT_EQ (report.getComponentAt (100, 580), &report.copyButton);
    EXPECT_EQ (report.getComponentAt (200, 580), &report.saveButton);
}

TEST (TextPageView, TheChangelogHeadingNamesWhoseChangelogItIs)
{
    ChangelogPage page;

    auto* product = new juce::DynamicObject();
    product->setProperty ("title", "Echo Tape");
    page.buildProductChangelogText (juce::var (product));
    EXPECT_EQ (page.titleLabel.getText(), "Echo Tape - Changelog");

    page.buildClientChangelogText ("1.0.3: first release");
    EXPECT_EQ (page.titleLabel.getText(), "QVX Stackard - Changelog");
}
