#pragma once

#include <functional>
#include <string>

namespace qvxtest
{
/** An empty home folder of the test process's own for the object's lifetime (HOME; the XDG
    folders and QVX_STORE_URL are unset), so that the data folder, the machine identifier and the
    desktop are the process's own and the user's real home is never touched. Removed with the
    object, with everything in it. */
class PrivateHome
{
public:
    PrivateHome();
    ~PrivateHome();

    PrivateHome (const PrivateHome&) = delete;
    PrivateHome& operator= (const PrivateHome&) = delete;

private:
    std::string folder;
};

/** Runs every test of the process (GoogleTest set up already) inside one JUCE GUI initialiser, as
    a standalone application's process: JUCE treats a process with a non-null application factory
    so (message loop, modal loops), and the factory is never called. Before the initialiser goes,
    deleteOtherSingletons runs, then the text table and the preferences go, as the application's
    shutdown does, so the leak detector sees a clean end. Returns RUN_ALL_TESTS's result. */
int runAllTests (const std::function<void()>& deleteOtherSingletons = {});
} // namespace qvxtest
