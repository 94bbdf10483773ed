#include "fuzz/FuzzSupport.h"

#include "platform/SystemInfo.h"

int fuzzSystem (const uint8_t* data, size_t size)
{
    const auto text = Fuzzing::textOf (data, size);

    // The input as /etc/os-release: a name of one line, "" when it names none.
    const auto name = SystemInfo::parseOsReleaseName (text);
    FUZZ_EXPECT (! name.containsAnyOf ("\r\n"));

    // Each line as a locale name (a variable anybody may set): a language and a region without
    // the codeset or the modifier.
    for (auto& line : juce::StringArray::fromLines (text))
    {
        juce::String language, region;
        SystemInfo::parseLocaleName (line, language, region);
        FUZZ_EXPECT (! language.containsAnyOf ("._@") && ! region.containsAnyOf (".@"));
        FUZZ_EXPECT (line.startsWith (language));
    }

    return 0;
}

QVX_FUZZ_ENTRY (fuzzSystem)
