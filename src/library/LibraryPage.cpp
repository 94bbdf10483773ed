/*
 * Runs the library page: a header strip with the filter box and cart button, a viewport over the
 * row content, and a checkout bar below it. The cart is text in the "cart" preference.
 * toggleCartItem rewrites it, and updateCartSummary reads it again after content.cleanUpCart, then
 * sets the button's text and fade, shows or hides the bar, and lays the page out. Filter changes
 * go through comboBoxChanged to the content and the "viewFilter" preference. resized works out
 * whether the list scrolls and passes that to the bar, so its button keeps clear of the scroll
 * bar.
 */
#include "library/LibraryPage.h"

#include "library/CartRules.h"
#include "library/CheckoutAddress.h"
#include "library/MenuState.h"
#include "library/PriceRules.h"
#include "platform/DesktopServices.h"
#include "settings/PreferenceStore.h"
#include "store/AccountRecord.h"
#include "store/StoreEndpoints.h"
#include "theme/FontResource.h"

namespace
{
// The viewport starts here, while paint fills only headerHeight - 1 pixels, so one row between the
// strip and the list stays unpainted by the page.
constexpr int headerHeight = 41;
constexpr int checkoutBarHeight = 107;
// The content is never shorter than this, so with few rows the list still scrolls whenever the
// viewport is under 400 pixels tall.
constexpr int minimumListHeight = 400;
// The content gets this much narrower while it scrolls: in an 800-pixel viewport it is 790 wide.
constexpr int scrollBarAllowance = 10;

PreferenceStore& preferences()
{
    return *PreferenceStore::getInstance();
}
} // namespace

LibraryPage::LibraryPage()
{
    viewport.setLookAndFeel (&pageLook);
    // Only a vertical scroll bar, and vertical scrolling also works where no bar is shown.
    viewport.setScrollBarsShown (true, false, true, false);
    viewport.setScrollBarThickness (20);
    viewport.setSingleStepSizes (0, 8);
    // The viewport does not own the content, which is a member of this page.
    viewport.setViewedComponent (&content, false);
    content.setVisible (true);
    content.page = this;

    filterComboBox.addItemList (LibraryFilter::getFilterNames(), 1);

    cartButton.setLookAndFeel (&cartLook);
    cartButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    cartButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    cartButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    cartButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    cartButton.addListener (this);
    addAndMakeVisible (cartButton);
    cartButton.setVisible (false);

    bubble.setAllowedPlacement (juce::BubbleComponent::right);
    bubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::white);
    // The bubble is a desktop window of its own, not a child of this page.
    bubble.addToDesktop (0);

    checkoutBar.checkoutButton.addListener (this);
    addAndMakeVisible (checkoutBar);
    checkoutBar.setVisible (false);

    // The stored filter is selected with a notification, which arrives after the constructor: the
    // first comboBoxChanged applies it (and finds no row yet, see LibraryContent::cleanUpCart).
    filterComboBox.setSelectedId (LibraryFilter::parseViewFilter (preferences().getPreference ("viewFilter")),
                                  juce::sendNotification);
    filterComboBox.addListener (this);
    addAndMakeVisible (filterComboBox);
    // The destructor clears this global pointer again.
    libraryFilterComboBox = &filterComboBox;

    addAndMakeVisible (viewport);
}

LibraryPage::~LibraryPage()
{
    // The rows that read the pointer go with this page; nothing may find it dangling afterwards.
    if (libraryFilterComboBox == &filterComboBox)
        libraryFilterComboBox = nullptr;

    // Stops any fade before the cart button is destroyed, so the animator never touches a dead
    // component.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&cartButton, false);
    // Both components drop their look-and-feel pointers before the member objects they point to
    // are destroyed.
    cartButton.setLookAndFeel (nullptr);
    viewport.setLookAndFeel (nullptr);
}

void LibraryPage::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (stripColour));
    g.fillRect (0, 0, getWidth(), headerHeight - 1);
}

void LibraryPage::resized()
{
    const auto w = getWidth();

    filterComboBox.setBounds (20, 0, 200, 30);
    cartButton.setBounds (w - 158, 0, 138, 34);

    // With the bar shown, a 700-pixel page gives the viewport 41 to 592 (551 tall), and the bar
    // 593 to 700. The extra pixel is the gap above the bar.
    const auto barSpace = checkoutBar.isVisible() ? checkoutBarHeight + 1 : 0;
    viewport.setBounds (0, headerHeight, w, getHeight() - headerHeight - barSpace);
    // When hidden, the bar is still placed, just below the viewport.
    checkoutBar.setBounds (0, viewport.getBottom() + 1, w, checkoutBarHeight);

    const auto listHeight = juce::jmax (minimumListHeight, content.getListHeight());
    const auto scrolls = listHeight > viewport.getHeight();

    // The bar is laid out again only when the flag flips.
    if (scrolls != checkoutBar.scrollBarShown)
    {
        checkoutBar.scrollBarShown = scrolls;
        checkoutBar.resized();
    }

    // jmax keeps the width from going negative in a viewport narrower than the allowance. setSize
    // keeps the content's position, and so the scroll offset. setBounds resets the position to the
    // top.
    if (scrolls)
        content.setSize (juce::jmax (viewport.getWidth(), scrollBarAllowance) - scrollBarAllowance, listHeight);
    else
        content.setBounds (0, 0, viewport.getWidth(), listHeight);
}

void LibraryPage::buttonClicked (juce::Button* button)
{
    if (button == &cartButton)
        showShop();
    else if (button == &checkoutBar.checkoutButton)
        openCheckout();
}

void LibraryPage::updateTexts()
{
}

void LibraryPage::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &filterComboBox)
        return;

    const auto id = filterComboBox.getSelectedId();
    content.applyFilter (id);

    // The stored filter comes back here at every start; the store leaves an unchanged value alone.
    preferences().setPreference ("viewFilter", juce::String (id));

    // The checkout bar depends on the selected filter as well as on the cart.
    updateCartSummary();
}

void LibraryPage::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void LibraryPage::showCatalog (const juce::var& catalog)
{
    // Kept because rebuilding the rows and laying them out again may move the content.
    const auto scrollY = viewport.getViewPositionY();

    content.rebuildRows (catalog);
    updateCartSummary();
    resized();

    if (viewport.getViewedComponent() != nullptr)
        viewport.setViewPosition (0, scrollY);
}

void LibraryPage::updateRows()
{
    content.updateRows();
}

void LibraryPage::showShop()
{
    filterComboBox.setSelectedId (LibraryContent::shopFilterId, juce::sendNotification);
}

void LibraryPage::updateCartSummary()
{
    // Cleaned first, so the count and total below come from the cleaned cart.
    content.cleanUpCart();

    const auto cart = CartRules::splitCart (preferences().getPreference ("cart").trim());
    const auto count = cart.size();

    // setButtonText repaints only when the text changes.
    cartButton.setButtonText (CartRules::makeCartButtonText (count));

    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (count < 1)
    {
        // fadeOut hides the button itself. The setVisible call keeps isVisible false for the
        // fade-in test below.
        animator.fadeOut (&cartButton, 1000);
        cartButton.setVisible (false);
    }
    else if (! cartButton.isVisible() || cartButton.getAlpha() < 1.0f)
    {
        animator.fadeIn (&cartButton, 250);
    }

    checkoutBar.setVisible (filterComboBox.getSelectedId() == LibraryFilter::shop && count > 0);
    checkoutBar.checkoutButton.setButtonText (PriceRules::format (CartRules::getTotalCents (cart, content.getRows())));

    // The bar's visibility changes the viewport's height.
    resized();
}

void LibraryPage::toggleCartItem (const juce::String& productId)
{
    auto cart = CartRules::splitCart (preferences().getPreference ("cart"));
    // toggle edits cart in place, checking the product against the rows.
    const auto toggled = CartRules::toggle (cart, productId, content.getRows());

    // Nothing to confirm: a product that cannot be bought would only be cleaned out again.
    if (toggled == CartRules::Toggled::nothing)
        return;

    juce::AttributedString message;
    message.append (toggled == CartRules::Toggled::added ? "Item added to cart" : "Item removed from cart",
                    getRegularFont (18.0f), juce::Colours::black);
    bubble.showAt (&cartButton, message, 2000, true);

    // Stored before updateCartSummary, which reads the preference again.
    preferences().setPreference ("cart", CartRules::joinCart (cart));
    updateCartSummary();
    // The rows refresh so that their price buttons follow the new cart.
    content.updateRows();
}

void LibraryPage::openCheckout()
{
    const auto* account = currentAccount.get();
    // The machine identifier is passed only together with an account.
    const auto address = makeCheckoutAddress (preferences().getPreference ("cart"), account,
                                              account != nullptr ? getMachineIdentifier() : juce::String());

    // The return from the browser asks about a checkout only when the browser showed it.
    openWebPage (address, [safe = juce::Component::SafePointer<LibraryPage> (this)] (bool opened) {
        // The callback may arrive after the page is gone. The SafePointer is then null and nothing
        // is written.
        if (safe != nullptr)
            safe->checkoutPending = opened;
    });
}
