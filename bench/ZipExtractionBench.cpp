// The costliest archives within the extraction's bounds, and what a directory at ZipReader's bound
// costs to read.
//
// Extraction: for each shape, in turns in one run (five rounds, means), extractZipArchive into a
// new folder and removeTree of it, against a baseline that makes the same tree with bare calls by path (mkdir, and
// open, write and close for each file, no checks, no reading of an archive, one sync) and removes it
// with `rm -rf`. The shapes at the bounds: maxArchiveItems folders, files of a byte, and folders of
// a file each; chains of 511 folders up to maxArchiveItems; the longest walk (entries each through
// the same 510 folders, up to maxArchivePathFolders). Past them, refused before anything is
// written: the package beside 3,000 folders of a file and beside 128 chains of 500 folders (the
// issue's installer and update shapes), and 70,000 entries whose count wrapped.
//
// Update: unpackClientUpdate of the update shapes (a 1 MB package beside 3,000 or 8,000
// folders of a file, or beside 128 chains of 500 folders): only the package is taken out.
//
// Installer: a stand-in package whose bundle holds 4 chains of 400 folders, installed by the stand-in
// package installer (qvx-installer: unpacked on the install root's disk, then moved into place)
// and uninstalled with `rm -rf` as the uninstaller's script does, against making and removing the
// same tree by path.
//
// Directory: constructing a ZipReader (the directory read, libzip's zip_fdopen and the checks of
// every name) of 20,000 entries with 150-byte names (3.7 MB) and of 4 MB of the shortest names.
//
// Targets: each extraction and each removal at most about 2000 ms (Release, this machine); a
// directory at the bound read in a fraction of a second.

#include "HostileZips.h"
#include "core/FolderTree.h"
#include "installations/ClientUpdate.h"
#include "installations/ZipExtraction.h"
#include "installations/ZipReader.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using RawEntry = qvxfixture::HostileStore::RawEntry;

juce::File scratch;

struct Shape
{
    const char* name;
    std::vector<RawEntry> entries;
};

std::string number (int i)
{
    return std::to_string (i);
}

std::vector<RawEntry> packageBeside (std::vector<RawEntry> entries)
{
    entries.insert (entries.begin(), { "QVX Stackard.pkg", std::string (4096, 'p') });
    return entries;
}

std::vector<Shape> makeShapes()
{
    std::vector<Shape> shapes;
    const auto items = maxArchiveItems;
    std::vector<RawEntry> folders, files, foldersOfAFile, chains, walk, besideFolders, besideChains, wrapped;

    for (int i = 0; i < items; ++i)
    {
        folders.push_back ({ "d" + number (i) + "/", {} });
        files.push_back ({ "f" + number (i), "x" });
    }

    for (int i = 0; i < items / 2; ++i)
        foldersOfAFile.push_back ({ "d" + number (i) + "/f", "x" });

    // Chains of 511 folders, the deepest a name of 1,024 bytes reaches.
    std::string chain;

    for (int i = 0; i < 510; ++i)
        chain += "a/";

    for (int i = 0; i < items / 511; ++i)
        chains.push_back ({ number (i % 10) + "/" + chain, {} });

    // The longest walk: each entry through the same 510 folders again.
    for (int i = 0; i < maxArchivePathFolders / 510; ++i)
        walk.push_back ({ "a/" + chain.substr (0, 1018) + "f" + number (i), "x" });

    for (int i = 0; i < 3000; ++i)
        besideFolders.push_back ({ "folder" + number (i) + "/file", "x" });

    for (int i = 0; i < 128; ++i)
        besideChains.push_back ({ "chain" + number (i) + "/" + chain.substr (0, 998), {} });

    for (int i = 0; i < 70000; ++i)
        wrapped.push_back ({ "f" + number (i), {} });

    shapes.push_back ({ "2,048 folders", folders });
    shapes.push_back ({ "2,048 files of a byte", files });
    shapes.push_back ({ "1,024 folders of a file", foldersOfAFile });
    shapes.push_back ({ "4 chains of 511 folders", chains });
    shapes.push_back ({ "128 files 510 folders deep", walk });
    shapes.push_back ({ "package and 3,000 folders of a file (refused)", packageBeside (besideFolders) });
    shapes.push_back ({ "package and 128 chains of 500 folders (refused)", packageBeside (besideChains) });
    shapes.push_back ({ "70,000 entries, count wrapped (refused)", wrapped });
    return shapes;
}

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

/** The baseline: the entries' tree made by path with bare calls. */
void makeByPath (const juce::File& target, const std::vector<RawEntry>& entries)
{
    const auto root = target.getFullPathName().toStdString() + "/";
    ::mkdir (root.c_str(), 0755);

    for (auto& entry : entries)
    {
        // Each folder of the path, as an extraction must make sure of it.
        for (auto slash = entry.name.find ('/'); slash != std::string::npos; slash = entry.name.find ('/', slash + 1))
            ::mkdir ((root + entry.name.substr (0, slash)).c_str(), 0755);

        if (entry.name.back() == '/')
            continue;

        const auto fd = ::open ((root + entry.name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (fd >= 0)
        {
            [[maybe_unused]] const auto written = ::write (fd, entry.bytes.data(), entry.bytes.size());
            ::close (fd);
        }
    }

    ::sync();
}

void removeByRm (const juce::File& target)
{
    const auto command = "rm -rf '" + target.getFullPathName().toStdString() + "'";
    [[maybe_unused]] const auto status = std::system (command.c_str());
}

void extractAndRemove (benchmark::State& state, const Shape& shape)
{
    const auto archive = scratch.getChildFile ("archive.zip");
    const auto bytes = qvxfixture::HostileStore::writeZipOfRawNames (shape.entries);
    archive.replaceWithData (bytes.data(), bytes.size());
    double extractMs = 0, removeMs = 0, baselineMakeMs = 0, baselineRemoveMs = 0;
    bool extracted = false;

    for (auto _ : state)
    {
        const auto target = scratch.getChildFile ("target");
        int numEntries = 0;
        auto start = std::chrono::steady_clock::now();
        extracted = extractZipArchive (archive, target, numEntries).wasOk();
        extractMs += millisecondsSince (start);
        start = std::chrono::steady_clock::now();
        removeTree (target);
        removeMs += millisecondsSince (start);

        // A refused archive makes nothing: there is nothing to compare.
        if (! extracted)
            continue;

        const auto baseline = scratch.getChildFile ("baseline");
        start = std::chrono::steady_clock::now();
        makeByPath (baseline, shape.entries);
        baselineMakeMs += millisecondsSince (start);
        start = std::chrono::steady_clock::now();
        removeByRm (baseline);
        baselineRemoveMs += millisecondsSince (start);
    }

    const auto n = (double) state.iterations();
    state.counters["extract_ms"] = extractMs / n;
    state.counters["remove_ms"] = removeMs / n;

    if (extracted)
    {
        state.counters["base_make_ms"] = baselineMakeMs / n;
        state.counters["base_rm_ms"] = baselineRemoveMs / n;
        state.counters["extract_x"] = extractMs / baselineMakeMs;
        state.counters["remove_x"] = removeMs / baselineRemoveMs;
    }

    state.SetLabel (extracted ? "extracted" : "refused");
}

/** A stand-in package whose bundle holds 4 chains of 400 folders (1,600, within the bounds),
    installed by the stand-in package installer and uninstalled with `rm -rf` as the uninstaller's
    script does; the baseline makes and removes the same tree by path. */
void installAndUninstall (benchmark::State& state)
{
    const std::string bundle = "Library/Audio/Plug-Ins/VST3/Bench.vst3/";
    std::vector<RawEntry> payload { { "Payload/" + bundle + "Contents/Info.plist", "<plist/>" } };
    std::string chain;

    for (int i = 0; i < 399; ++i)
        chain += "a/";

    for (int i = 0; i < 4; ++i)
        payload.push_back ({ "Payload/" + bundle + "Contents/Resources/chain" + number (i) + "/" + chain, {} });

    const auto package = scratch.getChildFile ("Bench.pkg");
    const auto bytes = qvxfixture::HostileStore::writeZipOfRawNames (payload);
    package.replaceWithData (bytes.data(), bytes.size());
    const auto root = scratch.getChildFile ("root");
    const auto installer = juce::File (QVX_BINARY_DIR "/tools/standins/qvx-installer").getFullPathName().toStdString();
    double installMs = 0, uninstallMs = 0, baselineMakeMs = 0, baselineRemoveMs = 0;

    for (auto _ : state)
    {
        root.createDirectory();
        auto start = std::chrono::steady_clock::now();
        const auto command = "'" + installer + "' --install-root '" + root.getFullPathName().toStdString() + "' -pkg '"
            + package.getFullPathName().toStdString() + "' -target / >/dev/null";
        [[maybe_unused]] const auto installed = std::system (command.c_str());
        installMs += millisecondsSince (start);
        start = std::chrono::steady_clock::now();
        removeByRm (root.getChildFile (bundle));
        uninstallMs += millisecondsSince (start);

        const auto baseline = scratch.getChildFile ("baseline");
        start = std::chrono::steady_clock::now();
        makeByPath (baseline, payload);
        baselineMakeMs += millisecondsSince (start);
        start = std::chrono::steady_clock::now();
        removeByRm (baseline);
        baselineRemoveMs += millisecondsSince (start);
        removeTree (root);
    }

    const auto n = (double) state.iterations();
    state.counters["install_ms"] = installMs / n;
    state.counters["uninstall_ms"] = uninstallMs / n;
    state.counters["base_make_ms"] = baselineMakeMs / n;
    state.counters["base_rm_ms"] = baselineRemoveMs / n;
    state.counters["install_x"] = installMs / baselineMakeMs;
    state.counters["uninstall_x"] = uninstallMs / baselineRemoveMs;
}

/** The program's update shapes of the issue (the package beside 3,000 or 8,000 folders of a file,
    and beside 128 chains of 500 folders), of which unpackClientUpdate takes out the package alone,
    on a thread of its own; the package of 1 MB. */
void unpackUpdate (benchmark::State& state, int numFoldersOfAFile, int numChains)
{
    std::vector<RawEntry> entries { { "QVX Stackard.pkg", std::string (1 << 20, 'p') } };
    std::string chain;

    for (int i = 0; i < 499; ++i)
        chain += "a/";

    for (int i = 0; i < numFoldersOfAFile; ++i)
        entries.push_back ({ "folder" + number (i) + "/file", "x" });

    for (int i = 0; i < numChains; ++i)
        entries.push_back ({ "chain" + number (i) + "/" + chain, {} });

    const auto archive = scratch.getChildFile ("update.zip");
    const auto bytes = qvxfixture::HostileStore::writeZipOfRawNames (entries);
    archive.replaceWithData (bytes.data(), bytes.size());
    bool unpacked = false;

    for (auto _ : state)
        unpacked = unpackClientUpdate (archive).package.existsAsFile();

    state.SetLabel (unpacked ? "package taken out" : "failed");
}

void readDirectory (benchmark::State& state, int numEntries, int nameBytes)
{
    std::vector<RawEntry> entries;

    for (int i = 0; i < numEntries; ++i)
    {
        auto name = "e" + number (i) + "-";
        name.resize ((size_t) nameBytes, 'n');
        entries.push_back ({ name, {} });
    }

    const auto archive = scratch.getChildFile ("directory.zip");
    const auto bytes = qvxfixture::HostileStore::writeZipOfRawNames (entries);
    archive.replaceWithData (bytes.data(), bytes.size());
    bool read = false;

    for (auto _ : state)
    {
        const ZipReader zip (archive);
        read = zip.getStatus().wasOk();
    }

    state.SetLabel (juce::String (bytes.size() >> 10).toStdString() + " KB, " + (read ? "read" : "refused"));
}

void registerBenchmarks()
{
    static const auto shapes = makeShapes();

    for (auto& shape : shapes)
        benchmark::RegisterBenchmark ((std::string ("Extraction/") + shape.name).c_str(),
                                      [&shape] (benchmark::State& state) { extractAndRemove (state, shape); })
            ->Iterations (5)
            ->Unit (benchmark::kMillisecond);

    for (auto [name, folders, chains] : { std::tuple ("Update/package and 3,000 folders of a file", 3000, 0),
                                          std::tuple ("Update/package and 8,000 folders of a file", 8000, 0),
                                          std::tuple ("Update/package and 128 chains of 500 folders", 0, 128) })
        benchmark::RegisterBenchmark (name,
                                      [folders = folders, chains = chains] (benchmark::State& state) {
                                          unpackUpdate (state, folders, chains);
                                      })
            ->Iterations (5)
            ->Unit (benchmark::kMillisecond);

    benchmark::RegisterBenchmark ("Installer/a bundle of 1,600 folders installed and uninstalled", installAndUninstall)
        ->Iterations (3)
        ->Unit (benchmark::kMillisecond);

    benchmark::RegisterBenchmark ("Directory/20,000 entries of 150-byte names",
                                  [] (benchmark::State& state) { readDirectory (state, 20000, 150); })
        ->Iterations (5)
        ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("Directory/4 MB of 65,534 entries of 16-byte names",
                                  [] (benchmark::State& state) { readDirectory (state, 65534, 16); })
        ->Iterations (5)
        ->Unit (benchmark::kMillisecond);
}
} // namespace

int main (int argc, char** argv)
{
    std::string folder = "/tmp/qvx-zip-bench-XXXXXX";

    if (::mkdtemp (folder.data()) == nullptr)
        return 1;

    scratch = juce::File (folder);
    registerBenchmarks();
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removeTree (scratch);
    return 0;
}
