#pragma once

#include "library/LibraryContent.h"
#include "pages/PageView.h"

/** The library (page 1): the catalog as a filterable list of product rows. The main component hands
    it every scanned catalog (showCatalog) and reads its checkout flag when the window regains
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

    /** Shows a scanned catalog: the rows are built again from it (they share its records), the
        filter applies to them, the cart summary follows, and the list stays where it was
        scrolled to. */
    void showCatalog (const juce::var& catalog);

    /** Refreshes every row (the online mode changed). */
    void updateRows();

    /** Selects the shop filter (a click on the sale badge), which lists the rows to buy. */
    void showShop();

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
