#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>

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
