#pragma once

#include "core/JsonText.h"

#include <juce_core/juce_core.h>

#include <functional>

// The catalog (LibraryData): the store's answer to the catalog request, one JSON object with the
// products under "software" and the bundles under "bundles". The program starts from the catalog
// built into it, replaced by the copy cached in "library.conf" when that file holds one.

/** The largest "library.conf" the program writes. The indented text grows with the nesting: every
    line is indented by its depth, so a small answer made of nested arrays becomes a cache a
    thousand times its size, which every later start would read and parse. A real catalog's cache
    stays far below this. */
constexpr size_t maxLibraryCacheBytes = (size_t) 128 << 20;

/** The most entries a catalog may list, products and bundles together. A maker's catalog lists
    tens (the built-in one thirteen); this leaves room for a store hundreds of times that size and
    refuses what can only be a broken or hostile answer: every entry becomes a record and a library
    row, and a few megabytes of text can list a million tiny entries, more rows than memory holds. */
constexpr int maxCatalogEntries = 25000;

/** The number of entries in the lists directly inside the top-level value of JSON text (a list
    that is empty counts one), read from the text's brackets, commas and quotes without parsing it:
    a text of a million entries is refused before a million records are made of it. For text that
    parses it is never less than the number of entries of "software" and "bundles". */
int countCatalogEntries (const juce::String& text);

/** True when value is a JSON object (not an array, a text, a number or void). */
bool isJsonObject (const juce::var& value);

/** The catalog compiled into the program, parsed afresh (a void var if it ever failed to parse). */
juce::var parseBuiltInCatalog();

/** The catalog to start with: the built-in one, replaced by the cached catalog when the cache file
    is a regular file of at most maxLibraryCacheBytes (a longer one is not read) that can be read
    and parseCatalogText takes its text (an empty, blank or non-object file, or one of too many
    entries or values, is not a catalog). The result shares no object with anything else. */
juce::var loadCatalog();

/** Starts load (loadCatalog, unless a test holds the loading with one of its own) on a thread of
    its own, so that the catalog is parsed while the window is being built; takeStartCatalog
    collects it. Called once at start, before anything writes the cache. */
void startLoadingStartCatalog (std::function<juce::var()> load = loadCatalog);

/** While the loading startLoadingStartCatalog started is still under way: keeps onLoaded, which
    the loader's thread calls once it has loaded the catalog (takeStartCatalog then hands it out
    without waiting), and answers true. False, keeping nothing, when no loading was started, its
    catalog is loaded already or was taken. */
bool whenStartCatalogLoaded (std::function<void()> onLoaded);

/** The catalog startLoadingStartCatalog loaded (waiting for it when it is not ready yet), handed
    out once; loadCatalog() itself when no loading was started or its result was taken already. */
juce::var takeStartCatalog();

/** Parses text as a catalog: the JSON object it holds (a fresh deep copy without the keys only our
    scan may write, removeInstallationKeys), or a void var when the text is not a JSON object or
    lists more than maxCatalogEntries entries or holds more than maxJsonValues values. */
juce::var parseCatalogText (const juce::String& text);

/** The text "library.conf" holds for a catalog: the catalog without "apiVersion", "apiStatus",
    "minClientVersion", "latestClientVersion" and the keys only our scan may write, with
    "sessionEnd" "" and "authenticated" 0, as indented JSON with CR LF line ends; the catalog itself
    is left as it is. Empty when the catalog is no object or the text would be longer than maxBytes
    (it is then never built whole). */
juce::String makeLibraryCacheText (const juce::var& catalog, size_t maxBytes = maxLibraryCacheBytes);

/** Writes the cache file (getLibraryCacheFile) through a temporary file and a rename, creating its
    folder when needed. False, with the previous file untouched, when the catalog is no object, its
    text is longer than maxBytes or the file cannot be written. */
bool writeLibraryCache (const juce::var& catalog, size_t maxBytes = maxLibraryCacheBytes);
