/*
 * Points HOME at a fresh folder of the process's own, then runs GoogleTest inside one JUCE GUI
 * initialiser and deletes the singletons before that initialiser goes.
 */
#include "support/TestProcess.h"

#include "core/FolderTree.h"
#include "settings/PreferenceStore.h"
#include "settings/TextResource.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
juce::JUCEApplicationBase* createNoApplication()
{
    return nullptr;
}
} // namespace

namespace qvxtest
{
PrivateHome::PrivateHome()
    : folder ("/tmp/qvx-test-home-XXXXXX")
{
    // mkdtemp fills in the X's in place; without that folder the tests would run against the
    // user's real home, so the process stops instead.
    if (::mkdtemp (folder.data()) == nullptr)
        std::abort();

    ::setenv ("HOME", folder.c_str(), 1);

    for (auto* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DESKTOP_DIR", "QVX_STORE_URL" })
        ::unsetenv (variable);
}

PrivateHome::~PrivateHome()
{
    removeTree (juce::File (folder), [] { return false; });
}

int runAllTests (const std::function<void()>& deleteOtherSingletons)
{
    juce::JUCEApplicationBase::createInstance = &createNoApplication;
    // The initialiser is a local, so it is still alive through the singleton deletions below and
    // ends only at return.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto result = RUN_ALL_TESTS();

    if (deleteOtherSingletons != nullptr)
        deleteOtherSingletons();

    TextResource::deleteInstance();
    PreferenceStore::deleteInstance();
    return result;
}
} // namespace qvxtest
