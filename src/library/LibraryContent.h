#pragma once

#include "library/CartRules.h"
#include "library/LibraryFilter.h"
#include "library/LibraryItem.h"

#include <vector>

/** The list of library rows inside the library page's viewport: one row per catalog record, the rows
    the selected view filter lists stacked from the top, and a message when it lists none. The
    library page rebuilds the rows from every scanned catalog (LibraryPage::showCatalog). */
class LibraryContent : public juce::Component,
                       public juce::Button::Listener,
                       private juce::AsyncUpdater,
                       private juce::Timer
{
public:
    LibraryContent();
    ~LibraryContent() override = default;

    void paint (juce::Graphics& g) override;

    /** Stacks the visible rows from y = 1, each as wide as the content; the empty-list message sits
        in the middle. */
    void resized() override;

    void buttonClicked (juce::Button* button) override;

    /** The viewport scrolled or its view grew: the rows it reaches are built if they still wait. */
    void moved() override;
    void parentSizeChanged() override;

    /** Makes the rows one per bundle of catalog, then one per product, each sharing its record
        with the catalog, and applies the current filter once they are all there.

        A row whose product the catalog lists again (the same kind and title, and the same price and
        image address, which a row keeps from its first record) is refreshed from its new record
        rather than built anew, so a rescan keeps the rows the user looks at; the others are built,
        and rows of products no longer listed are deleted. A row that is downloading, installing or
        uninstalling is never deleted: it takes the place of its product (by kind and title alone),
        or, when the catalog no longer lists the product, stays hidden until a rebuild after its
        work has ended. */
    void rebuildRows (const juce::var& catalog);

    /** With this on (the program's list), a rebuild builds at once only the rows from the top of
        the list to the bottom of the viewport's view, and below it the rows it refreshes (rows it
        takes again from the last rebuild) down to the first that needs a new row; the rows from
        there on are built (or refreshed) afterwards, a few milliseconds at a time across turns of
        the message loop that start once the list has been drawn, so the rows in view show
        without waiting for hundreds of others. Until they are built they count in the list's
        height, its rows (getRows, the cart) and its empty-list message; a scroll or a
        larger view that reaches them, and anything that filters or adds rows, builds them at
        once. Off (the default), every rebuild builds all rows at once. */
    void setBuildsRowsBelowViewLater (bool shouldBuildLater) noexcept { buildsRowsBelowViewLater = shouldBuildLater; }

    /** True while rows below the view wait to be built. */
    bool hasRowsToBuild() const noexcept { return nextRowToBuild < rowsToBuild.size(); }

    /** Builds every row that still waits, at once. */
    void buildWaitingRows();

    /** Builds the rows of catalog ahead of its scan, a few at a time across turns of the message
        loop, and keeps them aside: they are not in the list, which shows nothing new, until the
        next rebuildRows takes them as it takes the list's own rows. The program prepares the rows
        of the catalog it starts from while the store answers and the scan runs, so the scanned
        catalog only refreshes them. Preparing again starts over; a rebuild ends the preparation.
        While rows below the view are built later, only the rows a rebuild would build at once
        are prepared. */
    void prepareRows (const juce::var& catalog);

    /** True while rows are being prepared. */
    bool isPreparingRows() const noexcept { return nextToPrepare < toPrepare.size(); }

    /** The rows prepared so far and not yet taken by a rebuild. */
    const juce::OwnedArray<LibraryItem>& getPreparedRows() const noexcept { return preparedItems; }

    /** Refreshes every row from its record (after something they show changed, such as the
        online mode or the cart). */
    void updateRows();

    /** The filter that lists the shop: every row in its shop mode. */
    static constexpr int shopFilterId = LibraryFilter::shop;

    /** Applies view filter newFilterId (1 to 5; any other lists nothing): which rows are shown, the
        shop mode of each (a row whose mode changed refreshes itself), the empty-list message, and
        the rows' places. */
    void applyFilter (int newFilterId);

    /** Rewrites the preference "cart" without repeats and without products that cannot be bought,
        and refreshes the rows whose product it took out of the cart (or, trimmed, into it). Only
        against rows: while there are none (before the first scan has filled the list) nothing can
        be judged and the cart stays as stored. */
    void cleanUpCart();

    /** The rows' records and kinds, in row order (the rows still to be built included). */
    CartRules::Rows getRows() const;

    /** The rows' records alone, in the same order. */
    juce::Array<juce::var> getRecords() const;

    /** The height of the visible rows together (those still to be built included), plus the one
        pixel above the first. */
    int getListHeight() const;

    LibraryPage* page = nullptr;
    juce::Label emptyLabel;
    juce::var libraryData;
    int filterId = LibraryFilter::allPlugins;
    juce::OwnedArray<LibraryItem> items;

private:
    class RowPool;

    /** A row for product (which the row shares with the catalog, no copy), refreshed from it, in
        no list: the factory of the rows a rebuild or a preparation builds. */
    LibraryItem* createRow (const juce::var& product, bool isBundle,
                            const LibraryItem::ContentPreferences& preferences);

    /** Prepares or builds waiting rows for a few milliseconds, then leaves the rest to the next
        turn. */
    void handleAsyncUpdate() override;

    /** A record whose row is built after the rows in view, with the row of the last rebuild that
        shows it (hidden until then), if there was one. */
    struct RowToBuild
    {
        juce::var record;
        bool isBundle = false;
        bool listed = false;
        std::unique_ptr<LibraryItem> row;
    };

    /** The bottom of the viewport's view in this component, or -1 when the rows are not in a
        viewport with a view (then every row is built at once). */
    int getViewBottom() const;

    /** How many of records (in the list's order) a rebuild builds at once under the current
        filter: those that reach down to viewBottom. */
    size_t countRecordsBuiltAtOnce (const std::vector<std::pair<juce::var, bool>>& records, int viewBottom) const;

    /** Builds waiting rows, in order, until the built rows reach down to bottom or every row is
        built; then lays the rows out again. */
    void buildWaitingRowsDownTo (int bottom);

    /** Where the next listed row goes: the bottom of the last listed row laid out (1 when there
        is none). */
    int getListedRowsBottom() const;

    /** Once every waiting row is built: forgets them and stops the timer. */
    void forgetBuiltWaitingRows();

    /** Builds the next waiting row and appends it to the list, in its place. */
    void buildNextWaitingRow (const LibraryItem::ContentPreferences& preferences);

    /** Which rows are listed under filterId (the shop mode of each) and the empty list's message,
        for the built rows; the rows still to be built were judged when they were put aside. */
    void filterBuiltRows();

    /** Builds waiting rows for a few milliseconds on the next turn of the message loop (after
        the list has been drawn, or after a short while if it is not drawn). */
    void scheduleWaitingRows();

    /** The short while: starts the building of waiting rows in a list that is not drawn (a
        one-shot timer, stopped once nothing waits). */
    void timerCallback() override;

    bool buildsRowsBelowViewLater = false;
    std::vector<RowToBuild> rowsToBuild;
    size_t nextRowToBuild = 0;

    /** The records whose rows are prepared, with their kind, and the next to prepare. */
    std::vector<std::pair<juce::var, bool>> toPrepare;
    size_t nextToPrepare = 0;
    juce::OwnedArray<LibraryItem> preparedItems;

    /** Working rows whose product the catalog no longer lists, hidden until the next rebuild after
        their work has ended. */
    juce::OwnedArray<LibraryItem> retiredItems;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryContent)
};
