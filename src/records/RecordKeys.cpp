#include "records/RecordKeys.h"

namespace RecordKeys
{
const juce::Identifier& title()
{
    // Made on first use, on whichever thread comes first (a function-local static is made once).
    static const juce::Identifier key ("title");
    return key;
}

const juce::Identifier& hasAnyInstallation()
{
    static const juce::Identifier key ("hasAnyInstallation");
    return key;
}

const juce::Identifier& hasLicense()
{
    static const juce::Identifier key ("hasLicense");
    return key;
}

const juce::Identifier& isFreeware()
{
    static const juce::Identifier key ("isFreeware");
    return key;
}
} // namespace RecordKeys
