#pragma once

#include <juce_core/juce_core.h>

/** The library's view filters: which rows each one lists, the message when it lists none, and the
    filter a stored "viewFilter" text selects. Pure rules on catalog records, no component; a key
    is true or false as a row reads it (isRecordTrue, isRecordFalse). */
namespace LibraryFilter
{
enum : int
{
    allPlugins = 1,
    myPluginsAll = 2,
    myPluginsInstalled = 3,
    myPluginsNotInstalled = 4,
    shop = 5
};

/** The filter box's items, in order; each item's id is its position plus one. */
const juce::StringArray& getFilterNames();

/** Whether filter filterId lists the row of record (a bundle row when isBundle). An id that names no
    filter lists nothing. */
bool isListed (const juce::var& record, bool isBundle, int filterId);

/** The message to show when filter filterId lists no row, or "" where the message shown before
    stays. */
juce::String getEmptyListText (int filterId);

/** The filter id that a stored "viewFilter" text selects: 1 for an empty text, otherwise the text's
    leading decimal integer (white space and one sign may come first), 0 when it has none. */
int parseViewFilter (const juce::String& text);
} // namespace LibraryFilter
