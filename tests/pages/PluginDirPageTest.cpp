/*
 * Tests the plug-in folder page: how it counts what lies directly in a folder, how showing it
 * reads each format's "<key>_active" and "<key>_path" preferences, how toggles and the folder
 * chooser store their changes, and that its listener hears of a confirmation only when the page is
 * left after a change. Folder choosing goes through qvxtest::RecordingDesktop, which answers with
 * queued files and records titles and starting folders. The last two tests run the page inside the
 * main component harness, on the first launch and on a later visit that starts a scan.
 */
#include "pages/PluginDirPage.h"
#include "settings/PreferenceStore.h"
#include "support/InstallerFixtures.h"
#include "support/MainComponentHarness.h"
#include "support/RecordingDesktop.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using qvxtest::waitForPostedMessages;

// Counts confirmations and page closes. Because pageClosed calls pageHidden, closing the page
// through this recorder also runs whatever the page does when it is left.
struct ConfirmationRecorder : PluginDirPage::Listener, ClosablePageView::PageListener
{
    void pluginDirectoriesConfirmed (PluginDirPage*) override { ++confirmations; }

    // As the main component does: closing switches to another page, which leaves this one.
    void pageClosed (ClosablePageView* page) override
    {
        ++closes;
        page->pageHidden();
    }

    int confirmations = 0, closes = 0;
};

/** A plug-in folder page on a fresh profile whose four folders lie in a scratch folder. */
class PluginDirPageTest : public ::testing::Test
{
protected:
    // Each test starts from reset program data with all four formats switched on and pointed at
    // scratch folders that do not exist yet, so every count starts at zero until a test adds
    // bundles.
    void SetUp() override
    {
        qvxtest::resetProgramData();

        // Each key gives two preferences, for example "vst3_active" and "vst3_path".
        for (auto* key : { "au", "vst", "vst3", "aax" })
        {
            preferences().setPreference (juce::String (key) + "_active", "true");
            preferences().setPreference (juce::String (key) + "_path", folderOf (key).getFullPathName());
        }

        page.addListener (&recorder);
        page.addPageListener (&recorder);
    }

    // Resetting again keeps these preferences from reaching later tests.
    void TearDown() override { qvxtest::resetProgramData(); }

    static PreferenceStore& preferences() { return *PreferenceStore::getInstance(); }

    // For example, folderOf ("au") is "<scratch>/folders/au".
    juce::File folderOf (const juce::String& key) const { return scratch / ("folders/" + key); }

    qvxtest::ScratchFolder scratch { "plugin-dir-page" };
    PluginDirPage page;
    ConfirmationRecorder recorder;
};

// A failed ASSERT here returns only from this helper; the calling test carries on after it.
void makeFolder (const juce::File& folder)
{
    ASSERT_TRUE (folder.createDirectory());
}

void makeFile (const juce::File& file)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("x"));
}
} // namespace

// Counting is case-insensitive and only looks one level deep, and a plain file, a missing folder
// or a relative path counts as nothing.
TEST_F (PluginDirPageTest, CountsWhatLiesDirectlyInTheFolderIgnoringCase)
{
    const auto folder = scratch / "mixed";
    qvxtest::makeBundle (folder.getChildFile ("Alpha.vst3"), "1.0.0");
    makeFolder (folder.getChildFile ("Beta.VST3"));    // the case of the extension does not matter
    makeFile (folder.getChildFile ("Gamma.vst3"));     // a plain file with the extension counts too
    makeFolder (folder.getChildFile (".Hidden.vst3")); // hidden entries count
    qvxtest::makeBundle (folder.getChildFile ("Nested/Delta.vst3"), "1.0.0"); // nested content does not
    makeFolder (folder.getChildFile ("Epsilon.vst"));
    makeFile (folder.getChildFile ("notes.txt"));
    makeFile (scratch / "plain.vst3");

    // A path that is not absolute would be read against the working folder, which holds a bundle.
    const auto previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
    // The relative row's folder holds a bundle, so a count of zero for it shows that the relative
    // path was not read against the working folder.
    makeFolder (scratch / "relative/Zeta.vst3");
    // The working folder becomes the scratch folder, the parent of "relative", so reading
    // "relative" against it would find Zeta.vst3.
    ASSERT_TRUE ((scratch / "relative").getParentDirectory().setAsCurrentWorkingDirectory());

    struct Row
    {
        const char* description;
        juce::String path;
        const char* extension;
        int count;
    };

    const Row rows[] = {
        { "bundles, files and hidden ones", folder.getFullPathName(), "vst3", 4 },
        { "another format's extension", folder.getFullPathName(), "vst", 1 },
        { "none of that format", folder.getFullPathName(), "component", 0 },
        { "missing folder", (scratch / "missing").getFullPathName(), "vst3", 0 },
        { "a plain file", (scratch / "plain.vst3").getFullPathName(), "vst3", 0 },
        { "no folder at all", "", "vst3", 0 },
        { "a relative path", "relative", "vst3", 0 },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.description);
        EXPECT_EQ (PluginDirPage::countBundles (row.path, row.extension), row.count);
    }

    // The working folder is restored before the remaining checks, so later tests see the one they
    // started with.
    previousWorkingFolder.setAsCurrentWorkingDirectory();

    EXPECT_EQ (PluginDirPage::describeCount (0), "No plugins in directory");
    // The wording has no singular form: one gives "1 plugins in directory".
    EXPECT_EQ (PluginDirPage::describeCount (1), "1 plugins in directory");
    EXPECT_EQ (PluginDirPage::describeCount (12), "12 plugins in directory");
}

// The au folder holds two bundles directly and a third one level down, so its count is 2. VST3 is
// switched off outright, and AAX is stored as "yes", which also reads as off.
TEST_F (PluginDirPageTest, ShowingReadsTheWantedFormatsAndCountsTheirFolders)
{
    qvxtest::makeBundle (folderOf ("au").getChildFile ("One.component"), "1.0.0");
    qvxtest::makeBundle (folderOf ("au").getChildFile ("Two.component"), "1.0.0");
    qvxtest::makeBundle (folderOf ("au").getChildFile ("Sub/Three.component"), "1.0.0");
    preferences().setPreference ("vst3_active", "false");
    preferences().setPreference ("aax_active", "yes"); // only "true" counts as wanted
    preferences().setPreference ("vst_path", (scratch / "missing").getFullPathName());

    page.pageShown();

    EXPECT_EQ (page.titleLabel.getText(), "Audio Plugin Directories");
    EXPECT_EQ (page.auPathEditor.getText(), folderOf ("au").getFullPathName());
    EXPECT_EQ (page.auCountLabel.getText(), "2 plugins in directory");
    // The VST folder was pointed at a missing folder, which counts as no plug-ins rather than
    // failing.
    EXPECT_EQ (page.vstCountLabel.getText(), "No plugins in directory");
    EXPECT_TRUE (page.auToggle.getToggleState());

    // A format that is switched off keeps its toggle, visible and off, so it can be switched back
    // on.
    for (auto* toggle : { &page.vst3Toggle, &page.aaxToggle })
    {
        EXPECT_TRUE (toggle->isVisible());
        EXPECT_FALSE (toggle->getToggleState());
    }

    // Only the rest of a switched-off row disappears: its path editor, browse button and count.
    for (auto* hidden : std::initializer_list<juce::Component*> { &page.vst3PathEditor, &page.vst3BrowseButton,
                                                                  &page.vst3CountLabel, &page.aaxPathEditor })
        EXPECT_FALSE (hidden->isVisible());

    // A later visit: the close button, no welcome.
    EXPECT_TRUE (page.closeButton.isVisible());

    for (auto* hidden :
         std::initializer_list<juce::Component*> { &page.welcomeLabel, &page.explanationLabel, &page.confirmButton })
        EXPECT_FALSE (hidden->isVisible());

    // Showing the page alone never confirms anything.
    EXPECT_EQ (recorder.confirmations, 0);
}

TEST_F (PluginDirPageTest, SwitchingAFormatOffHidesItsRowAtOnceAndStopsItsCount)
{
    page.pageShown();
    EXPECT_EQ (page.vstCountLabel.getText(), "No plugins in directory");

    // A click stores the preference straight away and marks the page as changed; leaving the page
    // later is what tells the listener.
    ASSERT_TRUE (qvxtest::click (page.vstToggle));
    EXPECT_EQ (preferences().getPreference ("vst_active"), "false");
    EXPECT_TRUE (page.settingsChanged);

    for (auto* hidden :
         std::initializer_list<juce::Component*> { &page.vstPathEditor, &page.vstBrowseButton, &page.vstCountLabel })
        EXPECT_FALSE (hidden->isVisible());

    // Its label keeps the old count while the format is off, and counts again once it is on.
    qvxtest::makeBundle (folderOf ("vst").getChildFile ("One.vst"), "1.0.0");
    // The bundle added while VST is off is not counted by showing the page again, so the label
    // keeps its old "No plugins" text.
    page.pageShown();
    EXPECT_EQ (page.vstCountLabel.getText(), "No plugins in directory");

    ASSERT_TRUE (qvxtest::click (page.vstToggle));
    EXPECT_EQ (preferences().getPreference ("vst_active"), "true");
    EXPECT_TRUE (page.vstCountLabel.isVisible());
    // Switching the format back on counts its folder again at once, now finding One.vst.
    EXPECT_EQ (page.vstCountLabel.getText(), "1 plugins in directory");
}

// Each row runs on a fresh page with its own listener, after SetUp has reset the preferences. The
// rows show that the page notes whether anything was done, not whether the end state differs: a
// toggle clicked twice still confirms once, and a cancelled chooser does not confirm.
TEST_F (PluginDirPageTest, LeavingTellsTheListenerOnlyAfterAChange)
{
    qvxtest::RecordingDesktop desktop;
    const auto chosen = scratch / "chosen";
    makeFolder (chosen);
    qvxtest::makeBundle (chosen.getChildFile ("Picked.vst3"), "1.0.0");

    struct Row
    {
        const char* description;
        std::function<void (PluginDirPage&)> act;
        int confirmations;
    };

    const Row rows[] = {
        { "nothing changed", [] (PluginDirPage&) {}, 0 },
        { "a switch clicked", [] (PluginDirPage& p) { ASSERT_TRUE (qvxtest::click (p.aaxToggle)); }, 1 },
        { "a switch clicked twice",
          [] (PluginDirPage& p) {
              ASSERT_TRUE (qvxtest::click (p.aaxToggle));
              ASSERT_TRUE (qvxtest::click (p.aaxToggle));
          },
          1 },
        { "a folder chosen",
          [&desktop, &chosen] (PluginDirPage& p) {
              desktop.chooserAnswers.push_back (chosen);
              ASSERT_TRUE (qvxtest::click (p.vst3BrowseButton));
          },
          1 },
        { "the chooser cancelled",
          [&desktop] (PluginDirPage& p) {
              // An empty file stands for a cancelled chooser.
              desktop.chooserAnswers.push_back (juce::File());
              ASSERT_TRUE (qvxtest::click (p.vst3BrowseButton));
          },
          0 },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.description);
        // SetUp is called again so each row starts from the same preferences, including the VST3
        // path that the chosen-folder row changed.
        SetUp();
        PluginDirPage fresh;
        ConfirmationRecorder listener;
        fresh.addListener (&listener);
        fresh.pageShown();

        row.act (fresh);
        fresh.pageHidden();
        EXPECT_EQ (listener.confirmations, row.confirmations);

        // Leaving again without a new change tells nothing more.
        fresh.pageShown();
        fresh.pageHidden();
        EXPECT_EQ (listener.confirmations, row.confirmations);
    }

    // The chooser was shown with the row's title, starting at its folder; only a chosen folder was
    // stored and shown.
    EXPECT_EQ (desktop.chooserTitles, juce::StringArray ("VST3 Plugin Directory", "VST3 Plugin Directory"));
    // The chooser starts at the folder stored for its row, here the scratch VST3 folder set in
    // SetUp.
    EXPECT_EQ (desktop.chooserStarts[0], folderOf ("vst3"));
    EXPECT_EQ (preferences().getPreference ("vst3_path"), folderOf ("vst3").getFullPathName())
        << "the cancelled chooser of the last row changed nothing";
}

TEST_F (PluginDirPageTest, AChosenFolderIsStoredShownAndCounted)
{
    qvxtest::RecordingDesktop desktop;
    const auto chosen = scratch / "chosen";
    qvxtest::makeBundle (chosen.getChildFile ("Picked.vst3"), "1.0.0");
    page.pageShown();

    desktop.chooserAnswers.push_back (chosen);
    ASSERT_TRUE (qvxtest::click (page.vst3BrowseButton));
    // The chosen folder is stored, shown in the editor and counted in a single click.
    EXPECT_EQ (preferences().getPreference ("vst3_path"), chosen.getFullPathName());
    EXPECT_EQ (page.vst3PathEditor.getText(), chosen.getFullPathName());
    EXPECT_EQ (page.vst3CountLabel.getText(), "1 plugins in directory");

    // A folder preference that is not an absolute path gives the chooser no starting folder.
    preferences().setPreference ("au_path", "Library/Components");
    ASSERT_TRUE (qvxtest::click (page.auBrowseButton));
    EXPECT_EQ (desktop.chooserStarts.getLast(), juce::File());
    EXPECT_EQ (preferences().getPreference ("au_path"), "Library/Components");
    EXPECT_EQ (page.auPathEditor.getText(), "Library/Components");
}

// On the first launch the close button is hidden and a welcome, an explanation and a Confirm
// button are shown in its place.
TEST_F (PluginDirPageTest, ConfirmOnTheFirstLaunchLeavesThePageAndTellsTheListenerOnce)
{
    page.firstLaunch = true;
    page.pageShown();

    EXPECT_FALSE (page.closeButton.isVisible());

    for (auto* shown :
         std::initializer_list<juce::Component*> { &page.welcomeLabel, &page.explanationLabel, &page.confirmButton })
        EXPECT_TRUE (shown->isVisible());

    EXPECT_EQ (page.welcomeLabel.getText(), "Welcome!");

    // The click on the hidden close button comes a moment after the one on "Confirm".
    ASSERT_TRUE (qvxtest::click (page.confirmButton));
    // Confirm leaves the page through a click on the close button that is posted for later, so the
    // counts are read only after the posted messages have run; the close runs pageHidden, which
    // makes the single confirmation.
    ASSERT_TRUE (waitForPostedMessages());
    EXPECT_EQ (recorder.closes, 1);
    EXPECT_EQ (recorder.confirmations, 1);
}

// The content column is 560 pixels wide, centred with its left edge at (1000 - 560) / 2 = 220. At
// 500 pixels it leaves 30 pixels on each side and shrinks to 440. The first launch makes the
// column 184 pixels taller and puts the heading at 133 instead of 4, below the welcome text.
TEST_F (PluginDirPageTest, LayoutCentresAColumnOfAtMost560Pixels)
{
    struct Row
    {
        int width;
        bool firstLaunch;
        juce::Rectangle<int> content;
        int top; // the heading's y inside the content
    };

    const Row rows[] = {
        { 1000, false, { 220, 20, 560, 279 }, 4 },
        { 500, false, { 30, 20, 440, 279 }, 4 },
        { 1000, true, { 220, 20, 560, 463 }, 133 },
        { 500, true, { 30, 20, 440, 463 }, 133 },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.width) + (row.firstLaunch ? " first launch" : ""));
        page.firstLaunch = row.firstLaunch;
        page.setSize (row.width, 700);
        page.pageShown();

        // Everything inside the column is placed from its width c, so the same checks hold for 560
        // and 440.
        const auto c = row.content.getWidth();
        EXPECT_EQ (page.contentComponent.getBounds(), row.content);
        // The close button keeps a 20-pixel margin from the page's right edge: 34 wide, starting
        // 54 from the right.
        EXPECT_EQ (page.closeButton.getBounds(), juce::Rectangle<int> (row.width - 54, 10, 34, 34));
        EXPECT_EQ (page.titleLabel.getBounds(), juce::Rectangle<int> (0, row.top, c, 35));

        const std::initializer_list<std::tuple<juce::ToggleButton*, TextField*, juce::TextButton*, juce::Label*>>
            formats { { &page.auToggle, &page.auPathEditor, &page.auBrowseButton, &page.auCountLabel },
                      { &page.vstToggle, &page.vstPathEditor, &page.vstBrowseButton, &page.vstCountLabel },
                      { &page.vst3Toggle, &page.vst3PathEditor, &page.vst3BrowseButton, &page.vst3CountLabel },
                      { &page.aaxToggle, &page.aaxPathEditor, &page.aaxBrowseButton, &page.aaxCountLabel } };
        // The format rows hang from the heading, 55 pixels apart. With the heading at 4, the
        // toggles sit at 59, 114, 169 and 224.
        auto y = row.top;

        for (auto& [toggle, editor, browse, count] : formats)
        {
            EXPECT_EQ (toggle->getBounds(), juce::Rectangle<int> (0, y + 55, 120, 34));
            // The editor runs from 120 to c - 44, leaving 10 pixels before the browse button at c
            // - 34; at c = 560 that is 120 to 516, then 526 to 560.
            EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (120, y + 47, c - 164, 34));
            EXPECT_EQ (browse->getBounds(), juce::Rectangle<int> (c - 34, y + 55, 34, 34));
            // The count sits 19 pixels below its editor in the same column, so it reads as a
            // caption under the path.
            EXPECT_EQ (count->getBounds(), juce::Rectangle<int> (120, y + 66, c - 164, 34));
            y += 55;
        }

        if (row.firstLaunch)
        {
            EXPECT_EQ (page.welcomeLabel.getBounds(), juce::Rectangle<int> (0, 4, c, 35));
            EXPECT_EQ (page.explanationLabel.getBounds(), juce::Rectangle<int> (0, 48, c, 70));
            // Confirm is right-aligned in the column: at c = 560 it starts at 400.
            EXPECT_EQ (page.confirmButton.getBounds(), juce::Rectangle<int> (c - 160, 408, 160, 34));
        }
    }
}

//==============================================================================
namespace
{
/** The page in the main component, against the harness's store and scratch machine. */
class PluginDirPageGui : public qvxtest::MainComponentHarness
{
protected:
    // Only the start of an analysis is counted; the status and completion calls are ignored.
    struct ScanCounter : InstallationAnalyzer::Listener
    {
        void analysisStatusChanged (InstallationAnalyzer*, juce::String) override {}
        void installationAnalysisCompleted (InstallationAnalyzer*) override {}
        void analysisStarted (InstallationAnalyzer*) override { ++scans; }
        int scans = 0;
    };

    /** How many pixels of area (in m's coordinates) are light, as text on the dark page is. */
    static int countLightPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.7f)
                    ++count;

        return count;
    }
};
} // namespace

// Opened on the first launch, the main component shows this page first. Confirming ends the first
// launch for good: the preference is stored, the flag is cleared, and a later visit shows the
// ordinary page.
TEST_F (PluginDirPageGui, FirstLaunchWelcomesAndConfirmStartsTheSessionOnce)
{
    auto& m = openWindow (Launch::first);
    auto& page = m.pluginDirPage;
    ConfirmationRecorder recorder;
    page.addListener (&recorder);

    ASSERT_EQ (m.getShownPage(), &page);
    // An x of 70 puts the 560-pixel column in the middle of a 700-pixel page; the height and
    // heading are the first-launch ones from the layout test.
    EXPECT_EQ (page.contentComponent.getBounds(), juce::Rectangle<int> (70, 20, 560, 463));
    EXPECT_EQ (page.titleLabel.getY(), 133);
    EXPECT_EQ (page.confirmButton.getBounds(), juce::Rectangle<int> (400, 408, 160, 34));
    EXPECT_FALSE (page.closeButton.isVisible());

    // The scratch machine's folders, empty.
    EXPECT_EQ (page.auPathEditor.getText(), machine.folderOf (PluginFormatTable::au).getFullPathName());
    EXPECT_EQ (page.aaxPathEditor.getText(), machine.folderOf (PluginFormatTable::aax).getFullPathName());
    EXPECT_EQ (page.vst3CountLabel.getText(), "No plugins in directory");

    // The folders are shown, not typed: the shown ones are editors that only select and copy.
    for (auto* field : { &page.auPathEditor, &page.vstPathEditor })
    {
        // The path fields show their text through an editor that exists while the page is shown;
        // it is read-only, so the folders can only be changed through the browse buttons.
        ASSERT_NE (field->getEditor(), nullptr);
        EXPECT_TRUE (field->getEditor()->isReadOnly());
        EXPECT_EQ (field->getEditor()->getText(), field->getText());
    }

    const auto image = snapshot (m, "plugin-dir-first-launch");
    // The snapshot must show readable text in the welcome label and in the AU toggle, not just
    // laid-out components.
    EXPECT_GT (countLightPixels (image, m.getLocalArea (&page.welcomeLabel, page.welcomeLabel.getLocalBounds())), 50);
    EXPECT_GT (countLightPixels (image, m.getLocalArea (&page.auToggle, page.auToggle.getLocalBounds())), 10);

    ASSERT_TRUE (qvxtest::click (page.confirmButton));
    // Confirming starts the session, and the checks wait until the library has loaded.
    ASSERT_TRUE (waitForLibrary (m));
    EXPECT_EQ (recorder.confirmations, 1);
    EXPECT_EQ (preferences().getPreference ("firstLaunchCompleted"), "true");
    EXPECT_FALSE (page.firstLaunch);
    EXPECT_EQ (page.auPathEditor.getEditor(), nullptr) << "a page that was left keeps no editor";
    EXPECT_EQ (page.auPathEditor.getText(), machine.folderOf (PluginFormatTable::au).getFullPathName());

    // Shown again later, it is an ordinary page with its close button.
    m.showPage (PageIndex::pluginDirPage);
    EXPECT_TRUE (page.closeButton.isVisible());
    EXPECT_FALSE (page.confirmButton.isVisible());
    EXPECT_EQ (page.titleLabel.getY(), 4);
}

// Leaving the page without a change starts no scan, even after a timer tick in which one could
// start. Choosing a new VST3 folder and then leaving starts exactly one scan, and that scan finds
// the catalog product in the chosen folder with its path and version.
TEST_F (PluginDirPageGui, LeavingAfterAChosenFolderScansItOnce)
{
    qvxtest::RecordingDesktop desktop;
    auto& m = start();
    ASSERT_TRUE (waitForIdle (m));

    ScanCounter counter;
    m.installationAnalyzer.addListener (&counter);
    auto& page = m.pluginDirPage;

    // Opened and left without a change: no scan.
    m.showPage (PageIndex::pluginDirPage);
    ASSERT_TRUE (qvxtest::click (page.closeButton));
    EXPECT_EQ (m.currentPage, PageIndex::libraryPage);
    ASSERT_TRUE (waitForTimerTick (m));
    EXPECT_EQ (counter.scans, 0);

    // A new VST3 folder that holds a product of the catalog.
    const auto chosen = machine.scratch / "Chosen VST3";
    qvxtest::makeBundle (chosen.getChildFile ("Tidewell.vst3"), "9.1.0");
    desktop.chooserAnswers.push_back (chosen);

    m.showPage (PageIndex::pluginDirPage);
    ASSERT_TRUE (qvxtest::click (page.vst3BrowseButton));
    EXPECT_EQ (page.vst3CountLabel.getText(), "1 plugins in directory");
    snapshot (m, "plugin-dir-later-visit");

    ASSERT_TRUE (qvxtest::click (page.closeButton));
    ASSERT_TRUE (waitForIdle (m));
    EXPECT_EQ (counter.scans, 1);

    // The first entry of the library's software list is expected to be the catalog product placed
    // in the chosen folder.
    const auto tidewell = m.libraryData["software"][0];
    ASSERT_EQ (tidewell["title"].toString(), "Tidewell");
    EXPECT_EQ (tidewell["installed_vst3"].toString(), chosen.getChildFile ("Tidewell.vst3").getFullPathName());
    EXPECT_EQ (tidewell["installed_vst3_version"].toString(), "9.1.0");
}
