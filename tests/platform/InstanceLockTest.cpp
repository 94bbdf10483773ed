#include "platform/InstanceLock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using State = InstanceLock::State;

namespace
{
struct stat describe (const juce::File& file)
{
    struct stat info
    {
    };
    EXPECT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &info), 0) << file.getFullPathName();
    return info;
}

/** Sets an environment variable for the object's lifetime, or removes it when value is nullptr. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameToUse, const char* value)
        : name (nameToUse)
        , old (std::getenv (nameToUse))
        , hadOld (std::getenv (nameToUse) != nullptr)
    {
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }

    ~ScopedEnvironment()
    {
        if (hadOld)
            ::setenv (name, old.toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* name;
    juce::String old;
    bool hadOld;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironment)
};

/** The address of the abstract socket name. */
socklen_t makeAddress (const std::string& name, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy (address.sun_path + 1, name.data(), name.size());
    return (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + name.size());
}

/** A folder in the place of the lock's file: a data folder that cannot hold the lock, which a
    test makes without chattr and whatever its user (root writes into a folder of mode 0500). */
bool makeUnusable (const juce::File& lock)
{
    return lock.createDirectory() && lock.getChildFile ("kept.txt").replaceWithText ("kept");
}
} // namespace

TEST (InstanceLock, OneHolderPerFileUntilItLetsGo)
{
    qvxtest::ScratchFolder scratch ("lock");
    const auto mine = scratch / "instance.lock";
    const auto anotherUsers = scratch / "another/instance.lock";
    ASSERT_TRUE (anotherUsers.getParentDirectory().createDirectory());

    auto first = std::make_unique<InstanceLock> (mine);
    EXPECT_EQ (first->getState(), State::held);
    EXPECT_EQ (describe (mine).st_mode & 0777, 0600u);

    // A second start of the same user finds the lock taken; another user's lock is another file.
    EXPECT_EQ (InstanceLock (mine).getState(), State::heldElsewhere);
    EXPECT_EQ (InstanceLock (anotherUsers).getState(), State::held);

    // The file stays behind, the lock does not: the next start takes it.
    first = nullptr;
    EXPECT_TRUE (mine.existsAsFile());
    EXPECT_EQ (InstanceLock (mine).getState(), State::held);
}

TEST (InstanceLock, WhateverStandsInTheFilesPlaceTwoCopiesNeverBothRun)
{
    qvxtest::ScratchFolder scratch ("lock-places");
    const auto aFolder = scratch / "a-folder-elsewhere";
    const auto victim = scratch / "victim.txt";
    ASSERT_TRUE (aFolder.createDirectory());
    ASSERT_TRUE (victim.replaceWithText ("keep"));

    const auto link = [] (const juce::File& target, const juce::File& place) {
        return ::symlink (target.getFullPathName().toRawUTF8(), place.getFullPathName().toRawUTF8()) == 0;
    };

    const struct
    {
        const char* name;
        std::function<bool (const juce::File& lock)> prepare;
        bool socketAlone; // the data folder cannot hold the file
    } cases[] = {
        { "a plain file", [] (const juce::File& lock) { return lock.getParentDirectory().createDirectory(); }, false },
        { "a link to another file",
          [&] (const juce::File& lock) { return lock.getParentDirectory().createDirectory() && link (victim, lock); },
          false },
        { "a dangling link",
          [&] (const juce::File& lock) {
              return lock.getParentDirectory().createDirectory() && link (scratch / "nowhere", lock);
          },
          false },
        { "a link to a folder",
          [&] (const juce::File& lock) { return lock.getParentDirectory().createDirectory() && link (aFolder, lock); },
          false },
        { "another user's file",
          [] (const juce::File& lock) {
              return ::geteuid() != 0
                  || (lock.getParentDirectory().createDirectory() && lock.replaceWithText ("")
                      && ::chown (lock.getFullPathName().toRawUTF8(), 65534, 65534) == 0);
          },
          false },
        { "a folder", makeUnusable, true },
        { "a missing data folder", [] (const juce::File&) { return true; }, true },
        { "a data folder that cannot hold files",
          [] (const juce::File& lock) { return lock.getParentDirectory().replaceWithText ("not a folder"); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto lock = (scratch / juce::String (c.name).replace (" ", "-")).getChildFile ("instance.lock");
        ASSERT_TRUE (c.prepare (lock));

        InstanceLock first (lock), second (lock);
        EXPECT_EQ (first.getState(), State::held);
        EXPECT_EQ (second.getState(), State::heldElsewhere);
        EXPECT_EQ (second.getSocketName(), first.getSocketName());
        EXPECT_EQ (first.getFile(), c.socketAlone ? juce::File() : lock);

        if (c.socketAlone)
            continue;

        // The lock is on a regular file of this user's, readable by nobody else.
        const auto info = describe (first.getFile());
        EXPECT_TRUE (S_ISREG (info.st_mode));
        EXPECT_EQ (info.st_uid, ::geteuid());
        EXPECT_EQ (info.st_mode & 0777, 0600u);
    }

    // What the links pointed at and what the folder held are untouched.
    EXPECT_EQ (victim.loadFileAsString(), "keep");
    EXPECT_FALSE ((scratch / "nowhere").exists());
    EXPECT_EQ ((scratch / "a-folder/instance.lock/kept.txt").loadFileAsString(), "kept");

    // Each profile whose folder cannot hold its lock still has a lock of its own.
    InstanceLock one (scratch / "gone-1/instance.lock"), other (scratch / "gone-2/instance.lock");
    EXPECT_EQ (one.getState(), State::held);
    EXPECT_EQ (other.getState(), State::held);
    EXPECT_NE (one.getSocketName(), other.getSocketName());
}

TEST (InstanceLock, AStartWaitsOnlyForACopyThatIsClosing)
{
    qvxtest::ScratchFolder scratch ("lock-closing");

    // In a data folder that holds the file, and in one that cannot, where the socket alone is the lock.
    for (const auto unusable : { false, true })
    {
        SCOPED_TRACE (unusable ? "a data folder that cannot hold the file" : "a data folder");
        const auto file = scratch / (unusable ? "unusable/instance.lock" : "usable/instance.lock");
        ASSERT_TRUE (unusable ? makeUnusable (file) : file.getParentDirectory().createDirectory());

        auto holder = std::make_unique<InstanceLock> (file);
        InstanceLock waiter (file);
        ASSERT_EQ (holder->getState(), State::held);
        ASSERT_EQ (waiter.getState(), State::heldElsewhere);

        // A copy that runs on is not waited for; one that is closing is waited for, but not forever.
        EXPECT_FALSE (waiter.isHolderClosing());
        EXPECT_FALSE (waiter.waitWhileHolderCloses (60000));
        holder->markClosing();
        EXPECT_TRUE (waiter.isHolderClosing());
        EXPECT_FALSE (waiter.waitWhileHolderCloses (200));
        EXPECT_EQ (waiter.getState(), State::heldElsewhere);

        auto waited = std::async (std::launch::async, [&] { return waiter.waitWhileHolderCloses (60000); });
        holder = nullptr;
        EXPECT_TRUE (waited.get());
        EXPECT_EQ (waiter.getState(), State::held);

        // The closing copy's mark went with it: the next start ends at once.
        InstanceLock next (file);
        EXPECT_EQ (next.getState(), State::heldElsewhere);
        EXPECT_FALSE (next.isHolderClosing());
        EXPECT_FALSE (next.waitWhileHolderCloses (60000));
    }
}

TEST (InstanceLock, ADataFolderThatCannotHoldTheFileIsLockedAloneWhateverTheEnvironmentSays)
{
    // A fallback found through the environment (a temporary or runtime folder, a path as it was
    // given) differs between two starts of one user, and is none when nothing can be written.
    struct Setting
    {
        const char* name;
        const char* value; // nullptr: not set
    };

    const struct
    {
        const char* name;
        std::vector<Setting> first, second;
        bool secondThroughLink = false;    // the second start names the data folder through a link
        bool folderHoldsFileAgain = false; // the second start finds the data folder usable
    } cases[] = {
        { "TMPDIR differs", { { "TMPDIR", "{scratch}/tmp-1" } }, { { "TMPDIR", "{scratch}/tmp-2" } } },
        { "XDG_RUNTIME_DIR set for one start only",
          { { "XDG_RUNTIME_DIR", "{scratch}/runtime" } },
          { { "XDG_RUNTIME_DIR", nullptr } } },
        { "the data folder spelt through a link", {}, {}, true },
        { "nothing writable",
          { { "TMPDIR", "/nonexistent" }, { "XDG_RUNTIME_DIR", nullptr } },
          { { "TMPDIR", "/nonexistent" }, { "XDG_RUNTIME_DIR", nullptr } } },
        { "the data folder holds the file again for the second start", {}, {}, false, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        qvxtest::ScratchFolder scratch ("lock-environment");
        const auto home = scratch / "home";
        const auto lock = home.getChildFile (".config/QVX/instance.lock");
        const auto link = scratch / "home-link";

        for (auto* folder : { "tmp-1", "tmp-2", "runtime" })
            ASSERT_TRUE ((scratch / folder).createDirectory());

        ASSERT_EQ (::chmod ((scratch / "runtime").getFullPathName().toRawUTF8(), 0700), 0);
        ASSERT_TRUE (makeUnusable (lock));
        ASSERT_EQ (::symlink (home.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        const auto startWith = [&] (const std::vector<Setting>& settings, const juce::File& file) {
            std::vector<std::unique_ptr<ScopedEnvironment>> environment;

            for (auto& setting : settings)
                environment.push_back (
                    std::make_unique<ScopedEnvironment> (setting.name,
                                                         setting.value == nullptr
                                                             ? nullptr
                                                             : juce::String (setting.value)
                                                                   .replace ("{scratch}",
                                                                             scratch.getFolder().getFullPathName())
                                                                   .toRawUTF8()));

            return std::make_unique<InstanceLock> (file);
        };

        auto first = startWith (c.first, lock);
        ASSERT_EQ (first->getState(), State::held);

        if (c.folderHoldsFileAgain)
        {
            ASSERT_TRUE (lock.deleteRecursively());
        }

        const auto secondFile = c.secondThroughLink ? link.getChildFile (".config/QVX/instance.lock") : lock;
        auto second = startWith (c.second, secondFile);
        EXPECT_EQ (second->getState(), State::heldElsewhere);
        EXPECT_EQ (second->getSocketName(), first->getSocketName());

        // A start that found the lock held keeps nothing of it, and when the first copy goes, the
        // lock is free for the next.
        second = nullptr;
        first = nullptr;
        EXPECT_EQ (startWith (c.second, secondFile)->getState(), State::held);
    }
}

TEST (InstanceLock, ASocketNameAnotherUserHoldsIsNoLockOfThisUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "Only root can bind a name as another user.";

    // Any user can bind any abstract name: another user who holds ours neither stops this user's
    // copies (a start that found it so would end) nor counts as a lock of theirs.
    qvxtest::ScratchFolder scratch ("lock-other-user");
    const auto usable = scratch / "usable/instance.lock";
    const auto unusable = scratch / "unusable/instance.lock";
    ASSERT_TRUE (usable.getParentDirectory().createDirectory());
    ASSERT_TRUE (makeUnusable (unusable));

    for (const auto& [file, expected] :
         { std::pair<juce::File, State> { usable, State::held }, { unusable, State::unavailable } })
    {
        SCOPED_TRACE (file.getFullPathName());
        sockaddr_un address;
        const auto length = makeAddress (InstanceLock (file).getSocketName(), address);

        // The other user's process holds the name until the test lets it go (only system calls
        // after the fork).
        int ready[2], release[2];
        ASSERT_EQ (::pipe (ready), 0);
        ASSERT_EQ (::pipe (release), 0);
        const auto child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            ::close (ready[0]);
            ::close (release[1]);
            const auto descriptor = ::socket (AF_UNIX, SOCK_STREAM, 0);
            const char bound = ::setresgid (65534, 65534, 65534) == 0 && ::setresuid (65534, 65534, 65534) == 0
                    && ::bind (descriptor, reinterpret_cast<const sockaddr*> (&address), length) == 0
                    && ::listen (descriptor, 4) == 0
                ? 1
                : 0;
            char ignored;
            const auto written = ::write (ready[1], &bound, 1);
            const auto read = ::read (release[0], &ignored, 1);
            ::_exit (written == 1 && read >= 0 ? 0 : 1);
        }

        ::close (ready[1]);
        ::close (release[0]);
        char bound = 0;
        EXPECT_EQ (::read (ready[0], &bound, 1), 1);
        EXPECT_EQ (bound, 1);

        {
            InstanceLock first (file), second (file);
            EXPECT_EQ (first.getState(), expected);
            EXPECT_EQ (first.getFile(), expected == State::held ? file : juce::File());

            // The file alone still keeps a second copy of this user's out.
            EXPECT_EQ (second.getState(), expected == State::held ? State::heldElsewhere : State::unavailable);
        }

        ::close (release[1]);
        ::close (ready[0]);
        int status = -1;
        EXPECT_EQ (::waitpid (child, &status, 0), child);
    }
}

TEST (InstanceLock, ItsSocketsStayHeldHoweverOftenLaterStartsAsk)
{
    // A start asks whose a socket is by connecting to it. Connections that nobody takes stay in the
    // socket's queue, and once it is full (the system's somaxconn) a start could not tell any more
    // and would run beside the holder. Here the socket alone is the lock.
    const auto queueLength =
        std::min (SOMAXCONN, juce::File ("/proc/sys/net/core/somaxconn").loadFileAsString().getIntValue());
    const auto asks = queueLength + 100;
    qvxtest::ScratchFolder scratch ("lock-asked-often");
    const auto file = scratch / "unusable/instance.lock";
    ASSERT_TRUE (makeUnusable (file));

    InstanceLock holder (file), waiter (file);
    ASSERT_EQ (holder.getState(), State::held);
    ASSERT_EQ (waiter.getState(), State::heldElsewhere);

    const struct
    {
        const char* name;
        bool holderClosing;
        std::function<bool()> answersRight;
    } cases[] = {
        { "starts that end", false, [&] { return InstanceLock (file).getState() == State::heldElsewhere; } },
        { "a start that waits while the holder closes", true,
          [&] {
              return waiter.isHolderClosing() && ! waiter.waitWhileHolderCloses (0)
                  && waiter.getState() == State::heldElsewhere;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.holderClosing)
            holder.markClosing();

        auto answered = 0;

        while (answered < asks && c.answersRight())
            ++answered;

        EXPECT_EQ (answered, asks);
    }
}

TEST (InstanceLock, AHolderNotReadyForConnectionsYetKeepsAStartOut)
{
    // A start that finds the socket's name taken connects to learn whose it is. A copy between
    // binding the name and listening refuses the connection, and one whose queue of connections is
    // full turns it away; a start that took either for nobody's would run beside it. The holder
    // here is a socket of the test's that gets ready once the start, turned away, pauses before it
    // asks again. The socket alone is the lock.
    qvxtest::ScratchFolder scratch ("lock-not-ready");
    const auto file = scratch / "unusable/instance.lock";
    ASSERT_TRUE (makeUnusable (file));

    sockaddr_un address;
    const auto length = makeAddress (InstanceLock (file).getSocketName(), address);
    const auto connectTo = [&] {
        const auto descriptor = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        return descriptor >= 0 && ::connect (descriptor, reinterpret_cast<const sockaddr*> (&address), length) != 0
            ? (::close (descriptor), -1)
            : descriptor;
    };

    const struct
    {
        const char* name;
        bool listening;
    } cases[] = {
        { "between binding and listening", false },
        { "with a full queue", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto holder = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE (holder, 0);
        ASSERT_EQ (::bind (holder, reinterpret_cast<const sockaddr*> (&address), length), 0);
        std::vector<int> connections;

        if (c.listening)
        {
            // A queue of one, filled.
            ASSERT_EQ (::listen (holder, 0), 0);

            for (int connection; connections.size() < 8 && (connection = connectTo()) >= 0;)
                connections.push_back (connection);

            ASSERT_EQ (connectTo(), -1);
            ASSERT_EQ (errno, EAGAIN);
        }

        std::promise<long> startThread;
        auto start = std::async (std::launch::async, [&] {
            startThread.set_value (::syscall (SYS_gettid));
            return InstanceLock (file).getState();
        });

        const auto systemCallFile = "/proc/self/task/" + std::to_string (startThread.get_future().get()) + "/syscall";
        const auto pauses = [&] {
            long call = -1;
            std::ifstream (systemCallFile) >> call;
            return call == SYS_nanosleep || call == SYS_clock_nanosleep;
        };

        EXPECT_TRUE (qvxtest::pumpUntil (
            [&] { return pauses() || start.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }));

        if (c.listening)
            for (int connection; (connection = ::accept4 (holder, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
                connections.push_back (connection);
        else
            EXPECT_EQ (::listen (holder, 4), 0);

        EXPECT_EQ (start.get(), State::heldElsewhere);

        for (const auto descriptor : connections)
            ::close (descriptor);

        ::close (holder);
    }
}
