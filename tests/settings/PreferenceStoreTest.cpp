#include "settings/PreferenceStore.h"
#include "core/AtomicFile.h"
#include "core/FileStatus.h"
#include "settings/DataFolders.h"
#include "support/MessageQueue.h"
#include "support/TestSupport.h"
#include "support/UnusualFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace
{
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

class PreferenceStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { qvxtest::resetProgramData(); }
    void TearDown() override { qvxtest::resetProgramData(); }

    static PreferenceStore& store() { return *PreferenceStore::getInstance(); }
    static juce::File file() { return PreferenceStore::getPreferencesFile(); }

    /** Replaces the file from outside the program and makes sure its time differs from before. */
    static void editFromOutside (const juce::String& content)
    {
        const auto before = file().getLastModificationTime();
        file().replaceWithText (content);
        file().setLastModificationTime (before + juce::RelativeTime::seconds (5));
    }
};

juce::String crlf (juce::StringArray lines)
{
    return lines.joinIntoString ("\r\n");
}
} // namespace

TEST_F (PreferenceStoreTest, FirstStartCreatesFoldersAndWritesTheDefaultsInOrder)
{
    EXPECT_EQ (store().getPreference ("onlineMode"), "");
    EXPECT_TRUE (juce::File (getMakerFolder()).isDirectory());
    EXPECT_TRUE (juce::File (getClientDataFolder()).isDirectory());
    EXPECT_EQ (file().loadFileAsString(), "{}");

    setDefaultPreferences();

    const auto expected = crlf (
        { "{", "  \"autoLogin\": \"false\",", "  \"onlineMode\": \"true\",",
          "  \"au_path\": \"/Library/Audio/Plug-Ins/Components\",", "  \"vst_path\": \"/Library/Audio/Plug-Ins/VST\",",
          "  \"vst3_path\": \"/Library/Audio/Plug-Ins/VST3\",",
          "  \"aax_path\": \"/Library/Application Support/Avid/Audio/Plug-Ins\",", "  \"au_active\": \"true\",",
          "  \"vst_active\": \"true\",", "  \"vst3_active\": \"true\",", "  \"aax_active\": \"true\"", "}" });

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file().loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), expected);
}

TEST_F (PreferenceStoreTest, DefaultsFillOnlyEmptyValuesAndKeepTheKeyOrder)
{
    store().getPreference ("x");
    editFromOutside ("{ \"vst_path\": \"/mine\", \"autoLogin\": \"\", \"cart\": \"7\" }");

    setDefaultPreferences();

    auto all = store().getAllPreferences();
    auto* object = all.getDynamicObject();
    ASSERT_NE (object, nullptr);
    EXPECT_EQ (store().getPreference ("vst_path"), "/mine");
    EXPECT_EQ (store().getPreference ("autoLogin"), "false");
    EXPECT_EQ (object->getProperties().getName (0).toString(), "vst_path");
    EXPECT_EQ (object->getProperties().getName (1).toString(), "autoLogin");
    EXPECT_EQ (object->getProperties().getName (2).toString(), "cart");
    EXPECT_EQ (object->getProperties().getName (3).toString(), "onlineMode");
}

TEST_F (PreferenceStoreTest, OtherJsonTypesReadAsText)
{
    store().getPreference ("x");
    editFromOutside ("{ \"scrollStepSize\": 8, \"autoLogin\": true, \"empty\": \"\", \"half\": 2.5 }");

    EXPECT_EQ (store().getPreference ("scrollStepSize"), "8");
    EXPECT_EQ (store().getPreference ("autoLogin"), "1");
    EXPECT_FALSE (isPreferenceOn ("autoLogin"));
    EXPECT_EQ (store().getPreference ("empty"), "");
    EXPECT_EQ (store().getPreference ("missing"), "");
    EXPECT_EQ (store().getPreference ("half"), "2.5");
}

TEST_F (PreferenceStoreTest, FilesThatHoldNoObjectAreReplacedByAnEmptyObject)
{
    // An array is no set of preferences either: keeping it would make every later write vanish.
    // A hand-edited file nested tens of thousands deep would overflow the parser's stack.
    const juce::String deep = R"({ "a": )" + qvxtest::nestedJsonArrays (40000) + "}";

    // A byte-order mark alone made JUCE's decoding read a byte beyond the file's.
    for (auto content : { juce::String ("not json"), juce::String(), juce::String ("   \r\n "), juce::String ("[]"),
                          juce::String ("[1, 2]"), juce::String ("\"text\""), juce::String ("{ \"a\": "), deep,
                          juce::String::charToString (0xfeff) })
    {
        SCOPED_TRACE (content.substring (0, 20));
        qvxtest::resetProgramData();
        juce::File (getClientDataFolder()).createDirectory();
        file().replaceWithText (content);

        EXPECT_EQ (store().getPreference ("onlineMode"), "");
        EXPECT_EQ (file().loadFileAsString(), "{}");

        store().setPreference ("onlineMode", "true");
        EXPECT_EQ (store().getPreference ("onlineMode"), "true");
        EXPECT_TRUE (file().loadFileAsString().contains ("\"onlineMode\": \"true\""));
    }
}

TEST_F (PreferenceStoreTest, AFileLongerThanTheProgramWritesCountsAsDamaged)
{
    // Hundreds of megabytes of blanks before a valid object took the memory and held the window
    // up for seconds; a link to an endless device would never be read to its end.
    const auto object = juce::String ("{ \"onlineMode\": \"true\" }");
    const auto padded = [&object] (size_t length) {
        return juce::String::repeatedString (" ", (int) (length - (size_t) object.length())) + object;
    };

    const struct
    {
        const char* name;
        std::function<void()> write;
        const char* onlineMode;
    } cases[] = {
        { "as long as allowed", [&] { file().replaceWithText (padded (PreferenceStore::maxFileBytes)); }, "true" },
        { "a byte longer", [&] { file().replaceWithText (padded (PreferenceStore::maxFileBytes + 1)); }, "" },
        { "a link to an endless device",
          [] { ASSERT_EQ (::symlink ("/dev/zero", file().getFullPathName().toRawUTF8()), 0); }, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        qvxtest::resetProgramData();
        juce::File (getClientDataFolder()).createDirectory();
        c.write();

        EXPECT_EQ (store().getPreference ("onlineMode"), c.onlineMode);

        if (*c.onlineMode == 0)
        {
            // Replaced by an empty object, as a file that does not parse is.
            EXPECT_FALSE (file().isSymbolicLink());
            EXPECT_EQ (file().loadFileAsString(), "{}");
        }
    }
}

TEST_F (PreferenceStoreTest, WhatIsNoRegularFileIsReplacedByAnEmptyObjectAtOnce)
{
    // A FIFO would leave the window unmade and the process unending (and every later start silent,
    // as the first one holds the lock); a link to an endless device would take gigabytes.
    for (const auto kind : { qvxtest::Unusual::fifo, qvxtest::Unusual::endlessLink, qvxtest::Unusual::linkLoop,
                             qvxtest::Unusual::socket })
    {
        SCOPED_TRACE (qvxtest::describe (kind));
        qvxtest::resetProgramData();
        qvxtest::makeUnusual (kind, file());

        juce::String onlineMode = "unread";
        ASSERT_TRUE (qvxtest::readsPromptly (kind, file(), [&] { onlineMode = store().getPreference ("onlineMode"); }));
        EXPECT_EQ (onlineMode, "");
        EXPECT_FALSE (file().isSymbolicLink());
        EXPECT_EQ (file().loadFileAsString(), "{}");

        setDefaultPreferences();
        EXPECT_TRUE (file().loadFileAsString().contains ("\"onlineMode\": \"true\""));
    }
}

TEST_F (PreferenceStoreTest, AFileThatCannotBeReadIsLeftAsItIsAndTheRunUsesTheDefaults)
{
    // The program must not start on the first-launch page and save the defaults over the user's
    // settings.
    const juce::String users = "{ \"firstLaunchCompleted\": \"true\", \"vst_path\": \"/mine\" }";
    const auto kind = qvxtest::Unusual::unreadable;
    qvxtest::makeUnusual (kind, file(), users.toStdString());
    const auto inode = FileStatus::of (file(), false).inode;

    juce::String firstLaunchCompleted = "unread";
    ASSERT_TRUE (qvxtest::readsPromptly (kind, file(), [&] {
        firstLaunchCompleted = store().getPreference ("firstLaunchCompleted");
    }));
    EXPECT_EQ (firstLaunchCompleted, "");

    // Every write of the run stays in the program.
    setDefaultPreferences();
    store().setPreference ("vst_path", "/elsewhere");
    store().setPreference ("window", "10 10 700 800");
    EXPECT_EQ (store().getPreference ("vst_path"), "/elsewhere");
    EXPECT_EQ (store().getPreference ("onlineMode"), "true");

    ASSERT_EQ (::chmod (file().getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (FileStatus::of (file(), false).inode, inode);
    EXPECT_EQ (file().loadFileAsString(), users);

    // The next start reads them.
    PreferenceStore::deleteInstance();
    EXPECT_EQ (store().getPreference ("vst_path"), "/mine");
    EXPECT_EQ (store().getPreference ("firstLaunchCompleted"), "true");
}

TEST_F (PreferenceStoreTest, AReadThatFindsNoDescriptorFreeIsTriedAgainAndNoSettingIsLost)
{
    if (! qvxtest::canRunOutOfDescriptors())
        GTEST_SKIP() << "this build's virtual call checks need descriptors of their own";

    // Descriptors run short for a moment (a burst of downloads and scans on other threads). Such a
    // read leaves the file and the values in hand as they are; the next read or store loads the
    // file, and every later save reaches the disk.
    const auto readWithNoDescriptorFree = [] (const juce::String& key) {
        const qvxtest::ScopedNoFreeDescriptors noDescriptors;
        return store().getPreference (key);
    };

    // At the first load: the program must not take the user's settings for a first start.
    qvxtest::makeUnusual (qvxtest::Unusual::noDescriptor, file(), R"({ "firstLaunchCompleted": "true" })");
    EXPECT_EQ (readWithNoDescriptorFree ("firstLaunchCompleted"), "");
    EXPECT_EQ (store().getPreference ("firstLaunchCompleted"), "true");

    // At a reload after an outside edit, then a store before any other read.
    store().setPreference ("a", "1");
    editFromOutside (R"({ "firstLaunchCompleted": "true", "a": "2", "b": "x" })");
    EXPECT_EQ (readWithNoDescriptorFree ("a"), "1");
    store().setPreference ("c", "3");

    const auto saved = juce::JSON::parse (file().loadFileAsString());
    EXPECT_EQ (saved["a"].toString(), "2");
    EXPECT_EQ (saved["b"].toString(), "x");
    EXPECT_EQ (saved["c"].toString(), "3");

    // And later saves go on reaching the disk.
    store().setPreference ("c", "4");
    PreferenceStore::deleteInstance();
    EXPECT_EQ (store().getPreference ("c"), "4");
    EXPECT_EQ (store().getPreference ("firstLaunchCompleted"), "true");
}

TEST_F (PreferenceStoreTest, AFolderInThePlaceOfTheFile)
{
    juce::File (getClientDataFolder()).createDirectory();

    // An empty folder is replaced by the file.
    file().createDirectory();
    EXPECT_EQ (store().getPreference ("a"), "");
    EXPECT_TRUE (file().existsAsFile());
    store().setPreference ("a", "1");
    EXPECT_EQ (store().getPreference ("a"), "1");

    // A folder with something in it stays; nothing can be saved, and nothing breaks.
    qvxtest::resetProgramData();
    juce::File (getClientDataFolder()).createDirectory();
    file().getChildFile ("keep").create();
    EXPECT_EQ (store().getPreference ("a"), "");
    store().setPreference ("a", "1");
    EXPECT_TRUE (file().getChildFile ("keep").existsAsFile());
    EXPECT_EQ (store().getPreference ("a"), "");

    // It is looked at once, not again (and announced to every listener) at every read.
    ChangeCounter counter;
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    store().addChangeListener (&counter);

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (store().getPreference ("a"), "");

    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_EQ (counter.count, 0);
    store().removeChangeListener (&counter);
}

TEST_F (PreferenceStoreTest, OutsideEditsAreNoticedAtTheNextReadAndOwnWritesCauseNoReload)
{
    store().setPreference ("a", "1");
    store().getPreference ("a");

    editFromOutside ("{ \"a\": \"2\" }");
    EXPECT_EQ (store().getPreference ("a"), "2");

    // A write that comes before the next read overwrites an outside edit.
    editFromOutside ("{ \"a\": \"3\", \"b\": \"x\" }");
    store().setPreference ("c", "4");
    EXPECT_EQ (store().getPreference ("a"), "2");
    EXPECT_EQ (store().getPreference ("b"), "");

    // After its own save the store does not parse the file again: a change that keeps the file's
    // time is not seen.
    struct stat saved
    {
    };
    ASSERT_EQ (::stat (file().getFullPathName().toRawUTF8(), &saved), 0);
    file().replaceWithText ("{ \"a\": \"5\" }");
    const timespec times[2] { saved.st_atim, saved.st_mtim };
    ASSERT_EQ (::utimensat (AT_FDCWD, file().getFullPathName().toRawUTF8(), times, 0), 0);
    EXPECT_EQ (store().getPreference ("a"), "2");
}

TEST_F (PreferenceStoreTest, StoresAndReloadsAreAnnouncedOnTheMessageThreadAndReadsAreNot)
{
    ChangeCounter counter;

    store().setPreference ("a", "1");
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    store().addChangeListener (&counter);

    store().setPreference ("a", "2");
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_EQ (counter.count, 1);

    // A read that finds the file as the store left it changes nothing and says nothing.
    EXPECT_EQ (store().getPreference ("a"), "2");
    ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
    EXPECT_EQ (counter.count, 1);

    // Another program's edit, found by a reader on another thread, is announced on this one.
    editFromOutside ("{ \"a\": \"3\" }");
    std::thread reader ([] { EXPECT_EQ (store().getPreference ("a"), "3"); });
    reader.join();
    EXPECT_TRUE (qvxtest::pumpUntil ([&counter] { return counter.count == 2; }));

    store().removeChangeListener (&counter);
}

TEST_F (PreferenceStoreTest, AValueStoredAlreadyIsNeitherWrittenNorAnnounced)
{
    ChangeCounter counter;

    struct Case
    {
        const char* key;
        const char* value;
        bool written;
    };

    // The file holds { "a": "x", "n": 8 }. A number of the same text is written, as text.
    const Case cases[] = {
        { "a", "x", false }, { "a", "X", true }, { "a", "", true }, { "b", "", true }, { "n", "8", true },
    };

    const auto fileIdentity = [] {
        struct stat info
        {
        };
        return ::stat (file().getFullPathName().toRawUTF8(), &info) == 0 ? (long long) info.st_ino : -1LL;
    };

    store().addChangeListener (&counter);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " = \"" + c.value + "\"");
        store().getPreference ("x");
        editFromOutside ("{ \"a\": \"x\", \"n\": 8 }");
        EXPECT_EQ (store().getPreference ("a"), "x");
        ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());
        counter.count = 0;
        const auto before = fileIdentity();

        store().setPreference (c.key, c.value);
        ASSERT_TRUE (qvxtest::pumpUntilEarlierMessagesDelivered());

        EXPECT_EQ (fileIdentity() != before, c.written);
        EXPECT_EQ (counter.count, c.written ? 1 : 0);
        EXPECT_EQ (store().getPreference (c.key), c.value);

        if (c.written)
        {
            EXPECT_TRUE (file().loadFileAsString().contains ("\"" + juce::String (c.key) + "\": \"" + c.value + "\""));
        }
    }

    store().removeChangeListener (&counter);
}

TEST_F (PreferenceStoreTest, DeletedFileIsCreatedAgainAtTheNextRead)
{
    store().setPreference ("a", "1");
    file().deleteFile();

    EXPECT_EQ (store().getPreference ("a"), "");
    EXPECT_EQ (file().loadFileAsString(), "{}");
}

TEST_F (PreferenceStoreTest, ASaveThatFailsMidwayLeavesThePreviousFileWhole)
{
    store().setPreference ("window", "10 10 700 800");
    const auto before = file().loadFileAsString();

    // A file-size limit makes the write fail part of the way through, as a full disk would.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ::getrlimit (RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    limited.rlim_cur = 4096;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limited), 0);

    store().setPreference ("big", juce::String::repeatedString ("x", 100000));

    ::setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_EQ (file().loadFileAsString(), before);
    EXPECT_EQ (
        juce::File (getClientDataFolder()).findChildFiles (juce::File::findFilesAndDirectories, false, ".*").size(), 0)
        << "no temporary file is left behind";

    // Until the next reload the program still has the value it was given.
    EXPECT_EQ (store().getPreference ("big").length(), 100000);
}

TEST_F (PreferenceStoreTest, ReadersOnFourThreadsWhileTheMessageThreadWrites)
{
    store().setPreference ("counter", "0");
    store().setPreference ("au_path", "/here");

    std::atomic<bool> stop { false };
    std::atomic<int> badReads { 0 }, reads { 0 };
    std::vector<std::thread> readers;

    for (int t = 0; t < 4; ++t)
        readers.emplace_back ([&] {
            while (! stop)
            {
                const auto value = store().getPreference ("counter");
                const auto path = store().getPreference ("au_path");

                if (value.isEmpty() || ! value.containsOnly ("0123456789") || path != "/here")
                    ++badReads;

                ++reads;
            }
        });

    for (int i = 1; i <= 300; ++i)
        store().setPreference ("counter", juce::String (i));

    stop = true;

    for (auto& reader : readers)
        reader.join();

    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (badReads.load(), 0);
    EXPECT_EQ (store().getPreference ("counter"), "300");
    EXPECT_TRUE (file().loadFileAsString().contains ("\"counter\": \"300\""));
}

TEST (AtomicFile, ReplacesTheTargetWithTheGivenModeAndLeavesNoTemporaryFile)
{
    qvxtest::ScratchFolder scratch;
    const auto target = scratch / "user.conf";
    target.replaceWithText ("old");

    ASSERT_TRUE (writeFileAtomically (target, juce::String ("new"), 0600));

    struct stat info
    {
    };
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (scratch.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    // No folder, no file: a failure, and nothing is created.
    EXPECT_FALSE (writeFileAtomically (scratch / "missing/x.conf", juce::String ("x")));
    EXPECT_FALSE ((scratch / "missing").exists());
}
