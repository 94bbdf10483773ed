#pragma once

#include "library/LibraryContent.h"
#include "pages/PageView.h"
#include "theme/DesktopBubble.h"
#include "theme/LookAndFeelCart.h"

/** The library (page 1): a header strip with the view filter and the cart button, the catalog as a
    scrolled list of product rows, and under it the checkout bar. The main component hands it every
    scanned catalog (showCatalog) and reads its checkout flag when the window regains focus.

    The cart is the preference "cart" (CartRules.h): the rows' price buttons and cart entries toggle
    products with toggleCartItem, the cart button shows the count and lists the shop, and the
    checkout bar (only under "Shop" with something in the cart) opens the store's checkout in the
    browser. Message thread only. */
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

    /** The colour of the header strip and of the checkout bar. */
    static constexpr juce::uint32 stripColour = 0xff313131;

    /** The strip under the list: the purchase notice and the checkout button with the cart's
        total. */
    class CheckoutBar : public juce::Component
    {
    public:
        CheckoutBar();
        ~CheckoutBar() override = default;

        void paint (juce::Graphics& g) override;

        /** Places the children from the right edge; the button keeps clear of the list's scroll bar
            while scrollBarShown. */
        void resized() override;

        juce::Label checkoutLabel;
        juce::Label vatLabel;
        juce::Label offerLabel;
        juce::Label termsLabel;
        juce::Label paypalLabel;
        juce::TextButton checkoutButton;

        /** The list above is taller than its viewport (the page's layout keeps this). */
        bool scrollBarShown = false;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckoutBar)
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

    /** Selects the shop filter (the cart button, the sale badge), which lists the rows to buy. */
    void showShop();

    /** Brings the cart button (count, fading in or out) and the checkout bar (shown under "Shop"
        with something in the cart; the total on its button) up to date with the cleaned cart, and
        lays the page out again. */
    void updateCartSummary();

    /** Adds a product to the cart, or takes it out when it is in; confirms it in the bubble at the
        cart button and refreshes the summary and every row. A product that cannot be bought (one
        the user owns, say) is not added, and nothing is said. */
    void toggleCartItem (const juce::String& productId);

    LookAndFeelCart cartLook;
    juce::Viewport viewport;
    LibraryContent content;
    juce::ComboBox filterComboBox;
    juce::TextButton cartButton;
    DesktopBubble bubble;
    CheckoutBar checkoutBar;

    /** The checkout address was opened in the browser; the main component clears it on return. */
    bool checkoutPending = false;

    juce::Array<Listener*> listeners;

private:
    /** Opens the store's checkout page for the cart in the browser. */
    void openCheckout();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryPage)
};
