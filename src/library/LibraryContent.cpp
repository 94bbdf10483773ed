#include "library/LibraryContent.h"

#include "library/CartRules.h"
#include "settings/PreferenceStore.h"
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
    // Every scan rebuilds the rows; deleting a working row would cut its download, installation or
    // uninstallation off, so it is kept aside (without waiting for anything).
    juce::OwnedArray<LibraryItem> workingRows;

    for (auto* rows : { &items, &retiredItems })
    {
        for (int i = rows->size(); --i >= 0;)
        {
            if ((*rows)[i]->isWorking())
                workingRows.add (rows->removeAndReturn (i));
            else
                rows->remove (i);
        }
    }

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

    keepWorkingRows (workingRows);
}

void LibraryContent::keepWorkingRows (juce::OwnedArray<LibraryItem>& workingRows)
{
    if (workingRows.isEmpty())
        return;

    // A product is known by its title, which also names its installed files.
    for (int i = 0; i < items.size() && ! workingRows.isEmpty(); ++i)
    {
        for (int k = 0; k < workingRows.size(); ++k)
        {
            auto* kept = workingRows[k];

            if (kept->isBundle == items[i]->isBundle
                && kept->product["title"].toString() == items[i]->product["title"].toString())
            {
                kept->product = items[i]->product;
                items.set (i, workingRows.removeAndReturn (k), true);
                kept->updateContent();
                break;
            }
        }
    }

    for (int k = workingRows.size(); --k >= 0;)
    {
        workingRows[k]->setVisible (false);
        retiredItems.add (workingRows.removeAndReturn (k));
    }

    applyFilter (filterId);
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

    item->product = product;

    if (isBundle)
        item->isBundle = true;

    item->updateContent();
}

void LibraryContent::applyFilter (int newFilterId)
{
    filterId = newFilterId;
    auto anyListed = false;

    for (auto* item : items)
    {
        const auto listed = LibraryFilter::isListed (item->product, item->isBundle, filterId);
        item->setVisible (listed);
        anyListed = anyListed || listed;
    }

    const auto shop = (filterId == shopFilterId);

    for (auto* item : items)
    {
        if (item->shopMode != shop)
        {
            item->shopMode = shop;
            item->updateContent();
        }
    }

    emptyLabel.setVisible (! anyListed);

    if (const auto text = LibraryFilter::getEmptyListText (filterId); text.isNotEmpty())
        emptyLabel.setText (text, juce::dontSendNotification);

    resized();
}

void LibraryContent::cleanUpCart()
{
    if (items.isEmpty())
        return;

    auto& preferences = *PreferenceStore::getInstance();
    const auto cart = CartRules::splitCart (preferences.getPreference ("cart").trim());
    preferences.setPreference ("cart", CartRules::joinCart (CartRules::cleanUp (cart, getRecords())));
}

bool LibraryContent::isPurchasable (const juce::String& productId) const
{
    return CartRules::isPurchasable (productId, getRecords());
}

juce::Array<juce::var> LibraryContent::getRecords() const
{
    juce::Array<juce::var> records;

    for (auto* item : items)
        records.add (item->product);

    return records;
}
