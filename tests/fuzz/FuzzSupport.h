#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

// The fuzz targets. Each reads one input of outside bytes through one reader of the program and
// checks what that reader promises, so that a broken promise is a finding as a crash is. Each is one
// plain function in a file of its own, built twice: into a libFuzzer program (scripts/fuzz builds
// fuzz-<name> from Fuzz<Name>.cpp with clang, under ASan and UBSan) and into the test suite, which
// replays the inputs kept under tests/fuzz/ through the same function (FuzzReplayTest.cpp).

int fuzzCatalog (const uint8_t* data, size_t size);     // a catalog answer, a cached catalog's text
int fuzzImages (const uint8_t* data, size_t size);      // a product image: its declared size, its decode
int fuzzJson (const uint8_t* data, size_t size);        // JSON text from outside
int fuzzLogin (const uint8_t* data, size_t size);       // the stored login's text
int fuzzPaths (const uint8_t* data, size_t size);       // names and paths checked before they are used
int fuzzPreferences (const uint8_t* data, size_t size); // the preferences file, read from the data folder
int fuzzUtf8 (const uint8_t* data, size_t size);        // bytes meant to be UTF-8
int fuzzVersions (const uint8_t* data, size_t size);    // version texts compared
int fuzzZip (const uint8_t* data, size_t size);         // an archive read and extracted
int fuzzBundles (const uint8_t* data, size_t size);     // a plug-in bundle's information file
int fuzzLanguage (const uint8_t* data, size_t size);    // the language file, read from the data folder
int fuzzScripts (const uint8_t* data, size_t size);   // scripts built from titles, the mount tool's output, AppleScript
int fuzzSession (const uint8_t* data, size_t size);   // the login answer, the catalog's sale and state values
int fuzzSystem (const uint8_t* data, size_t size);    // the system's os-release file, locale names
int fuzzTransfers (const uint8_t* data, size_t size); // an answer's head lines, Location, Content-Disposition
int fuzzUpdates (const uint8_t* data, size_t size);   // the program's update archive, checked before it is offered

namespace Fuzzing
{
/** Hears each promise a target finds broken, as "<file>:<line>: <the condition>". Without one
    the process ends (abort), so that libFuzzer keeps the input as a crash. */
using BrokenPromiseHandler = std::function<void (const juce::String& promise)>;

void setBrokenPromiseHandler (BrokenPromiseHandler handler);

void reportBrokenPromise (const char* condition, const char* file, int line);

/** The input as text, made as the program makes text from the bytes of an answer (decodeUtf8). */
juce::String textOf (const uint8_t* data, size_t size);

/** The text before its first line break and the text after it ("" when there is none). */
std::pair<juce::String, juce::String> splitAtFirstLine (const juce::String& text);

/** A new folder of the process's own below its temporary folder (named name + "-" and six
    characters), removed with everything in it when the process ends. */
juce::File makeScratchFolder (const juce::String& name);

/** Puts back what the file held when the object was made, as the object goes (or removes the file
    when there was none): the targets that write the program's own files share its data folder
    with the test suite that replays them. */
class KeptFile
{
public:
    explicit KeptFile (const juce::File& fileToKeep);
    ~KeptFile();

private:
    juce::File file;
    std::optional<juce::MemoryBlock> before;

    JUCE_DECLARE_NON_COPYABLE (KeptFile)
};

/** True when the absolute path lies strictly inside the absolute folder once "." and ".." are
    taken as the file system takes them (std::filesystem's lexical normal form, which shares no code
    with the program's own check). */
bool liesInside (const juce::String& path, const juce::String& folder);
} // namespace Fuzzing

/** A promise of the code under test: when condition is false the input is a finding. */
#define FUZZ_EXPECT(condition) ((condition) ? (void) 0 : Fuzzing::reportBrokenPromise (#condition, __FILE__, __LINE__))

/** libFuzzer's entry, calling function, in the fuzz programs only. */
#if QVX_LIBFUZZER
#define QVX_FUZZ_ENTRY(function)                                                                                       \
    extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)                                           \
    {                                                                                                                  \
        return function (data, size);                                                                                  \
    }
#else
#define QVX_FUZZ_ENTRY(function)
#endif
