/*
 * Shows a changelog from either a product record or the program's own text: both paths set the
 * title, then hand the text to showLines, which styles each line through styleChangelogLine.
 */
#include "pages/ChangelogPage.h"

#include "core/DisplayText.h"
#include "settings/ProgramInfo.h"
#include "theme/FontResource.h"

void ChangelogPage::buildProductChangelogText (const juce::var& product)
{
    // The title comes from the store and may be of any length.
    showChangelog (shortenForDisplay (product["title"].toString()) + " - Changelog", product["changeLog"].toString());
}

void ChangelogPage::buildClientChangelogText (const juce::String& changelog)
{
    showChangelog (juce::String (ProgramInfo::name) + " - Changelog", changelog);
}

void ChangelogPage::showChangelog (const juce::String& title, const juce::String& changelog)
{
    titleLabel.setText (title, juce::dontSendNotification);
    showLines (changelog, styleChangelogLine);
}

TextPageView::StyledLine ChangelogPage::styleChangelogLine (const juce::String& line)
{
    // Every '#' in a bullet line is replaced, not only the first one: "# a#b" becomes "• a•b".
    if (line.startsWithChar ('#'))
        return { line.replaceCharacter ('#', (juce::juce_wchar) 0x2022), getRegularFont (18.0f) };

    if (beginsWithDigit (line))
        return { line, getBoldFont (18.0f) };

    return { line, getRegularFont (18.0f) };
}
