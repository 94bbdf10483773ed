#include "library/LibraryContent.h"

#include "theme/FontResource.h"

LibraryContent::LibraryContent()
{
    emptyLabel.setFont (getRegularFont (22.0f));
    emptyLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (emptyLabel);
}

void LibraryContent::paint (juce::Graphics&)
{
}

void LibraryContent::resized()
{
    int y = 1;

    for (auto* item : items)
    {
        if (! item->isVisible())
            continue;

        item->setBounds (0, y, getWidth(), item->itemHeight);
        y += item->itemHeight;
    }

    emptyLabel.setBounds (20, (getHeight() - 40) / 2, getWidth() - 40, 40);
}

int LibraryContent::getListHeight() const
{
    int height = 1;

    for (auto* item : items)
        if (item->isVisible())
            height += item->itemHeight;

    return height;
}

void LibraryContent::buttonClicked (juce::Button*)
{
}

void LibraryContent::rebuildRows (const juce::var& catalog)
{
    for (int i = items.size(); --i >= 0;)
        items.remove (i);

    resized();
    libraryData = catalog;

    // Bundles first, then the products.
    for (const auto isBundle : { true, false })
    {
        if (auto* records = catalog[isBundle ? "bundles" : "software"].getArray())
        {
            for (auto& record : *records)
                addProduct (record, isBundle);

            applyFilter (filterId);
        }
    }
}

void LibraryContent::updateRows()
{
    for (auto* item : items)
        item->updateContent();
}

void LibraryContent::addProduct (const juce::var& product, bool isBundle)
{
    auto* item = items.add (new LibraryItem());
    item->page = page;
    addAndMakeVisible (item);

    resized();

    if (auto* parent = getParentComponent())
        parent->resized();

    item->product = product;

    if (isBundle)
        item->isBundle = true;

    item->updateContent();
}

void LibraryContent::applyFilter (int newFilterId)
{
    // Every row stays listed until the view filters come with the library page itself.
    filterId = newFilterId;

    for (auto* item : items)
    {
        const auto shop = (filterId == shopFilterId);

        if (item->shopMode != shop)
        {
            item->shopMode = shop;
            item->updateContent();
        }
    }
}

void LibraryContent::cleanUpCart()
{
}
