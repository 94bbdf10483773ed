/*
 * Gives the fuzz targets their shared support. A broken promise goes to the handler the test suite
 * sets, or, with none set, is printed to stderr and aborts the process so that libFuzzer keeps the
 * input as a crash. The helpers turn input bytes into text, split off a first line, make scratch
 * folders that are removed at exit, and restore a file around a target. Under libFuzzer,
 * initialization points HOME at a fresh temporary folder and unsets the XDG variables and
 * QVX_STORE_URL before any input runs.
 */
#include "fuzz/FuzzSupport.h"

#include "core/Utf8Text.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace Fuzzing
{
namespace
{
BrokenPromiseHandler& currentHandler()
{
    // A function-local static exists from its first call, whatever the order of static
    // initialization; it stays empty until a handler is set.
    static BrokenPromiseHandler handler;
    return handler;
}
} // namespace

void setBrokenPromiseHandler (BrokenPromiseHandler handler)
{
    currentHandler() = std::move (handler);
}

void reportBrokenPromise (const char* condition, const char* file, int line)
{
    const auto promise =
        juce::String (file).fromLastOccurrenceOf ("/", false, false) + ":" + juce::String (line) + ": " + condition;

    if (auto& handler = currentHandler())
    {
        handler (promise);
        return;
    }

    std::fprintf (stderr, "==%d== broken promise: %s\n", (int) ::getpid(), promise.toRawUTF8());
    std::abort();
}

juce::String textOf (const uint8_t* data, size_t size)
{
    return decodeUtf8 (reinterpret_cast<const char*> (data), size);
}

std::pair<juce::String, juce::String> splitAtFirstLine (const juce::String& text)
{
    return { text.upToFirstOccurrenceOf ("\n", false, false), text.fromFirstOccurrenceOf ("\n", false, false) };
}

juce::File makeScratchFolder (const juce::String& name)
{
    // The list is static so that the exit handler can still reach it; call_once registers that
    // handler once, however many folders are made.
    static juce::Array<juce::File> folders;
    static std::once_flag removalAtExit;
    std::call_once (removalAtExit, [] {
        std::atexit ([] {
            for (auto& folder : folders)
                folder.deleteRecursively();
        });
    });

    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (name + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();

    // mkdtemp replaces the trailing XXXXXX inside pattern's own buffer, so pattern then holds the
    // path of the folder it created.
    if (::mkdtemp (pattern.data()) == nullptr)
        std::abort();

    folders.add (juce::File (pattern));
    return folders.getLast();
}

KeptFile::KeptFile (const juce::File& fileToKeep)
    : file (fileToKeep)
{
    // A file that cannot be read counts as absent, so the destructor deletes it.
    if (juce::MemoryBlock bytes; file.existsAsFile() && file.loadFileAsData (bytes))
        before = std::move (bytes);
}

KeptFile::~KeptFile()
{
    if (before.has_value())
        file.replaceWithData (before->getData(), before->getSize());
    else
        file.deleteFile();
}

bool liesInside (const juce::String& path, const juce::String& folder)
{
    // The components of the normal form, without the empty one a trailing "/" leaves.
    const auto componentsOf = [] (const juce::String& text) {
        std::vector<std::filesystem::path> components;

        for (auto& component : std::filesystem::path (text.toStdString()).lexically_normal())
            if (! component.empty())
                components.push_back (component);

        return components;
    };

    const auto pathComponents = componentsOf (path), folderComponents = componentsOf (folder);

    // Containment is strict, so equal paths give false. For example, "/a/b/../c" normalizes to the
    // components "/", "a", "c" and the folder "/a" to "/", "a"; the path has more components and
    // begins with the folder's, so the result is true.
    return pathComponents.size() > folderComponents.size()
        && std::equal (folderComponents.begin(), folderComponents.end(), pathComponents.begin());
}
} // namespace Fuzzing

#if QVX_LIBFUZZER
namespace
{
char privateHome[] = "/tmp/qvx-fuzz-home-XXXXXX";

void removePrivateHome()
{
    juce::File (privateHome).deleteRecursively();
}
} // namespace

/** Each fuzz program gets a home folder of its own, as each test process does: the targets that
    read the program's files find them in its data folder, never in the user's. */
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The array is writable because mkdtemp edits it in place, and removePrivateHome later deletes
    // that same path.
    if (::mkdtemp (privateHome) == nullptr)
        std::abort();

    ::setenv ("HOME", privateHome, 1);

    for (auto* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QVX_STORE_URL" })
        ::unsetenv (variable);

    std::atexit (removePrivateHome);
    return 0;
}
#endif
