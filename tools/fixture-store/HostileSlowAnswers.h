#pragma once

#include "FixtureStore.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace qvxfixture
{
/** The hostile store's kinds whose answers come too slowly ever to end (HostileStore.h lists them
    with the others). The first catalog or login answer of such a kind goes through, so that the
    program has a catalog and a stored login to go on with; every later one drips or trickles. */
namespace HostileStore
{
/** One byte every dripIntervalMs: a store that keeps a request open for ever. */
constexpr int dripIntervalMs = 10000;

/** trickleBytes every trickleIntervalMs, 900 bytes a second: just under the program's floor of
    1 KB a second (AsyncUrl::floorBytesPerSecond), never silent for a tenth of a second. */
constexpr int trickleBytes = 90;
constexpr int trickleIntervalMs = 100;

/** What a slow answer is padded to with blanks after its JSON (whose reader stops at the closing
    brace): some 20 minutes at the trickle's rate, months at the drip's. */
constexpr juce::int64 slowAnswerBytes = 1 << 20;

/** The update archive of "update-drip" and "update-stall", which neither sends whole; the latter
    stops after updateStallAfterBytes. */
constexpr juce::int64 updateArchiveBytes = 1 << 20;
constexpr juce::int64 updateStallAfterBytes = 64 * 1024;

/** "catalog-drip", "catalog-trickle", "login-drip", "login-trickle", "update-drip" and
    "update-stall". */
juce::StringArray getSlowAnswerKinds();

/** What one of getSlowAnswerKinds() does to the answers of a demo store, or nullptr for any other
    kind. */
std::function<void (const LoggedRequest&, Reply&)> makeSlowAnswerFilter (const juce::String& kind);
} // namespace HostileStore
} // namespace qvxfixture
