#pragma once

#include "pages/TextPageView.h"

/** A changelog (page 10): a product's, or the program's own. */
class ChangelogPage : public TextPageView
{
public:
    ChangelogPage() = default;
    ~ChangelogPage() override = default;

    /** Shows the changelog of a product record: its "title" + " - Changelog" and its "changeLog". */
    void buildProductChangelogText (const juce::var& product);

    /** Shows the program's own changelog. */
    void buildClientChangelogText (const juce::String& changelog);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChangelogPage)
};
