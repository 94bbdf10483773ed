#pragma once

#include "core/ProgramEnding.h"
#include "installations/TemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <memory>

// The program's own update: "QVX Stackard Mac.zip" in the installer cache's folder "QVX Stackard",
// one folder per downloaded version, holding the package "QVX Stackard.pkg". Everything here runs
// on the message thread, but isClientUpdatePackage and unpackClientUpdate (ClientUpdateInstaller
// runs them on threads of their own).

/** The name of the temporary folders that unpackClientUpdate unpacks into starts with this. */
inline constexpr const char* clientUpdateFolderPrefix = "qvx-update";

/** The highest version among the cached update folders that hold exactly one file whose name
    starts with "QVX Stackard"; "0.0.0" when there is none. */
juce::String findNewestCachedClientUpdate();

/** The update archive of that version (it need not exist); the empty file when the update cache
    folder does not exist. */
juce::File getCachedClientUpdateFile();

/** The most an update archive may unpack to, all its entries together. The program's own package
    is tens of MB; one that claims more is taken for a zip bomb and never unpacked. */
constexpr juce::int64 maxClientUpdateBytes = (juce::int64) 256 << 20;

/** True when archive looks like an update package by the zip's directory alone: a ".zip" file
    whose directory ZipReader reads (right before its end record, at most maxZipDirectoryBytes),
    holds the package "QVX Stackard.pkg" at its top (no link), and whose entries claim at most
    maxClientUpdateBytes together. Quick: nothing is decompressed. A download that stopped at a
    "Content-Length" of 0, or at one shorter than what the server sent, ends up complete in its
    transfer's eyes but is no such zip. */
bool holdsClientUpdatePackage (const juce::File& archive);

/** holdsClientUpdatePackage, and every entry's bytes decompress to exactly the size and CRC-32 its
    directory records (the directory can be whole while they are not). Reads the archive through,
    at most one step beyond each claimed size: work for a thread of its own, which it leaves early
    (answering false) when that juce::Thread is asked to exit. */
bool isClientUpdatePackage (const juce::File& archive);

/** Deletes a cached update archive that is no package, and its version folder when that is left
    empty, so that it is neither offered nor taken for a finished download. */
void discardClientUpdate (const juce::File& archive);

/** What unpacking an update archive came to: its package in a temporary folder of its own, or why
    not. */
struct UnpackedClientUpdate
{
    std::unique_ptr<TemporaryFolder> folder; // removed with everything in it when it goes
    juce::File package;                      // none when unpacking failed
    juce::String warning;                    // why it failed, for the user; "" for a failure told nobody
};

/** Takes the package "QVX Stackard.pkg" out of the archive's top into a temporary folder of its own,
    and nothing else: whatever else the archive holds (thousands of folders, chains of them) costs
    only its place in the directory. A file that is no ".zip", a missing archive and one without the
    package at its top fail without a warning; an archive that claims more than
    maxClientUpdateBytes (nothing is unpacked then), one that is empty or refused by ZipReader, and a
    package that cannot be extracted fail with one. Work for a thread: it stops when shouldStop says
    so, within one step of the package's bytes. */
UnpackedClientUpdate unpackClientUpdate (const juce::File& archive, const StopCheck& shouldStop = shouldWorkStop);

/** Installs the unpacked package with administrator rights; true when the installer succeeded. A
    failure (also a refused password) is shown in a warning "QVX Stackard update". Blocks the calling
    thread for the system installer's whole run, its password prompt included. */
bool installClientUpdatePackage (const juce::File& package);

/** Shows text in a warning "QVX Stackard update", after the caller has returned. */
void showClientUpdateWarning (const juce::String& text);
