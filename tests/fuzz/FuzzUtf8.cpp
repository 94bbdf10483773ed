#include "fuzz/FuzzSupport.h"

#include "core/Utf8Text.h"

#include <cstring>

namespace
{
bool isScalarValue (juce::juce_wchar c)
{
    return c > 0 && c <= 0x10ffff && (c < 0xd800 || c > 0xdfff);
}
} // namespace

int fuzzUtf8 (const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);
    const auto text = decodeUtf8 (bytes, size);
    const auto* utf8 = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();

    // Valid UTF-8 of characters only (no surrogates, nothing beyond U+10FFFF), which JUCE can read.
    FUZZ_EXPECT (juce::CharPointer_UTF8::isValidString (utf8, (int) numBytes));

    bool allScalar = true, anyReplaced = false;

    for (auto c : text)
    {
        allScalar = allScalar && isScalarValue (c);
        anyReplaced = anyReplaced || c == utf8ReplacementCharacter;
    }

    FUZZ_EXPECT (allScalar);

    // Up to the first zero byte, valid text comes through as it is; and what comes out is valid
    // text, which decodes to itself.
    const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, size));
    const auto textBytes = zero != nullptr ? (size_t) (zero - bytes) : size;

    if (! anyReplaced)
        FUZZ_EXPECT (numBytes == textBytes && std::memcmp (utf8, bytes, numBytes) == 0);

    FUZZ_EXPECT (decodeUtf8 (utf8, numBytes) == text);
    return 0;
}

QVX_FUZZ_ENTRY (fuzzUtf8)
