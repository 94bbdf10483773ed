#include "platform/InstanceLock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using State = InstanceLock::State;

TEST (InstanceLock, OneHolderPerFileUntilItLetsGo)
{
    qvxtest::ScratchFolder scratch ("lock");
    const auto mine = scratch / "instance.lock";
    const auto anotherUsers = scratch / "another/instance.lock";
    ASSERT_TRUE (anotherUsers.getParentDirectory().createDirectory());

    auto first = std::make_unique<InstanceLock> (mine);
    EXPECT_EQ (first->getState(), State::held);

    struct stat info
    {
    };
    ASSERT_EQ (::stat (mine.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    // A second start of the same user finds the lock taken; another user's lock is another file.
    EXPECT_EQ (InstanceLock (mine).getState(), State::heldElsewhere);
    EXPECT_EQ (InstanceLock (anotherUsers).getState(), State::held);

    // The file stays behind, the lock does not: the next start takes it.
    first = nullptr;
    EXPECT_TRUE (mine.existsAsFile());
    EXPECT_EQ (InstanceLock (mine).getState(), State::held);

    // A link in its place is not followed; a folder that is missing gives no lock at all.
    const auto linked = scratch / "linked.lock";
    ASSERT_EQ (::symlink (mine.getFullPathName().toRawUTF8(), linked.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (InstanceLock (linked).getState(), State::unavailable);
    EXPECT_EQ (InstanceLock (scratch / "missing/instance.lock").getState(), State::unavailable);
}
