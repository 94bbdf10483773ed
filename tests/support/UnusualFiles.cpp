/*
 * Makes files that a reader may block, loop or fail on, and checks that reading one ends within a
 * time limit. makeUnusual builds the file; readsPromptly runs the read on a thread of its own,
 * with descriptors used up or file-permission capabilities dropped for the kinds that need it, and
 * frees a reader stuck past the limit. The other helpers build deep folder chains and count the
 * bytes a thread read, from Linux interfaces.
 */
#include "support/UnusualFiles.h"

#include "core/FileDescriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace qvxtest
{
namespace
{
/** A Unix socket's file bound in a short folder of its own (a socket's path is limited to about
    100 bytes) and moved to file. */
void makeSocketFile (const juce::File& file)
{
    char folder[] = "/tmp/qvx-socket-XXXXXX";
    ASSERT_NE (::mkdtemp (folder), nullptr);
    const auto path = std::string (folder) + "/s";

    const FileDescriptor fd (::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_TRUE (fd.isValid());
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // address is zeroed, and copying at most one byte fewer than sun_path keeps its terminator.
    std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);
    const auto bound = ::bind (fd.get(), reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;

    EXPECT_TRUE (bound);
    EXPECT_EQ (::rename (path.c_str(), file.getFullPathName().toRawUTF8()), 0);
    ::rmdir (folder);
}
} // namespace

int makeFolderChain (const juce::File& folder, const std::string& name, int depth)
{
    // Each level is made and opened relative to the one before, so no call ever takes the chain's
    // full path, which can outgrow what the system accepts.
    FileDescriptor at (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int made = 0;

    for (int i = 0; i < depth && at.isValid(); ++i)
    {
        EXPECT_EQ (::mkdirat (at.get(), name.c_str(), 0755), 0);
        at.reset (::openat (at.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ++made;

        // A file "f" goes into every tenth new folder and is counted too: depth 25 gives 25
        // folders plus files at levels 0, 10 and 20, 28 in all.
        if (i % 10 == 0 && FileDescriptor (::openat (at.get(), "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644)).isValid())
            ++made;
    }

    return made;
}

const char* describe (Unusual kind)
{
    switch (kind)
    {
        case Unusual::fifo: return "a FIFO with no writer";
        case Unusual::endlessLink: return "a link to /dev/zero";
        case Unusual::linkLoop: return "a link to itself";
        case Unusual::folder: return "a folder";
        case Unusual::socket: return "a socket";
        case Unusual::unreadable: return "a file without read permission";
        case Unusual::noDescriptor: return "a file while no descriptor is left";
    }

    return "";
}

void makeUnusual (Unusual kind, const juce::File& file, const std::string& bytes)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    const auto* path = file.getFullPathName().toRawUTF8();

    switch (kind)
    {
        case Unusual::fifo: ASSERT_EQ (::mkfifo (path, 0600), 0); break;
        case Unusual::endlessLink: ASSERT_EQ (::symlink ("/dev/zero", path), 0); break;
        // The link names its own path, so following it fails with a loop.
        case Unusual::linkLoop: ASSERT_EQ (::symlink (path, path), 0); break;
        case Unusual::folder: ASSERT_TRUE (file.getChildFile ("inside").create().wasOk()); break;
        case Unusual::socket: makeSocketFile (file); break;

        case Unusual::unreadable:
            ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            ASSERT_EQ (::chmod (path, 0), 0);
            break;

        case Unusual::noDescriptor: ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())); break;
    }
}

bool readsPromptly (Unusual kind, const juce::File& file, const std::function<void()>& read, int timeoutMs)
{
    std::unique_ptr<ScopedNoFreeDescriptors> noDescriptors;

    // The limit belongs to the process, so the reader thread started next finds no descriptor
    // either.
    if (kind == Unusual::noDescriptor)
        noDescriptors = std::make_unique<ScopedNoFreeDescriptors>();

    auto done = std::async (std::launch::async, [kind, &read] {
        if (kind == Unusual::unreadable)
            runWithoutPermissionOverride (read);
        else
            read();
    });

    if (done.wait_for (std::chrono::milliseconds (timeoutMs)) == std::future_status::ready)
        return true;

    // The limit goes back first so the reader can finish. Because read is captured by reference
    // and done's destructor would wait anyway, the loop below waits until the reader has ended,
    // opening the FIFO for writing every 100 ms so that a reader blocked in its open returns.
    noDescriptors.reset();

    // Again and again, for a reader that opens it once more.
    while (done.wait_for (std::chrono::milliseconds (100)) != std::future_status::ready)
        releaseFifoReaders (file);

    return false;
}

void releaseFifoReaders (const juce::File& fifo)
{
    // Opened and closed again at once.
    FileDescriptor (::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
}

void runWithoutPermissionOverride (const std::function<void()>& work)
{
    // Capabilities belong to each thread: the one made here gives up its own, no other thread's.
    std::thread thread ([&work] {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};

        if (::syscall (SYS_capget, &header, data) == 0)
        {
            // These two let a privileged thread read a file of mode 0; only their effective bits
            // go. Example: CAP_DAC_READ_SEARCH, 2, clears bit 2 of data[0].
            for (const auto capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH })
                data[capability / 32].effective &= ~(1u << (capability % 32));

            EXPECT_EQ (::syscall (SYS_capset, &header, data), 0);
        }

        // When capget fails, work runs with the thread's capabilities unchanged.
        work();
    });

    // Joined at once, so work, taken by reference, is never used after return.
    thread.join();
}

ScopedNoFreeDescriptors::ScopedNoFreeDescriptors()
{
    rlimit limit {};

    if (::getrlimit (RLIMIT_NOFILE, &limit) != 0)
        return;

    // The lowest free descriptor is what the next open would get: at the limit, it gets none.
    const auto probe = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);

    if (probe < 0)
        return;

    ::close (probe);
    previousLimit = (juce::uint64) limit.rlim_cur;
    // Example: with descriptors 0 to 5 open, probe is 6 and the soft limit becomes 6, so each open
    // fails with EMFILE until the destructor restores the old limit.
    limit.rlim_cur = (rlim_t) probe;
    lowered = ::setrlimit (RLIMIT_NOFILE, &limit) == 0;
    EXPECT_TRUE (lowered);
}

ScopedNoFreeDescriptors::~ScopedNoFreeDescriptors()
{
    if (! lowered)
        return;

    rlimit limit {};
    ::getrlimit (RLIMIT_NOFILE, &limit);
    limit.rlim_cur = (rlim_t) previousLimit;
    ::setrlimit (RLIMIT_NOFILE, &limit);
}

juce::int64 bytesReadByThisThread()
{
    // Without it every "read nothing" check would pass whatever was read.
    const auto text = juce::File ("/proc/thread-self/io").loadFileAsString();

    if (! text.contains ("rchar:"))
        ADD_FAILURE() << "/proc/thread-self/io gives no count of the bytes read";

    // A missing rchar field gives 0, after the failure recorded above.
    return text.fromFirstOccurrenceOf ("rchar:", false, false).trim().getLargeIntValue();
}
} // namespace qvxtest
