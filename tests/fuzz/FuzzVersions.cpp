#include "fuzz/FuzzSupport.h"

#include "core/VersionTexts.h"

int fuzzVersions (const uint8_t* data, size_t size)
{
    // Three version texts, one a line.
    const auto [a, rest] = Fuzzing::splitAtFirstLine (Fuzzing::textOf (data, size));
    const auto [b, c] = Fuzzing::splitAtFirstLine (rest);

    // An order: never higher than itself, never both higher and lower, transitive; and the
    // higher of two is the one that compares higher.
    FUZZ_EXPECT (! compareVersionNumbers (a, a));
    FUZZ_EXPECT (! (compareVersionNumbers (a, b) && compareVersionNumbers (b, a)));

    if (compareVersionNumbers (a, b) && compareVersionNumbers (b, c))
        FUZZ_EXPECT (compareVersionNumbers (a, c));

    FUZZ_EXPECT (compareVersions (a, b) == (compareVersionNumbers (b, a) ? b : a));
    return 0;
}

QVX_FUZZ_ENTRY (fuzzVersions)
