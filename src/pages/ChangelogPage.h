#pragma once

#include "pages/TextPageView.h"

/** A changelog (page 10): a product's, or the program's own. Whichever was built last is shown. */
class ChangelogPage : public TextPageView
{
public:
    ChangelogPage() = default;
    ~ChangelogPage() override = default;

    /** Shows the changelog of a product record: its "title" + " - Changelog" and its "changeLog". */
    void buildProductChangelogText (const juce::var& product);

    /** Shows the program's own changelog. */
    void buildClientChangelogText (const juce::String& changelog);

    /** How a changelog line is shown: a line that begins with "#" is a bullet line (every "#" in
        it becomes "•"), one that begins with a digit names a version (bold), any other is plain;
        all 18 px. */
    static StyledLine styleChangelogLine (const juce::String& line);

private:
    void showChangelog (const juce::String& title, const juce::String& changelog);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChangelogPage)
};
