#include "library/LibraryContent.h"

#include "library/CartRules.h"
#include "library/PriceRules.h"
#include "settings/PreferenceStore.h"
#include "theme/FontResource.h"

#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

/** The rows of the last rebuild, for the records of the new catalog to take again: each is known by
    its kind and title, the same key by which a working row finds its product. */
class LibraryContent::RowPool
{
public:
    /** Takes every row of rows over (rows is left empty; nothing is deleted). */
    void takeOver (juce::OwnedArray<LibraryItem>& rows)
    {
        for (auto* row : rows)
        {
            byKey[keyOf (row->product, row->isBundle)].rows.push_back (owned.size());
            owned.emplace_back (row);
        }

        rows.clearQuick (false);
    }

    /** Takes the rows of the records that still wait to be built (their records are dropped). */
    void takeOver (std::vector<RowToBuild>& waiting, size_t first)
    {
        for (auto i = first; i < waiting.size(); ++i)
        {
            if (auto* row = waiting[i].row.release())
            {
                byKey[keyOf (row->product, row->isBundle)].rows.push_back (owned.size());
                owned.emplace_back (row);
            }
        }

        waiting.clear();
    }

    /** The row that shows record from now on, or nullptr when none can: a working row of its kind
        and title first (it must not be deleted), else an idle one that shows what its new record
        would show. */
    LibraryItem* take (const juce::var& record, bool isBundle)
    {
        const auto found = byKey.find (keyOf (record, isBundle));

        if (found == byKey.end())
            return nullptr;

        // Rows are taken mostly in order: the ones taken at the front are skipped for good.
        auto& candidates = found->second;

        while (candidates.first < candidates.rows.size() && owned[candidates.rows[candidates.first]] == nullptr)
            ++candidates.first;

        // A real catalog lists a title once per kind; a store that lists one thousands of times
        // must not make every record look at every row (a working row beyond these stays, hidden).
        const auto end = juce::jmin (candidates.rows.size(), candidates.first + maxCandidatesLookedAt);
        std::unique_ptr<LibraryItem>* idle = nullptr;

        for (auto i = candidates.first; i < end; ++i)
        {
            auto& row = owned[candidates.rows[i]];

            if (row == nullptr)
                continue;

            if (row->isWorking())
                return row.release();

            if (idle == nullptr && keepsWhatItShows (*row, record))
                idle = &row;
        }

        return idle != nullptr ? idle->release() : nullptr;
    }

    /** True when a row downloads, installs or uninstalls. */
    bool hasWorkingRows() const
    {
        for (auto& row : owned)
            if (row != nullptr && row->isWorking())
                return true;

        return false;
    }

    /** The rows no record took, in their old order. */
    std::vector<std::unique_ptr<LibraryItem>>& getLeftOvers() { return owned; }

private:
    using Key = std::pair<bool, juce::String>;

    struct KeyHash
    {
        size_t operator() (const Key& key) const noexcept
        {
            return (size_t) key.second.hashCode64() ^ (key.first ? 1u : 0u);
        }
    };

    /** The rows of one key in their old order; the ones before first have all been taken. */
    struct Candidates
    {
        std::vector<size_t> rows;
        size_t first = 0;
    };

    static constexpr size_t maxCandidatesLookedAt = 16;

    static Key keyOf (const juce::var& record, bool isBundle) { return { isBundle, record["title"].toString() }; }

    /** A row keeps its image once it has one, and its price button's text when its record becomes
        free: only a row whose old record had the same of both shows exactly what a new row would. */
    static bool keepsWhatItShows (const LibraryItem& row, const juce::var& record)
    {
        return row.product["productImage"].toString() == record["productImage"].toString()
            && PriceRules::readCents (row.product["price"]) == PriceRules::readCents (record["price"]);
    }

    std::vector<std::unique_ptr<LibraryItem>> owned;
    std::unordered_map<Key, Candidates, KeyHash> byKey;
};

LibraryContent::LibraryContent()
{
    emptyLabel.setFont (getRegularFont (22.0f));
    emptyLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (emptyLabel);
}

namespace
{
/** The records of catalog in the list's order: the bundles first, then the products. */
std::vector<std::pair<juce::var, bool>> listRecords (const juce::var& catalog)
{
    std::vector<std::pair<juce::var, bool>> records;

    for (const auto isBundle : { true, false })
        if (auto* list = catalog[isBundle ? "bundles" : "software"].getArray())
            for (auto& record : *list)
                records.emplace_back (record, isBundle);

    return records;
}
} // namespace

void LibraryContent::paint (juce::Graphics&)
{
    // The rows below the view are built once the rows in view have been drawn.
    if (hasRowsToBuild() && ! isUpdatePending())
        triggerAsyncUpdate();
}

void LibraryContent::moved()
{
    if (hasRowsToBuild())
        buildWaitingRowsDownTo (getViewBottom());
}

void LibraryContent::parentSizeChanged()
{
    moved();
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

    for (auto i = nextRowToBuild; i < rowsToBuild.size(); ++i)
        if (rowsToBuild[i].listed)
            height += LibraryItem::rowHeight;

    return height;
}

void LibraryContent::buttonClicked (juce::Button*)
{
}

void LibraryContent::rebuildRows (const juce::var& catalog)
{
    // Every scan hands in a new catalog, mostly of the products shown already: building hundreds
    // of rows anew would hold the window up and lose what the user looks at.
    RowPool pool;
    pool.takeOver (items);
    pool.takeOver (rowsToBuild, nextRowToBuild);
    pool.takeOver (retiredItems);
    pool.takeOver (preparedItems);

    cancelPendingUpdate();
    toPrepare.clear();
    nextToPrepare = 0;
    nextRowToBuild = 0;

    libraryData = catalog;
    const auto filterWanted = pool.hasWorkingRows() || catalog["bundles"].isArray() || catalog["software"].isArray();
    const auto preferences = LibraryItem::ContentPreferences::read();
    const auto records = listRecords (catalog);
    const auto builtAtOnce =
        buildsRowsBelowViewLater ? countRecordsBuiltAtOnce (records, getViewBottom()) : records.size();

    auto buildingLater = false;

    for (size_t i = 0; i < records.size(); ++i)
    {
        const auto& [record, isBundle] = records[i];
        auto* row = pool.take (record, isBundle);

        // Below the view, from the first record that needs a new row on: a rescan of the same
        // products only refreshes its rows, which is quick, and keeps them all in place.
        buildingLater = buildingLater || (i >= builtAtOnce && row == nullptr);

        if (buildingLater)
        {
            // Built (or refreshed) later; a row kept for it stays out of sight until then.
            if (row != nullptr)
                row->setVisible (false);

            rowsToBuild.push_back ({ record, isBundle, LibraryFilter::isListed (record, isBundle, filterId),
                                     std::unique_ptr<LibraryItem> (row) });
            continue;
        }

        if (row != nullptr)
        {
            row->product = record;
            row->updateContent (preferences);
        }
        else
        {
            row = createRow (record, isBundle, preferences);
        }

        items.add (row);

        // A new or prepared row is in no list yet.
        if (row->getParentComponent() != this)
            addAndMakeVisible (row);
    }

    // Deleting a working row would cut its download, installation or uninstallation off: one whose
    // product is gone stays, hidden (nothing waits for its work).
    for (auto& row : pool.getLeftOvers())
    {
        if (row == nullptr || ! row->isWorking())
            continue;

        row->setVisible (false);
        retiredItems.add (row.release());
    }

    pool.getLeftOvers().clear();

    // Every row is there: one pass of the filter lays them all out. A catalog without lists (and
    // no working row) only takes the rows away, without the empty list's message.
    if (filterWanted)
        filterBuiltRows();

    resized();

    if (hasRowsToBuild())
        scheduleWaitingRows();
}

int LibraryContent::getViewBottom() const
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();

    if (viewport == nullptr || viewport->getViewedComponent() != this || viewport->getMaximumVisibleHeight() <= 0)
        return -1;

    // From this component's own place: while it is being moved the viewport has not yet taken
    // the new position.
    return -getY() + viewport->getMaximumVisibleHeight();
}

size_t LibraryContent::countRecordsBuiltAtOnce (const std::vector<std::pair<juce::var, bool>>& records,
                                                int viewBottom) const
{
    if (viewBottom < 0)
        return records.size();

    auto y = 1;

    for (size_t i = 0; i < records.size(); ++i)
    {
        if (y >= viewBottom)
            return i;

        if (LibraryFilter::isListed (records[i].first, records[i].second, filterId))
            y += LibraryItem::rowHeight;
    }

    return records.size();
}

void LibraryContent::scheduleWaitingRows()
{
    // Started by the list's drawing; a list that is not drawn (its page hidden) gets its rows a
    // little later all the same.
    startTimer (100);
}

void LibraryContent::timerCallback()
{
    stopTimer();

    if (hasRowsToBuild() && ! isUpdatePending())
        triggerAsyncUpdate();
}

void LibraryContent::buildNextWaitingRow (const LibraryItem::ContentPreferences& preferences)
{
    const auto y = getListedRowsBottom();
    auto& waiting = rowsToBuild[nextRowToBuild++];
    auto* row = waiting.row.release();

    if (row == nullptr)
    {
        row = new LibraryItem();
        row->page = page;
        row->isBundle = waiting.isBundle;
    }

    row->product = waiting.record;
    row->shopMode = (filterId == shopFilterId);
    row->updateContent (preferences);

    // Laid out in its place before it shows (a kept row is hidden until now): see createRow.
    row->setBounds (0, waiting.listed ? y : row->getY(), getWidth(), row->itemHeight);

    if (row->getParentComponent() != this)
        addChildComponent (row);

    items.add (row);
    row->setVisible (waiting.listed);
}

void LibraryContent::buildWaitingRowsDownTo (int bottom)
{
    if (! hasRowsToBuild())
        return;

    auto y = getListedRowsBottom();

    if (y >= bottom)
        return;

    const auto preferences = LibraryItem::ContentPreferences::read();

    while (hasRowsToBuild() && y < bottom)
    {
        if (rowsToBuild[nextRowToBuild].listed)
            y += LibraryItem::rowHeight;

        buildNextWaitingRow (preferences);
    }

    forgetBuiltWaitingRows();
    resized();
}

int LibraryContent::getListedRowsBottom() const
{
    for (auto i = items.size(); --i >= 0;)
        if (items.getUnchecked (i)->isVisible())
            return items.getUnchecked (i)->getBottom();

    return 1;
}

void LibraryContent::forgetBuiltWaitingRows()
{
    if (hasRowsToBuild())
        return;

    rowsToBuild.clear();
    nextRowToBuild = 0;
    stopTimer();
}

void LibraryContent::buildWaitingRows()
{
    buildWaitingRowsDownTo (std::numeric_limits<int>::max());
}

void LibraryContent::prepareRows (const juce::var& catalog)
{
    preparedItems.clear();
    toPrepare.clear();
    nextToPrepare = 0;

    // In the order of a rebuild: bundles first, then the products.
    toPrepare = listRecords (catalog);

    if (buildsRowsBelowViewLater)
        toPrepare.resize (countRecordsBuiltAtOnce (toPrepare, getViewBottom()));

    if (isPreparingRows())
        triggerAsyncUpdate();
}

void LibraryContent::handleAsyncUpdate()
{
    // A few milliseconds at a time, so that the window keeps drawing and the store's answer is not
    // held up behind hundreds of rows.
    constexpr double sliceMs = 8.0;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto preferences = LibraryItem::ContentPreferences::read();

    while (isPreparingRows() && juce::Time::getMillisecondCounterHiRes() - start < sliceMs)
    {
        const auto& [record, isBundle] = toPrepare[nextToPrepare++];
        preparedItems.add (createRow (record, isBundle, preferences));
    }

    if (! isPreparingRows())
    {
        toPrepare.clear();
        nextToPrepare = 0;
    }

    while (hasRowsToBuild() && juce::Time::getMillisecondCounterHiRes() - start < sliceMs)
        buildNextWaitingRow (preferences);

    if (! rowsToBuild.empty())
    {
        forgetBuiltWaitingRows();
        resized();
    }

    if (isPreparingRows() || hasRowsToBuild())
        triggerAsyncUpdate();
}

void LibraryContent::updateRows()
{
    const auto preferences = LibraryItem::ContentPreferences::read();

    for (auto* item : items)
        item->updateContent (preferences);
}

LibraryItem* LibraryContent::createRow (const juce::var& product, bool isBundle,
                                        const LibraryItem::ContentPreferences& preferences)
{
    auto* item = new LibraryItem();
    item->page = page;
    item->product = product;
    item->isBundle = isBundle;
    item->updateContent (preferences);

    // Laid out while it is in no window: JUCE asks the X server whether the window is minimised
    // for every widget that changes its bounds in a window on screen, a round trip each.
    item->setSize (getWidth(), item->itemHeight);
    return item;
}

void LibraryContent::applyFilter (int newFilterId)
{
    // The rows still to be built were judged under the old filter.
    buildWaitingRows();
    filterId = newFilterId;
    filterBuiltRows();
    resized();
}

void LibraryContent::filterBuiltRows()
{
    auto anyListed = false;

    for (auto* item : items)
    {
        const auto listed = LibraryFilter::isListed (item->product, item->isBundle, filterId);
        item->setVisible (listed);
        anyListed = anyListed || listed;
    }

    for (auto i = nextRowToBuild; i < rowsToBuild.size(); ++i)
        anyListed = anyListed || rowsToBuild[i].listed;

    const auto shop = (filterId == shopFilterId);
    std::optional<LibraryItem::ContentPreferences> preferences;

    for (auto* item : items)
    {
        if (item->shopMode != shop)
        {
            if (! preferences.has_value())
                preferences = LibraryItem::ContentPreferences::read();

            item->shopMode = shop;
            item->updateContent (*preferences);
        }
    }

    emptyLabel.setVisible (! anyListed);

    if (const auto text = LibraryFilter::getEmptyListText (filterId); text.isNotEmpty())
        emptyLabel.setText (text, juce::dontSendNotification);
}

void LibraryContent::cleanUpCart()
{
    if (items.isEmpty() && ! hasRowsToBuild())
        return;

    auto& preferences = *PreferenceStore::getInstance();
    const auto stored = preferences.getPreference ("cart");
    const auto kept = CartRules::cleanUp (CartRules::splitCart (stored.trim()), getRows());
    preferences.setPreference ("cart", CartRules::joinCart (kept));

    // The rows were filled from the cart as it was stored (a rebuild fills them before it is
    // cleaned): a product bought since it went in still shows in the cart until its row is told.
    // The rows still to be built read the cart when they are.
    const auto shown = CartRules::splitCart (stored);
    std::optional<LibraryItem::ContentPreferences> rowPreferences;

    for (auto* item : items)
    {
        const auto id = item->product["productId"].toString();

        if (shown.contains (id) != kept.contains (id))
        {
            if (! rowPreferences.has_value())
                rowPreferences = LibraryItem::ContentPreferences::read();

            item->updateContent (*rowPreferences);
        }
    }
}

CartRules::Rows LibraryContent::getRows() const
{
    CartRules::Rows rows;
    rows.reserve ((size_t) items.size() + rowsToBuild.size() - nextRowToBuild);

    for (auto* item : items)
        rows.push_back ({ item->product, item->isBundle });

    for (auto i = nextRowToBuild; i < rowsToBuild.size(); ++i)
        rows.push_back ({ rowsToBuild[i].record, rowsToBuild[i].isBundle });

    return rows;
}

juce::Array<juce::var> LibraryContent::getRecords() const
{
    juce::Array<juce::var> records;

    for (auto& row : getRows())
        records.add (row.record);

    return records;
}
