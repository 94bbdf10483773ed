/*
 * Builds reply filters for the store's slow-answer kinds. Each filter gets every request along
 * with the demo store's reply, and may rewrite that reply in place. The update kinds replace the
 * client-update reply with a generated archive that either drips or stalls. The catalog and login
 * kinds let their first successful answer through, then pad later ones and slow their delivery.
 */
#include "HostileSlowAnswers.h"

#include "HostileContent.h"

#include <atomic>
#include <memory>

namespace qvxfixture
{
namespace HostileStore
{
namespace
{
/** reply's body padded past slowAnswerBytes, one byte every dripIntervalMs. */
void drip (Reply& reply)
{
    // A body already longer than slowAnswerBytes is kept whole, not cut.
    reply.body.resize ((size_t) juce::jmax ((juce::int64) reply.body.size(), slowAnswerBytes), ' ');
    reply.dripIntervalMs = dripIntervalMs;
    reply.dripBytes = 1;
}

/** The same, trickleBytes every trickleIntervalMs. */
void trickle (Reply& reply)
{
    drip (reply);
    reply.dripIntervalMs = trickleIntervalMs;
    reply.dripBytes = trickleBytes;
}
} // namespace

juce::StringArray getSlowAnswerKinds()
{
    return { "catalog-drip", "catalog-trickle", "login-drip", "login-trickle", "update-drip", "update-stall" };
}

std::function<void (const LoggedRequest&, Reply&)> makeSlowAnswerFilter (const juce::String& kind)
{
    if (kind == "update-drip" || kind == "update-stall")
        return [kind] (const LoggedRequest& request, Reply& reply) {
            nameClientUpdate (request, reply);

            if (request.path != clientUpdatePath)
                return;

            // The body stays empty, and generatedBytes supplies the archive's length.
            reply = Reply::bytes ({}, "application/zip");
            reply.generatedBytes = updateArchiveBytes;

            if (kind == "update-drip")
                drip (reply);
            else
                reply.stallAfterBytes = updateStallAfterBytes;
        };

    if (! getSlowAnswerKinds().contains (kind))
        return nullptr;

    const auto path = kind.startsWith ("catalog") ? "/api/library.php" : "/api/login.php";
    const auto slow = kind.endsWith ("drip") ? drip : trickle;

    // The first answer goes through: the program then has a catalog (cached) or a stored login.
    return [path, slow, count = std::make_shared<std::atomic<int>> (0)] (const LoggedRequest& request, Reply& reply) {
        // The count is shared by every copy of the filter and is atomic, because the store calls
        // it on its threads. It only advances for a 200 answer on the path. The first such answer
        // sees 0 and passes; the second sees 1 and is slowed.
        if (request.path == path && reply.status == 200 && (*count)++ > 0)
            slow (reply);
    };
}
} // namespace HostileStore
} // namespace qvxfixture
