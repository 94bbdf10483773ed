#include "library/LibraryPage.h"

LibraryPage::LibraryPage()
{
    viewport.setLookAndFeel (&pageLook);
    viewport.setScrollBarsShown (true, false, true, false);
    viewport.setScrollBarThickness (20);
    viewport.setSingleStepSizes (0, 8);
    viewport.setViewedComponent (&content, false);
    content.setVisible (true);
    content.page = this;

    int id = 1;
    for (auto* text :
         { "All Plugins", "My Plugins - All", "My Plugins - Installed", "My Plugins - Not installed", "Shop" })
        filterComboBox.addItem (text, id++);

    filterComboBox.setSelectedId (1, juce::dontSendNotification);
    filterComboBox.addListener (this);
    addAndMakeVisible (filterComboBox);
    addAndMakeVisible (viewport);
}

LibraryPage::~LibraryPage()
{
    viewport.setLookAndFeel (nullptr);
}

void LibraryPage::paint (juce::Graphics&)
{
}

void LibraryPage::resized()
{
    filterComboBox.setBounds (20, 0, 200, 30);
    viewport.setBounds (0, 41, getWidth(), getHeight() - 41);

    const auto listHeight = juce::jmax (400, content.getListHeight());
    const auto scrolls = listHeight > viewport.getHeight();
    content.setSize (viewport.getWidth() - (scrolls ? 10 : 0), listHeight);
}

void LibraryPage::buttonClicked (juce::Button*)
{
}

void LibraryPage::updateTexts()
{
}

void LibraryPage::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &filterComboBox)
        content.applyFilter (filterComboBox.getSelectedId());
}

void LibraryPage::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void LibraryPage::showCatalog (const juce::var& catalog)
{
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
    // The cart button and the checkout bar come with the library page's own work.
}
