/*
 * Builds the checkout bar's fixed labels and its button, paints the strip colour, and lays the
 * children out in a chain from the right edge. The icon label sits left of the button, the
 * checkout label left of that, and the VAT notice is right-aligned under the button. The page sets
 * scrollBarShown and calls resized, which moves the button 10 pixels left while the list's scroll
 * bar is shown.
 */
#include "library/LibraryPage.h"

#include "theme/FontResource.h"
#include "theme/IconGlyphs.h"

namespace
{
const juce::Colour noticeColour { 0xff909090 };
const juce::Colour checkoutColour { 0xff2e7f9a };

void setUpLabel (juce::Label& label, const juce::Font& font, juce::Justification justification,
                 const juce::String& text)
{
    label.setFont (font);
    label.setJustificationType (justification);
    // No notification, since nothing listens for these fixed texts.
    label.setText (text, juce::dontSendNotification);
}
} // namespace

LibraryPage::CheckoutBar::CheckoutBar()
{
    // The same colour in both states, so a toggled state does not change the button's look.
    checkoutButton.setColour (juce::TextButton::buttonColourId, checkoutColour);
    checkoutButton.setColour (juce::TextButton::buttonOnColourId, checkoutColour);

    setUpLabel (checkoutLabel, getSemiBoldFont (18.0f), juce::Justification::centredRight, "Checkout with Paypal");
    setUpLabel (offerLabel, getSemiBoldFont (18.0f), juce::Justification::topLeft,
                "Personal/small business license. Free updates.");
    setUpLabel (termsLabel, getRegularFont (16.0f), juce::Justification::topLeft,
                "By buying a license you accept the End User License Agreement (EULA) of the product. "
                "All sales are final.");
    termsLabel.setColour (juce::Label::textColourId, noticeColour);
    setUpLabel (vatLabel, getRegularFont (16.0f), juce::Justification::topRight,
                "Prices include VAT (where applicable)");
    vatLabel.setColour (juce::Label::textColourId, noticeColour);
    setUpLabel (paypalLabel, getIconFont (26.0f), juce::Justification::centredLeft,
                IconGlyphs::text (IconGlyphs::paypal));
    paypalLabel.setColour (juce::Label::textColourId, juce::Colour (0xff505050));

    for (auto* child : std::initializer_list<juce::Component*> { &checkoutLabel, &offerLabel, &termsLabel, &vatLabel,
                                                                 &paypalLabel, &checkoutButton })
        addAndMakeVisible (child);
}

void LibraryPage::CheckoutBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (stripColour));
}

void LibraryPage::CheckoutBar::resized()
{
    const auto w = getWidth();

    // On an 800-pixel bar the button spans 710 to 780, or 700 to 770 with the scroll bar. The icon
    // then takes 670 to 710, and the checkout label takes 570 to 670.
    checkoutButton.setBounds (w - 90 - (scrollBarShown ? 10 : 0), 15, 70, 44);
    // Right-aligned under the button: 540 to 780 at that width.
    vatLabel.setBounds (checkoutButton.getRight() - 240, 70, 240, 20);
    paypalLabel.setBounds (checkoutButton.getX() - 40, 15, 40, 40);
    checkoutLabel.setBounds (paypalLabel.getX() - 100, 10, 100, 50);
    offerLabel.setBounds (20, 16, w - 240, 20);
    // 22 pixels under the offer label, at y 38.
    termsLabel.setBounds (20, offerLabel.getY() + 22, 380, 60);
}
