#pragma once

#include "FixtureStore.h"
#include "HostileContent.h"
#include "HostileCostlyImages.h"
#include "HostileImages.h"
#include "HostileSlowAnswers.h"
#include "HostileZips.h"

namespace qvxfixture
{
/** A store that misbehaves on purpose, for robustness runs of the program: the demo store over a
    generated catalog, with some of its answers replaced.

    Kinds:
    - "many": 5000 products, every answer well-formed.
    - "long-texts": 100 KB titles, descriptions, version texts and product codes.
    - "wrong-types": numbers, arrays, objects, booleans and null where texts, lists or records are
      expected, in the catalog, its records and the keep-alive; images that are no images.
    - "bad-utf8": bytes that are no UTF-8 (stray continuation bytes, overlong forms, cut sequences,
      surrogates) and escaped NULs inside the catalog's texts.
    - "endless": the catalog answer sends its start and then nothing more, for ever.
    - "flood": the catalog answer never ends: bytes at full speed under an announced length of a
      petabyte.
    - "huge": the catalog answer is 200 MB.
    - "endless-images", "huge-images": a good catalog whose images never end, or are 200 MB each.
    - "zip-bombs": every installer download is a zip bomb, in turn: an installer whose one entry
      claims 1000 bytes and inflates to 256 MB; a well-formed installer whose package's payload
      does that; an installer whose entries claim 11 GB together; a disk image whose bundle does
      that.
    - "file-over-folder": every installer download is a package that holds files where the plug-in
      folders have folders (the VST folder itself, a folder inside another vendor's bundle).
    - "huge-image-size": a good catalog whose images are small PNGs of 20000 x 20000 and of
      60000 x 60000 pixels (the larger with its rows cut short), gigabytes once decoded.
    - "huge-catalog": the catalog answer lists a million tiny products, 20 MB (under the program's
      limit for an answer).
    - "login-statuses": the first login goes through to the demo store; every later one is
      answered, in turn, with 502, 503, 404, 429, 403 (each with a page that is no JSON) and a
      captive portal's HTML page with status 200.
    - "long-changelog": the program's changelog and those of the first three products hold 20000
      entries each.
    - "update-bomb": the catalog names a newer client, whose update archive is a zip of 4 MB that
      holds a package of 4 GB (zeros).
    - "cross-origin-307": every login is answered 307 to another origin (this store under the host
      0.0.0.0, at a path under crossOriginPath), where the user name and password must never go.
    - "drip": the catalog answer and every installer download are 8 MB at full speed, then 800 KB
      at about 20 KB a second (HostileContent.h); installers keep their content.
    - "damaged-images": a good catalog whose product images are damaged, each by its path: a
      flipped bit in a checksum or in the compressed data, a cut, a lying length, or seeded
      mutations, of its PNG or of the same picture as a progressive JPEG (HostileImages.h).
    - "big-images": a good catalog whose product images are all 4096 x 4096 progressive JPEGs of
      a few megabytes, as stores serve full-size artwork.
    - "zip-directory": the catalog names a newer client; its update archive and every installer
      download (the demo's own products) are zips of 1 GB whose end record points their directory
      at offset 0, with filler after their entries (HostileZips.h).
    - "damaged-zips": the catalog names a newer client; its update archive and every installer
      download (the demo's own products) have 4 KB of their bytes inverted, their sizes right: the
      update's package, in turn an installer's package or the payload inside it, a disk image's
      file (HostileZips.h).
    - "nested-catalog": the catalog answers hold, in turn, in one product's "additionalInfo", 20
      million "{}" (57 MB), 20 million "[]", 9 million objects of one member nested 58 deep, and 30
      million numbers (under the program's limit for an answer and its nesting), then a catalog
      just under the program's limit of values, in the form that costs it the most memory for each
      (HostileContent.h).
    - "costly-images": a good catalog whose first rows' images (the demo's own products') cost a
      decoder seconds each, in turn: a 4096 x 4096 progressive JPEG of 2647 scans, 186 KB; PNGs of
      64 x 64 with 999 compressed texts of 8 MB each before their image data, "zTXt" and "iTXt",
      8 MB each; a PNG of 64 x 64 whose image data inflates to 8 GB after its rows (HostileImages.h).
    - "dribbling-images": a good catalog whose first rows' images answer a PNG's signature, then
      one byte every 10 s (never silent for the program's 30 s under its floor) of an announced
      kilobyte.
    - "catalog-drip", "catalog-trickle": the first catalog answer goes through; every later one
      sends its headers and then one byte every 10 s, or 900 bytes a second (just under the
      program's floor of 1 KB a second) of an answer padded to a megabyte (HostileSlowAnswers.h).
    - "login-drip", "login-trickle": the same for the login answers (the first one goes through).
    - "update-drip", "update-stall": the catalog names a newer client, whose update archive (a
      megabyte) comes one byte every 10 s, or stops after 64 KB.
    - "zip-names": the catalog names a newer client; its update archive and every installer
      download (the demo's own products) hold, in turn, an entry name that is no UTF-8 and the
      entries "..", ".", one that climbs past "/" to "~rrr...", "a\\...\\.\\b" and one 2,000 folders
      deep: the update itself, an installer or the package inside it, a disk image (HostileZips.h).
    - "lying-pngs": a good catalog whose first rows' images (the demo's own products') are, in
      turn, PNGs whose chunk lengths or header lie, PNGs cut in their header, and the costliest PNG
      the format allows at 4096 x 4096 (16-bit RGBA, interlaced, a gamma chunk; 30 MB), each of
      which cost a decoder seconds or gigabytes, or read past its end (HostileCostlyImages.h).
    - "folder-update": the catalog names a newer client, whose update archive holds 8,000 folders
      of a file and 128 chains of 500 folders beside its package (HostileZips.h).
    - "folder-installers": installer downloads (the demo's own products) hold, in turn, 3,000
      folders of a file and 128 chains of 500 folders beside their package, or chains of folders
      within the bounds in the bundle their package installs.
    - "wrapped-counts": the catalog names a newer client; its update archive and every installer
      download hold, in turn, 65,536 or 70,000 entries, their end record's count wrapped.
    - "left-overs": the demo store unchanged; the run (scripts/hostile-store) leaves an unpacking
      folder of 64,000 folders in the program's temporary folder and 300,000 files in its data
      folder, as a run that was killed and a large image cache would.
*/
namespace HostileStore
{
/** Every kind, in the order above. */
juce::StringArray getKinds();

/** The number of products the kind's catalog holds. */
int getNumProducts (const juce::String& kind);

/** What the kind does to the answers of a demo store, or nullptr for an unknown kind. The function
    is called with every request and the demo store's reply, and may change the reply; it is called
    on the store's threads. */
std::function<void (const LoggedRequest&, Reply&)> makeReplyFilter (const juce::String& kind);

/** zip with the size recorded for each entry whose name ends with nameEnd replaced by size (in the
    central directory, where readers look), whatever the entry's data holds: how a zip bomb lies. */
std::string claimEntrySize (std::string zip, const juce::String& nameEnd, juce::uint32 size);
/** The catalog answer of "long-texts", "wrong-types" and "bad-utf8" made from a well-formed catalog
    (as bytes: that of "bad-utf8" is not UTF-8), that of "huge-catalog" whatever the catalog; for
    the other kinds the catalog's own text. */
std::string makeCatalogBody (const juce::String& kind, const juce::var& catalog);
} // namespace HostileStore
} // namespace qvxfixture
