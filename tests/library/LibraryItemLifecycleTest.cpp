#include "library/LibraryItem.h"
#include "library/LibraryItemStatus.h"
#include "support/InstallerFixtures.h"
#include "support/MessageQueue.h"

#include "FixtureStore.h"

#include <gtest/gtest.h>

#include <thread>

// A row owns a transfer and two worker threads: deleting it must end them without killing a thread
// or waiting for a stalled server, and nothing they posted may reach the row afterwards.

namespace
{
/** Hears what a row's transfer reports. */
struct DownloadRecorder : AsyncUrl::Listener
{
    void downloadFinished (AsyncUrl*) override { results.add ("finished"); }
    void requestFailed (AsyncUrl*, const juce::String& message) override { results.add (message); }

    juce::StringArray results;
};
} // namespace

TEST (LibraryItemLifecycle, DeletingARowDuringAStalledDownloadEndsItAtOnce)
{
    qvxtest::resetProgramData();
    qvxfixture::FixtureStore store;
    ASSERT_TRUE (store.isRunning());

    auto reply = qvxfixture::Reply::bytes ({});
    reply.generatedBytes = 200000;
    reply.stallAfterBytes = 100000;
    store.setReply ("/api/download.php", reply);

    qvxtest::ScratchFolder cache;
    DownloadRecorder recorder;
    auto row = std::make_unique<LibraryItem>();
    row->setSize (640, row->itemHeight);
    row->getInstallerDownload().addListener (&recorder);
    row->getInstallerDownload().download (juce::URL (store.getAddress ("/api/download.php")), cache / "Product.zip");

    // The status timer shows the download's progress, the cancel button and the download colour.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return qvxtest::textOf (row->statusLabel).startsWith ("Downloading: "); }));
    EXPECT_TRUE (qvxtest::isMadeAndVisible (row->cancelButton));
    EXPECT_EQ (row->background.state, LibraryItemStatus::downloading);
    EXPECT_EQ (row->background.targetColour, LibraryItemStatus::getBackgroundColour (LibraryItemStatus::downloading));

    row.reset();

    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_TRUE (recorder.results.isEmpty());
    EXPECT_FALSE ((cache / "Product.zip").exists());
    EXPECT_FALSE ((cache / "Product.zip.part").exists());
    store.releaseStalls();
}

TEST (LibraryItemLifecycle, DeletingARowDuringAnInstallationWaitsForTheInstallerToFinish)
{
    qvxtest::ScratchMachine machine;
    const juce::String title ("Echo Tape");
    const auto pidFile = machine.scratch / "pid", release = machine.scratch / "release",
               done = machine.scratch / "done";

    // A disk image whose own install script runs until the test lets it finish.
    const auto work = machine.scratch / "image";
    qvxtest::writeTextFile (work.getChildFile (title).getChildFile (".scripts/install.sh"),
                            "#!/bin/bash\necho $$ > '" + pidFile.getFullPathName() + "'\nwhile [ ! -e '"
                                + release.getFullPathName() + "' ] ; do sleep 0.01 ; done\ntouch '"
                                + done.getFullPathName() + "'\n");
    const auto image = machine.scratch / (title + ".dmg");
    qvxtest::writeZip (image, work);

    qvxtest::RecordingListener late;
    auto row = std::make_unique<LibraryItem>();
    row->setSize (640, row->itemHeight);
    row->getInstaller().addListener (&late);
    row->getInstaller().title = title;
    row->getInstaller().packageFile = image;
    row->getInstaller().startThread();

    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return pidFile.loadFileAsString().trim().isNotEmpty(); }, 30000));
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return qvxtest::textOf (row->statusLabel) == "Installing..."; }));
    EXPECT_FALSE (qvxtest::isMadeAndVisible (row->cancelButton)) << "only a download can be cancelled";
    EXPECT_EQ (row->background.state, LibraryItemStatus::installing);

    // A half-done installation is never cut off: deleting the row waits for the script, which the
    // test lets finish once the wait has begun (the log says so).
    qvxtest::RecordingLogger log;
    std::thread releaser ([&] {
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;

        while (! log.contains ("waiting for the running script") && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (5);

        EXPECT_TRUE (qvxtest::isProcessRunning (pidFile.loadFileAsString().trim().getIntValue()));
        release.create();
    });

    row.reset();
    releaser.join();

    EXPECT_TRUE (done.existsAsFile());
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_TRUE (late.results.isEmpty());
}
