#include "core/Utf8Text.h"

#include <cstring>
#include <string>

namespace
{
/** How many bytes, from data on, follow the form of one UTF-8 sequence: the lead byte, then
    continuation bytes up to the length the lead announces. The range of the second byte rules out
    overlong forms, surrogates and code points beyond U+10FFFF. The sequence is valid when the count
    equals its length; 0 for a byte that can start none. */
struct SequenceMatch
{
    size_t length = 0, matched = 0;
};

SequenceMatch matchSequence (const unsigned char* data, size_t available)
{
    const auto lead = data[0];

    if (lead < 0x80)
        return { 1, 1 };

    SequenceMatch match;
    unsigned char low = 0x80, high = 0xbf;

    if (lead >= 0xc2 && lead <= 0xdf)
        match.length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        match.length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        match.length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    }
    else
        return match;

    match.matched = 1;

    if (available < 2 || data[1] < low || data[1] > high)
        return match;

    for (match.matched = 2; match.matched < match.length && match.matched < available; ++match.matched)
        if (data[match.matched] < 0x80 || data[match.matched] > 0xbf)
            break;

    return match;
}
} // namespace

juce::String decodeUtf8 (const char* data, size_t numBytes)
{
    if (const auto* zero = data != nullptr ? static_cast<const char*> (std::memchr (data, 0, numBytes)) : nullptr)
        numBytes = (size_t) (zero - data);

    // JUCE's string looks at the first byte even of an empty range, which may lie beyond the data.
    if (data == nullptr || numBytes == 0)
        return {};

    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    std::string repaired;
    size_t validFrom = 0, at = 0;

    while (at < numBytes)
    {
        const auto match = matchSequence (bytes + at, numBytes - at);

        if (match.length > 0 && match.matched == match.length)
        {
            at += match.length;
            continue;
        }

        // One replacement for the longest start of a sequence (so "E2 82" cut short is one, not
        // two); the byte that broke it off is read again as the start of what follows.
        repaired.append (data + validFrom, at - validFrom);
        repaired.append ("\xef\xbf\xbd");
        at += juce::jmax ((size_t) 1, match.matched);
        validFrom = at;
    }

    // Valid text (nearly every answer) is not copied on the way.
    if (repaired.empty())
        return juce::String (juce::CharPointer_UTF8 (data), juce::CharPointer_UTF8 (data + numBytes));

    repaired.append (data + validFrom, numBytes - validFrom);
    return juce::String (juce::CharPointer_UTF8 (repaired.data()),
                         juce::CharPointer_UTF8 (repaired.data() + repaired.size()));
}

bool isUtf8Text (const char* data, size_t numBytes)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);

    for (size_t at = 0; at < numBytes;)
    {
        const auto match = matchSequence (bytes + at, numBytes - at);

        if (bytes[at] == 0 || match.length == 0 || match.matched != match.length)
            return false;

        at += match.length;
    }

    return true;
}
