#include "pages/SystemReportPage.h"
#include "settings/PreferenceStore.h"
#include "support/RecordingDesktop.h"
#include "support/ShownLines.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using qvxtest::readShownLines;

namespace
{
class SystemReportPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qvxtest::resetProgramData();
        page.setSize (800, 600);
        // One heading line, a CR LF, an empty line and a last line with no line end: five shown
        // lines.
        page.showReport ("Report creation date: today\n===== System =====\nCPU: x\r\n\nlast line");
    }

    void TearDown() override { qvxtest::resetProgramData(); }

    static juce::String storedLocation()
    {
        return PreferenceStore::getInstance()->getPreference ("lastSystemReportLocation");
    }

    qvxtest::RecordingDesktop desktop;
    qvxtest::ScriptedDialogs dialogs;
    qvxtest::ScratchFolder scratch { "reports" };
    SystemReportPage page;
};

// Raw bytes are compared, so a byte-order mark or a doubled CR would show.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}
} // namespace

TEST_F (SystemReportPageTest, ShowsTheReportWithBoldHeadingsAndButtonsOnTheHeadingRow)
{
    EXPECT_EQ (page.titleLabel.getText(), "System Report");
    EXPECT_EQ (page.reportText, "Report creation date: today\n===== System =====\nCPU: x\r\n\nlast line");

    const auto lines = readShownLines (page.textView.getContainer().getText());
    ASSERT_EQ (lines.size(), 5u);

    // Only the "=====" heading line is bold.
    const char* const faces[] = { "Regular", "Bold", "Regular", "Regular", "Regular" };

    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_EQ (lines[i].face, faces[i]) << lines[i].text;
        EXPECT_EQ (lines[i].height, 18.0f);
        EXPECT_EQ (lines[i].colour, juce::Colour (0xfff0f0f0));
    }

    // Lines are split at LF only, so the CR of the CR LF stays at the end of its line.
    EXPECT_EQ (lines[2].text, "CPU: x\r");

    // At 800 px the column is 640 wide from x 80; the save button ends where the heading ends.
    EXPECT_EQ (page.copyButton.getBounds(), juce::Rectangle<int> (430, 44, 140, 30));
    // The column runs from 80 to 720; the save button takes 580 to 720, and the copy button ends
    // at 570, 10 px before it.
    EXPECT_EQ (page.saveButton.getBounds(), juce::Rectangle<int> (580, 44, 140, 30));
    EXPECT_EQ (page.saveButton.getRight(), page.titleLabel.getRight());

    // A new report replaces the old one entirely.
    page.showReport ("===== Only =====");
    EXPECT_EQ (page.reportText, "===== Only =====");
    EXPECT_EQ (readShownLines (page.textView.getContainer().getText()).size(), 1u);
}

TEST_F (SystemReportPageTest, CopyPutsThePlainReportOnTheClipboard)
{
    desktop.clipboard = "something else";
    page.buttonClicked (&page.copyButton);
    EXPECT_EQ (desktop.clipboard, page.reportText);
}

TEST_F (SystemReportPageTest, FirstSaveProposesTheDesktopFileAndRemembersItEvenWhenCancelled)
{
    const auto desktopFolder = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The case with no desktop folder relies on the test environment starting without one.
    ASSERT_FALSE (desktopFolder.exists());

    // Without a desktop folder (many Linux homes) the home folder stands in for it.
    struct Case
    {
        bool desktopExists;
        juce::File expected;
    };

    // The order matters: the folder is created only for the second case.
    for (const auto& c : { Case { false, home.getChildFile ("QVX Stackard system report.txt") },
                           Case { true, desktopFolder.getChildFile ("QVX Stackard system report.txt") } })
    {
        SCOPED_TRACE (c.desktopExists ? "with a desktop folder" : "without a desktop folder");

        if (c.desktopExists)
        {
            ASSERT_TRUE (desktopFolder.createDirectory());
        }

        // Clearing the stored location makes each round propose the default file.
        PreferenceStore::getInstance()->setPreference ("lastSystemReportLocation", "");
        desktop.chooserStarts.clear();
        page.buttonClicked (&page.saveButton); // the chooser is cancelled

        // No answer is queued, so this one chooser is cancelled.
        ASSERT_EQ (desktop.chooserStarts.size(), 1);
        EXPECT_EQ (desktop.chooserStarts[0], c.expected);
        EXPECT_EQ (SystemReportPage::getDefaultReportFile(), c.expected);
        // The proposed file is stored even though nothing was saved.
        EXPECT_EQ (storedLocation(), c.expected.getFullPathName());
        EXPECT_FALSE (c.expected.exists());
    }

    // Removing the folder keeps it from changing later tests.
    desktopFolder.deleteRecursively();
    EXPECT_EQ (desktop.chooserTitles[0], "Save System Report");
    EXPECT_TRUE (dialogs.asked.empty());
}

TEST_F (SystemReportPageTest, SavesWithCrLfWithoutByteOrderMarkAndProposesThatFileNextTime)
{
    // A subfolder and spaces in the name check that the path is used as given.
    const auto chosen = scratch / "support/report for Brinmoor.txt";
    chosen.getParentDirectory().createDirectory();

    desktop.chooserAnswers.push_back (chosen);
    page.buttonClicked (&page.saveButton);

    // Every line end is CR LF, one that was CR LF already stays one; no byte-order mark.
    const juce::String expected ("Report creation date: today\r\n===== System =====\r\nCPU: x\r\n\r\nlast line");
    // The CR LF that was already in "CPU: x\r\n" is not turned into CR CR LF.
    EXPECT_EQ (bytesOf (chosen), juce::MemoryBlock (expected.toRawUTF8(), expected.getNumBytesAsUTF8()));
    EXPECT_EQ (storedLocation(), chosen.getFullPathName());

    // No answer is queued this time; the chooser must start on the file saved before.
    page.buttonClicked (&page.saveButton); // cancelled
    ASSERT_EQ (desktop.chooserStarts.size(), 2);
    EXPECT_EQ (desktop.chooserStarts[1], chosen);
    EXPECT_TRUE (dialogs.asked.empty());
}

TEST_F (SystemReportPageTest, SavingOverALongerFileReplacesAllOfIt)
{
    const auto chosen = scratch / "report.txt";
    // About 3,200 bytes, far longer than the two short lines that replace it.
    ASSERT_TRUE (chosen.replaceWithText (juce::String::repeatedString ("an older and much longer report\n", 100)));

    page.showReport ("short\nreport");
    desktop.chooserAnswers.push_back (chosen);
    page.buttonClicked (&page.saveButton);

    EXPECT_EQ (chosen.loadFileAsString(), "short\r\nreport");
    // Only report.txt is left in the folder, so no temporary file remains beside it.
    EXPECT_EQ (scratch.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1); // no leftovers
}

TEST_F (SystemReportPageTest, AFailedSaveSaysSoAndLeavesWhatWasThere)
{
    struct Case
    {
        const char* description;
        juce::File chosen;
    };

    // A folder where the file should go, and a folder that does not exist.
    const auto folderInTheWay = scratch / "in the way.txt";
    // The folder holds a file, so the last checks can show that a failed save deletes nothing in
    // it.
    ASSERT_TRUE (folderInTheWay.getChildFile ("kept.txt").create().wasOk());

    const Case cases[] = {
        { "a folder of that name", folderInTheWay },
        { "no such folder", scratch / "missing/report.txt" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // The recorded dialogs are cleared each round so the count below is per failed save.
        dialogs.asked.clear();

        desktop.chooserAnswers.push_back (c.chosen);
        page.buttonClicked (&page.saveButton);

        ASSERT_EQ (dialogs.asked.size(), 1u);
        EXPECT_EQ (dialogs.asked[0].kind, "message");
        EXPECT_EQ (dialogs.asked[0].icon, Dialogs::Icon::warning);
        EXPECT_EQ (dialogs.asked[0].title, "Save System Report");
        // The warning names the full path of the chosen file.
        EXPECT_TRUE (dialogs.asked[0].message.contains (c.chosen.getFullPathName()));

        // The choice is remembered all the same, so the next dialog opens where the user was.
        EXPECT_EQ (storedLocation(), c.chosen.getFullPathName());
    }

    EXPECT_TRUE (folderInTheWay.getChildFile ("kept.txt").existsAsFile());
    // The failed save does not create the missing folder.
    EXPECT_FALSE ((scratch / "missing").exists());
}

TEST_F (SystemReportPageTest, AStoredLocationThatIsNoAbsolutePathProposesTheDefaultFile)
{
    // A relative path is not used as a start file; the chooser falls back to the default report
    // file.
    PreferenceStore::getInstance()->setPreference ("lastSystemReportLocation", "reports/report.txt");
    page.buttonClicked (&page.saveButton);

    ASSERT_EQ (desktop.chooserStarts.size(), 1);
    EXPECT_EQ (desktop.chooserStarts[0], SystemReportPage::getDefaultReportFile());
}
