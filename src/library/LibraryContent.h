#pragma once

#include "library/LibraryItem.h"

/** The list of library rows inside the library page's viewport. The library page rebuilds the rows
    from every scanned catalog (LibraryPage::showCatalog). */
class LibraryContent : public juce::Component, public juce::Button::Listener
{
public:
    LibraryContent();
    ~LibraryContent() override = default;

    void paint (juce::Graphics& g) override;

    /** Stacks the visible rows from y = 1, each as wide as the content. */
    void resized() override;

    void buttonClicked (juce::Button* button) override;

    /** Replaces every row by one row per bundle of catalog, then one per product, each sharing its
        record with the catalog, and applies the current filter to them. */
    void rebuildRows (const juce::var& catalog);

    /** Refreshes every row from its record (after something they show changed, such as the
        online mode). */
    void updateRows();

    /** Appends one row for product, which the row shares with the catalog (no copy). */
    void addProduct (const juce::var& product, bool isBundle);

    /** The filter that lists the shop: every row in its shop mode. */
    static constexpr int shopFilterId = 5;

    /** Applies view filter filterId (1 to 5): which rows are shown, and the shop mode of each. */
    void applyFilter (int newFilterId);

    /** Keeps the cart free of duplicates and of products that cannot be bought. */
    void cleanUpCart();

    /** The height of the visible rows together, plus the one pixel above the first. */
    int getListHeight() const;

    LibraryPage* page = nullptr;
    juce::Label emptyLabel;
    juce::var libraryData;
    int filterId = 1;
    juce::OwnedArray<LibraryItem> items;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryContent)
};
