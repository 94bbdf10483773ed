#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

/** What else than a readable regular file can stand where the program reads one of its files, made
    for real, and the means to see a reader meet it without hanging the suite. */
namespace qvxtest
{
/** The things a test puts at a path. */
enum class Unusual
{
    fifo,         // a FIFO nobody writes to: a plain open waits for a writer for ever
    endlessLink,  // a symbolic link to /dev/zero, which claims a size of 0 and never ends
    linkLoop,     // a symbolic link to itself: every open fails with ELOOP
    folder,       // a folder holding a file
    socket,       // a listening Unix socket's file (open fails with ENXIO)
    unreadable,   // a file of mode 000, read by a thread without root's permission override
    noDescriptor, // a file opened while the process has no descriptor left (EMFILE)
};

const char* describe (Unusual kind);

/** Makes kind at file (its folder is made); bytes are what the regular files among them hold. */
void makeUnusual (Unusual kind, const juce::File& file, const std::string& bytes = "{}");

/** Makes a chain of depth folders, each named name, below folder, each made relative to the one
    before (by path it could not go past the longest path the system takes), with a file "f" in
    every tenth from the first. Answers how many entries it made. */
int makeFolderChain (const juce::File& folder, const std::string& name, int depth);

/** Runs read as the kind needs it: without root's permission override for unreadable, with no
    descriptor left for noDescriptor; on a thread of its own with a bounded wait in every case.
    When read has not returned after timeoutMs (a read waiting for a writer of the FIFO at file),
    the FIFO is opened for writing and closed, which ends that wait, and the answer is false: the
    test fails instead of hanging. */
bool readsPromptly (Unusual kind, const juce::File& file, const std::function<void()>& read, int timeoutMs = 5000);

/** Opens the FIFO fifo for writing and closes it again: a reader waiting for a writer (in its open
    or its read) sees one come and go, and its wait ends. */
void releaseFifoReaders (const juce::File& fifo);

/** Runs work on a thread of its own whose effective capabilities lack those that let root read and
    write any file, so that file permissions hold for it as for any user. */
void runWithoutPermissionOverride (const std::function<void()>& work);

/** False where a shortage of descriptors cannot be tested: UndefinedBehaviorSanitizer opens a pipe
    to read the vtable of each object whose virtual call it checks, and with none free it reports
    every such call as one on an object of the wrong type. */
constexpr bool canRunOutOfDescriptors()
{
#if QVX_VTABLE_CHECKS_NEED_DESCRIPTORS
    return false;
#else
    return true;
#endif
}

/** While it lives, no descriptor can be opened by the process (the descriptor limit is at the
    lowest free descriptor): every open fails with EMFILE. */
class ScopedNoFreeDescriptors
{
public:
    ScopedNoFreeDescriptors();
    ~ScopedNoFreeDescriptors();

private:
    juce::uint64 previousLimit = 0;
    bool lowered = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedNoFreeDescriptors)
};

/** The bytes the calling thread has asked read() and its relatives for so far (rchar of
    /proc/thread-self/io): what a reader read, whatever it kept. A test fails where the system
    does not count them. */
juce::int64 bytesReadByThisThread();
} // namespace qvxtest
