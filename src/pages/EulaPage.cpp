/*
 * Builds the licence page's text from the built-in agreement, with the product title put in and
 * each line styled through showLines.
 */
#include "pages/EulaPage.h"

#include "theme/FontResource.h"

#include <QvxResources.h>

EulaPage::EulaPage()
{
    titleLabel.setText ("End User License Agreement (EULA)", juce::dontSendNotification);
}

juce::String EulaPage::getLicenceTemplate()
{
    // Decoded as UTF-8 using the resource's byte count rather than a terminator.
    return juce::String::fromUTF8 (QvxResources::LicenceAgreement_txt, QvxResources::LicenceAgreement_txtSize);
}

juce::String EulaPage::makeLicenceText (const juce::String& productTitle)
{
    return getLicenceTemplate().replace ("{$productName}", productTitle);
}

void EulaPage::buildEulaText (const juce::String& productTitle)
{
    showLines (makeLicenceText (productTitle), [] (const juce::String& line) {
        // A line that begins with its number is a section heading.
        return StyledLine { line, beginsWithDigit (line) ? getBoldFont (17.0f) : getRegularFont (17.0f) };
    });
}
