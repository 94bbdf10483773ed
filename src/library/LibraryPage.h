#pragma once

#include "library/LibraryContent.h"
#include "pages/PageView.h"

/** The library (page 1): the catalog as a filterable list of product rows. The main component fills
    its content after every completed scan and reads its checkout flag when the window regains
    focus. */
class LibraryPage : public PageView, public juce::ComboBox::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Asks for a new scan of the plug-in folders. */
        virtual void rescanRequested() = 0;

        /** Asks to show the licence agreement of the product with this title. */
        virtual void showProductEula (const juce::String& productTitle) = 0;

        /** Asks to show the changelog of this product record. */
        virtual void showProductChangelog (const juce::var& product) = 0;
    };

    LibraryPage();
    ~LibraryPage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void updateTexts() override;
    void comboBoxChanged (juce::ComboBox* box) override;

    /** Adds listener unless it is already there. */
    void addListener (Listener* listener);

    /** Brings the cart button and the checkout bar up to date with the cart. */
    void updateCartSummary();

    juce::Viewport viewport;
    LibraryContent content;
    juce::ComboBox filterComboBox;

    /** The checkout address was opened in the browser; the main component clears it on return. */
    bool checkoutPending = false;

    juce::Array<Listener*> listeners;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryPage)
};
