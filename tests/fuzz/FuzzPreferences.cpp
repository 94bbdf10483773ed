#include "fuzz/FuzzSupport.h"

#include "settings/PreferenceStore.h"

int fuzzPreferences (const uint8_t* data, size_t size)
{
    // The input is the preferences file, read by a store of its own; whatever the file held before
    // is put back afterwards (the test suite's store shares the data folder).
    const auto file = PreferenceStore::getPreferencesFile();
    const Fuzzing::KeptFile kept (file);

    if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (data, size))
        std::abort();

    {
        PreferenceStore store;
        store.reloadPreferences();

        // An object, whatever the file held; the file is kept as it is when it was taken, and
        // replaced by an empty object when it was not.
        FUZZ_EXPECT (store.getAllPreferences().getDynamicObject() != nullptr);

        juce::MemoryBlock after;
        FUZZ_EXPECT (file.loadFileAsData (after));
        FUZZ_EXPECT (after == juce::MemoryBlock (data, size) || after.toString() == "{}");
    }

    return 0;
}

QVX_FUZZ_ENTRY (fuzzPreferences)
