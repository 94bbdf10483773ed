/*
 * Drives the system report page against the real desktop services: a clipboard round trip, and a
 * save whose file chooser and overwrite warning are answered by ModalUser, a timer that acts on
 * the topmost modal component. Each test builds a ModalUser with its steps before calling
 * saveReport, and expects every step to be done once saveReport returns, so the timer has to fire
 * while saveReport waits on its dialogs. The fixture writes an older, longer report into a scratch
 * folder and stores its path as the last report location, so the chooser starts on a file that
 * already exists.
 */
#include "pages/SystemReportPage.h"
#include "platform/DesktopServices.h"
#include "settings/PreferenceStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// The report page with the desktop's own services: JUCE's clipboard and save chooser under Xvfb.

namespace
{
/** Plays the user at the modal dialogs: every 20 ms it looks at the topmost modal component and
    lets the current step act on it; a step returns true when it is done. */
class ModalUser : private juce::Timer
{
public:
    using Step = std::function<bool (juce::Component& modal)>;

    // The timer starts here, so the steps can answer dialogs that open during the very next call.
    explicit ModalUser (std::vector<Step> stepsToPlay)
        : steps (std::move (stepsToPlay))
    {
        startTimer (20);
    }
    // Stopping in the derived destructor keeps a tick from running while the steps are being
    // destroyed, before the base Timer is torn down.
    ~ModalUser() override { stopTimer(); }

    // An empty list of steps counts as finished at once.
    bool finished() const { return next >= steps.size(); }

private:
    void timerCallback() override
    {
        // Index 0 is the topmost modal component; between two dialogs there may be none, and then
        // the tick does nothing.
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);

        // Steps are matched strictly in order: a step that returns false is asked again on the
        // next tick, so an unexpected dialog stalls the sequence and finished() stays false.
        if (modal != nullptr && ! finished() && steps[next](*modal))
            ++next;
    }

    std::vector<Step> steps;
    size_t next = 0;
};

// Searches depth first and returns the first TextButton whose text matches exactly, or nullptr.
juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == text)
            return button;

        if (auto* found = findButton (*child, text))
            return found;
    }

    return nullptr;
}

// The step ignores everything but a FileChooserDialogBox; once it finds one it reports done even
// if the button is missing, so a missing button fails the expectation instead of stalling the
// sequence.
ModalUser::Step clickInChooser (const juce::String& buttonText)
{
    return [buttonText] (juce::Component& modal) {
        if (dynamic_cast<juce::FileChooserDialogBox*> (&modal) == nullptr)
            return false;

        auto* button = findButton (modal, buttonText);
        EXPECT_NE (button, nullptr) << buttonText;

        if (button != nullptr)
            button->triggerClick();

        return true;
    };
}

// The counter is held by reference, so it must outlive the step; only an alert named "File already
// exists" is answered, by the button with the given text.
ModalUser::Step answerOverwriteWarning (const juce::String& answer, int& warnings)
{
    return [answer, &warnings] (juce::Component& modal) {
        auto* alert = dynamic_cast<juce::AlertWindow*> (&modal);

        if (alert == nullptr || alert->getName() != "File already exists")
            return false;

        ++warnings;
        alert->triggerButtonClick (answer);
        return true;
    };
}

class SystemReportPageGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qvxtest::resetProgramData();
        // The old text is longer than "new\nreport", so a save that left the old file's trailing
        // bytes in place would show in the last check.
        ASSERT_TRUE (existing.replaceWithText ("the report of last week, which is longer than the new one"));
        PreferenceStore::getInstance()->setPreference ("lastSystemReportLocation", existing.getFullPathName());
        page.showReport ("new\nreport");
    }

    void TearDown() override { qvxtest::resetProgramData(); }

    qvxtest::ScratchFolder scratch { "reports" };
    const juce::File existing = scratch / "report.txt";
    SystemReportPage page;
};
} // namespace

TEST_F (SystemReportPageGui, CopiedReportComesBackFromTheClipboard)
{
    juce::SystemClipboard::copyTextToClipboard ("something else");
    page.buttonClicked (&page.copyButton);
    EXPECT_EQ (DesktopServices::get().getTextFromClipboard(), "new\nreport");
}

TEST_F (SystemReportPageGui, TheChooserAsksBeforeAnExistingFileIsReplaced)
{
    int warnings = 0;

    // The chooser proposes the remembered file; "Save" warns, and "Cancel" keeps the old file.
    {
        // After "Cancel" at the warning the chooser is expected to come back, which is why a third
        // step cancels it.
        ModalUser user (
            { clickInChooser ("Save"), answerOverwriteWarning ("Cancel", warnings), clickInChooser ("Cancel") });
        page.saveReport();
        EXPECT_TRUE (user.finished());
    }

    EXPECT_EQ (warnings, 1);
    EXPECT_EQ (existing.loadFileAsString(), "the report of last week, which is longer than the new one");

    // Asked again, "Overwrite" replaces the whole file.
    {
        ModalUser user ({ clickInChooser ("Save"), answerOverwriteWarning ("Overwrite", warnings) });
        page.saveReport();
        EXPECT_TRUE (user.finished());
    }

    EXPECT_EQ (warnings, 2);
    // The saved file has CR LF line ends and nothing of the longer old text.
    EXPECT_EQ (existing.loadFileAsString(), "new\r\nreport");
    EXPECT_EQ (PreferenceStore::getInstance()->getPreference ("lastSystemReportLocation"), existing.getFullPathName());
}
