#pragma once

#include "pages/ClosablePageView.h"
#include "pages/ScrollableTextView.h"

/** A changelog (page 10): a product's, or the program's own. */
class ChangelogPage : public ClosablePageView
{
public:
    ChangelogPage();
    ~ChangelogPage() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Shows the changelog of a product record: its "title" + " - Changelog" and its "changeLog". */
    void buildProductChangelogText (const juce::var& product);

    /** Shows the program's own changelog. */
    void buildClientChangelogText (const juce::String& changelog);

    juce::Label titleLabel;
    ScrollableTextView textView;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChangelogPage)
};
