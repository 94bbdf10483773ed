#pragma once

#include "support/TestSupport.h"

#include <memory>

namespace qvxtest
{
/** Runs the message loop until every message posted before this call has been delivered (JUCE
    delivers in the order of posting). This is the positive sign that a result which would have
    been posted earlier, and was dropped instead, would have arrived by now. */
inline bool pumpUntilEarlierMessagesDelivered (int timeoutMs = 5000)
{
    auto reached = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    return pumpUntil ([reached] { return *reached; }, timeoutMs);
}
} // namespace qvxtest
