#include "records/RecordKeys.h"

namespace RecordKeys
{
const juce::Identifier& title()
{
    // Made on first use, on whichever thread comes first (a function-local static is made once).
    static const juce::Identifier key ("title");
    return key;
}
} // namespace RecordKeys
