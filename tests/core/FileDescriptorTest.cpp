/*
 * Checks that a FileDescriptor closes what it holds exactly once, in whichever object holds it
 * last after moves, and that release hands the descriptor to the caller, leaving nothing to close.
 */
#include "core/FileDescriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <utility>

namespace
{
bool isOpen (int fd)
{
    // F_GETFD only reads the descriptor's flags and returns -1 for a number that is not open, so
    // checking changes nothing.
    return ::fcntl (fd, F_GETFD) != -1;
}
} // namespace

TEST (FileDescriptor, ClosesWhatItHoldsOnceWhereverItWasMovedOrHandedOn)
{
    int raw = -1;

    {
        FileDescriptor first (::open ("/dev/null", O_RDONLY | O_CLOEXEC));
        raw = first.get();
        ASSERT_TRUE (isOpen (raw));

        FileDescriptor second (std::move (first));
        // A moved-from holder keeps nothing, so its destructor cannot close the descriptor a
        // second time.
        EXPECT_FALSE (first.isValid());
        EXPECT_TRUE (isOpen (raw)) << "moving closes nothing";

        FileDescriptor third;
        third = std::move (second);
        EXPECT_EQ (third.get(), raw);
    }

    EXPECT_FALSE (isOpen (raw)) << "the last holder closed it";

    FileDescriptor handedOn (::open ("/dev/null", O_RDONLY | O_CLOEXEC));
    const auto released = handedOn.release();
    // After release the holder is empty, so reset has nothing to close.
    handedOn.reset();
    EXPECT_TRUE (isOpen (released)) << "released, it is the caller's";
    FileDescriptor again (released);
    EXPECT_TRUE (again.close());
    EXPECT_FALSE (isOpen (released));
    EXPECT_TRUE (again.close()) << "nothing held, nothing to fail";
}
