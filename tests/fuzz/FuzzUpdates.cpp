#include "fuzz/FuzzSupport.h"

#include "installations/ClientUpdate.h"

#include <cstdlib>

namespace
{
/** The downloaded update archive of the process's own, below its temporary folder. */
const juce::File& archive()
{
    static const auto file = Fuzzing::makeScratchFolder ("qvx-fuzz-updates").getChildFile ("QVX Stackard Mac.zip");
    return file;
}
} // namespace

int fuzzUpdates (const uint8_t* data, size_t size)
{
    // The input as a downloaded update archive, judged before it is offered: a package whose
    // entries all check out is one by its directory too, and each answer is the same when asked
    // again.
    if (! archive().replaceWithData (data, size))
        std::abort();

    const auto holds = holdsClientUpdatePackage (archive());
    const auto whole = isClientUpdatePackage (archive());

    FUZZ_EXPECT (holds || ! whole);
    FUZZ_EXPECT (holdsClientUpdatePackage (archive()) == holds);
    FUZZ_EXPECT (isClientUpdatePackage (archive()) == whole);
    return 0;
}

QVX_FUZZ_ENTRY (fuzzUpdates)
