#pragma once

#include "app/MainComponent.h"
#include "app/QVXLibrary.h"
#include "settings/PreferenceStore.h"
#include "support/InstallerFixtures.h"
#include "support/TestSupport.h"

#include "FixtureStore.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace qvxtest
{
/** The shared set-up of the suites that run a whole main component (its pages, its library, its
    store session): a fixture store that the program's store address points at (QVX_STORE_URL),
    answering the catalog request with the built-in catalog; a scratch machine of its own (empty
    plug-in folders, install and volumes roots; preferences and data folder reset); scripted
    dialogs; nobody signed in. A suite derives its fixture from it and adds its own replies.

    start() builds the main component on its own (visible, not on the desktop), openWindow() the
    real window; both start as at a later launch unless asked for a first one. */
class MainComponentHarness : public ::testing::Test
{
protected:
    enum class Launch
    {
        first, // the plug-in folders were never confirmed: the preferences stay as they are
        later  // "firstLaunchCompleted" is recorded, so the session starts at once
    };

    void SetUp() override;
    void TearDown() override;

    static PreferenceStore& preferences() { return *PreferenceStore::getInstance(); }

    /** Points the program's store address at origin (the fixture store's unless a test needs
        another). */
    static void pointAt (const juce::String& origin);

    /** The built-in catalog as the store would answer it, with more keys at its top. */
    static juce::var catalog (std::initializer_list<std::pair<const char*, juce::var>> extra = {});

    /** A main component of width × height, visible but not on the desktop. Its quit counts in
        quits instead of ending the test program. */
    MainComponent& start (Launch launch = Launch::later, int width = 700, int height = 800);

    /** The real window, as the application opens it, once it shows; its main component. */
    MainComponent& openWindow (Launch launch = Launch::later);

    /** Waits until the library page shows the scanned catalog (the scan has ended; the rows below
        the view may still be waiting to be built). */
    static bool waitForLibrary (MainComponent& m);

    /** Waits until the library page shows and nothing runs: no overlay, no scan, no request, no
        catalog answer being read or cached, no row still to be built. Like waitForLibrary, it
        returns only once what finished threads posted has been delivered. */
    static bool waitForIdle (MainComponent& m);

    /** The later sign for a test that shows something did NOT happen: waits until every message
        posted before the call has been delivered and the main timer has run once after them (it
        writes the version button's text on every tick). */
    static bool waitForTimerTick (MainComponent& m);

    /** The main component as it draws now, also written to build/page-snapshots/<name>.png for a
        look by eye. */
    static juce::Image snapshot (MainComponent& m, const juce::String& name);

    /** True while any of the main component's four transfers runs. */
    static bool isAnyTransferRunning (MainComponent& m);

    static bool isChild (MainComponent& m, juce::Component& c) { return c.getParentComponent() == &m; }

    /** The requests the store received for path, in order. */
    std::vector<qvxfixture::LoggedRequest> requestsTo (const juce::String& path) const;

    /** Waits until the store has received count requests for path. */
    bool waitForRequests (const juce::String& path, size_t count) const;

    ScratchMachine machine;
    qvxfixture::FixtureStore store;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<QVXLibrary::MainWindow> window;
    int quits = 0;
};

/** Runs the message loop until every message posted before the call has been delivered. */
bool waitForPostedMessages();

/** Clicks button as the user does (the click travels through the message queue) and waits until
    it has been handled. */
bool click (juce::Button& button);
} // namespace qvxtest
