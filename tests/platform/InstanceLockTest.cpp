#include "platform/InstanceLock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>
#include <unistd.h>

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

/** Sets an environment variable for the object's lifetime. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameToUse, const juce::String& value)
        : name (nameToUse)
        , old (std::getenv (nameToUse))
        , hadOld (std::getenv (nameToUse) != nullptr)
    {
        ::setenv (name, value.toRawUTF8(), 1);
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
};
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
    const auto runtime = scratch / "runtime";
    const auto victim = scratch / "victim.txt";
    ASSERT_TRUE (runtime.createDirectory());
    ASSERT_TRUE (victim.replaceWithText ("keep"));

    const auto link = [] (const juce::File& target, const juce::File& place) {
        return ::symlink (target.getFullPathName().toRawUTF8(), place.getFullPathName().toRawUTF8()) == 0;
    };

    const struct
    {
        const char* name;
        std::function<bool (const juce::File& lock)> prepare;
        bool inRuntimeFolder; // the data folder cannot hold the lock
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
          [&] (const juce::File& lock) { return lock.getParentDirectory().createDirectory() && link (runtime, lock); },
          false },
        { "another user's file",
          [] (const juce::File& lock) {
              return ::geteuid() != 0
                  || (lock.getParentDirectory().createDirectory() && lock.replaceWithText ("")
                      && ::chown (lock.getFullPathName().toRawUTF8(), 65534, 65534) == 0);
          },
          false },
        { "a folder",
          [] (const juce::File& lock) {
              return lock.createDirectory() && lock.getChildFile ("kept.txt").replaceWithText ("kept");
          },
          true },
        { "a missing data folder", [] (const juce::File&) { return true; }, true },
        { "a data folder that cannot hold files",
          [] (const juce::File& lock) { return lock.getParentDirectory().replaceWithText ("not a folder"); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto lock = (scratch / juce::String (c.name).replace (" ", "-")).getChildFile ("instance.lock");
        ASSERT_TRUE (c.prepare (lock));

        InstanceLock first (lock, runtime), second (lock, runtime);
        EXPECT_EQ (first.getState(), State::held);
        EXPECT_EQ (second.getState(), State::heldElsewhere);
        EXPECT_EQ (second.getFile(), first.getFile());
        EXPECT_EQ (first.getFile().getParentDirectory(), c.inRuntimeFolder ? runtime : lock.getParentDirectory());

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
    InstanceLock one (scratch / "gone-1/instance.lock", runtime), other (scratch / "gone-2/instance.lock", runtime);
    EXPECT_EQ (one.getState(), State::held);
    EXPECT_EQ (other.getState(), State::held);
    EXPECT_NE (one.getFile(), other.getFile());

    // Without a runtime folder there is nothing to take.
    EXPECT_EQ (InstanceLock (scratch / "gone-3/instance.lock", {}).getState(), State::unavailable);
}

TEST (InstanceLock, AStartWaitsOnlyForACopyThatIsClosing)
{
    qvxtest::ScratchFolder scratch ("lock-closing");
    const auto file = scratch / "instance.lock";
    auto holder = std::make_unique<InstanceLock> (file);
    InstanceLock waiter (file);
    ASSERT_EQ (waiter.getState(), State::heldElsewhere);

    // A copy that runs on is not waited for; one that is closing is waited for, but not forever.
    EXPECT_FALSE (waiter.waitWhileHolderCloses (60000));
    holder->markClosing();
    EXPECT_FALSE (waiter.waitWhileHolderCloses (200));
    EXPECT_EQ (waiter.getState(), State::heldElsewhere);

    auto waited = std::async (std::launch::async, [&] { return waiter.waitWhileHolderCloses (60000); });
    holder = nullptr;
    EXPECT_TRUE (waited.get());
    EXPECT_EQ (waiter.getState(), State::held);

    // The closing copy's mark went with it: the next start ends at once.
    InstanceLock next (file);
    EXPECT_EQ (next.getState(), State::heldElsewhere);
    EXPECT_FALSE (next.waitWhileHolderCloses (60000));
}

TEST (InstanceLock, TheRuntimeFolderIsOneOfTheUsersOwn)
{
    qvxtest::ScratchFolder scratch ("lock-runtime");
    const auto privateFolder = scratch / "private";
    const auto sharedFolder = scratch / "shared";
    const auto temporary = scratch / "tmp";
    ASSERT_TRUE (privateFolder.createDirectory() && sharedFolder.createDirectory() && temporary.createDirectory());
    ASSERT_EQ (::chmod (privateFolder.getFullPathName().toRawUTF8(), 0700), 0);
    ASSERT_EQ (::chmod (sharedFolder.getFullPathName().toRawUTF8(), 0777), 0);

    const ScopedEnvironment tmp ("TMPDIR", temporary.getFullPathName());
    const auto ownTemporary = temporary.getChildFile ("qvx-stackard-" + juce::String ((juce::int64)::geteuid()));

    {
        const ScopedEnvironment runtime ("XDG_RUNTIME_DIR", privateFolder.getFullPathName());
        EXPECT_EQ (InstanceLock::getUserRuntimeFolder(), privateFolder);
    }

    for (auto* runtime : { "", "relative/folder" })
    {
        const ScopedEnvironment environment ("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ (InstanceLock::getUserRuntimeFolder(), ownTemporary) << runtime;
    }

    const ScopedEnvironment runtime ("XDG_RUNTIME_DIR", sharedFolder.getFullPathName());
    EXPECT_EQ (InstanceLock::getUserRuntimeFolder(), ownTemporary);
    EXPECT_EQ (describe (ownTemporary).st_mode & 0777, 0700u);

    // A link planted in the temporary folder in its place is not used.
    ASSERT_TRUE (ownTemporary.deleteRecursively());
    ASSERT_EQ (::symlink (sharedFolder.getFullPathName().toRawUTF8(), ownTemporary.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (InstanceLock::getUserRuntimeFolder(), juce::File());
}
