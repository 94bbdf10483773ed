#include "platform/DesktopServices.h"

#include "core/Dialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace
{
/** Calls its function once after a delay, like juce::Timer::callAfterDelay, but is also deleted when
    JUCE shuts down before it fired (callAfterDelay's own timer stays allocated then). */
class OneShotTimer final : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    static void start (int delayMs, std::function<void()> call) { new OneShotTimer (delayMs, std::move (call)); }

private:
    OneShotTimer (int delayMs, std::function<void()> callToMake)
        : call (std::move (callToMake))
    {
        startTimer (delayMs);
    }

    void timerCallback() override
    {
        auto toCall = std::move (call);
        delete this;
        toCall();
    }

    std::function<void()> call;
};

DesktopServices* replacementServices = nullptr;

void copyToClipboard (const juce::String& text)
{
    DesktopServices::get().copyTextToClipboard (text);
}
} // namespace

DesktopServices& DesktopServices::get()
{
    static SystemDesktopServices system;
    return replacementServices != nullptr ? *replacementServices : system;
}

void DesktopServices::setInstance (DesktopServices* replacement)
{
    replacementServices = replacement;
}

bool isOpenableWebAddress (const juce::String& address)
{
    for (auto character : address)
        if (character <= 0x20 || character == 0x7f)
            return false;

    const auto scheme = address.upToFirstOccurrenceOf ("://", false, false).toLowerCase();

    if (scheme != "http" && scheme != "https")
        return false;

    const auto rest = address.fromFirstOccurrenceOf ("://", false, false);
    const auto host = rest.upToFirstOccurrenceOf ("/", false, false)
                          .upToFirstOccurrenceOf ("?", false, false)
                          .upToFirstOccurrenceOf ("#", false, false)
                          .fromLastOccurrenceOf ("@", false, false);
    return host.isNotEmpty() && ! host.startsWithChar (':');
}

void openWebPage (const juce::String& address, std::function<void (bool opened)> whenOpened)
{
    auto toldStarted = std::make_shared<bool> (false);

    auto tell = [address, toldStarted, whenOpened = std::move (whenOpened)] (bool started) {
        // Whoever waits for the page hears first that it did not open after all, then the box
        // comes (a box that closes gives the window its focus back).
        if (whenOpened && (started || *toldStarted))
            whenOpened (started);

        *toldStarted = started;

        // A refused address is no failure of the browser: there is nothing to open by hand.
        if (! started && isOpenableWebAddress (address))
            Dialogs::get().showMessageWithText (Dialogs::Icon::warning, "Web Browser Not Available",
                                                "No web browser could be started. Please open this address in "
                                                "your web browser:",
                                                address, copyToClipboard);
    };

    DesktopServices::get().openWebAddress (address, std::move (tell));
}

void showFolder (const juce::File& folder)
{
    DesktopServices::get().openFolder (folder, [folder] (bool started) {
        if (! started && folder.isDirectory())
            Dialogs::get().showMessageWithText (Dialogs::Icon::warning, "File Manager Not Available",
                                                "No file manager could be started. The folder is:",
                                                folder.getFullPathName(), copyToClipboard);
    });
}

//==============================================================================
SystemDesktopServices::SystemDesktopServices (int failureWindowMsToUse, int lateFailureMsToUse)
    : failureWindowMs (failureWindowMsToUse)
    , lateFailureMs (lateFailureMsToUse)
{
}

void SystemDesktopServices::openWebAddress (const juce::String& address, LaunchResult result)
{
    if (! isOpenableWebAddress (address))
    {
        juce::Logger::writeToLog ("Not opened in the browser: not an http or https address");
        result (false);
        return;
    }

    startOpener (address, std::move (result));
}

void SystemDesktopServices::openFolder (const juce::File& folder, LaunchResult result)
{
    if (! folder.isDirectory())
    {
        result (false);
        return;
    }

    startOpener (folder.getFullPathName(), std::move (result));
}

void SystemDesktopServices::startOpener (const juce::String& argument, LaunchResult result)
{
    const juce::String program ("xdg-open");
    std::vector<char*> argv { const_cast<char*> (program.toRawUTF8()), const_cast<char*> (argument.toRawUTF8()),
                              nullptr };
    pid_t pid = 0;

    if (::posix_spawnp (&pid, program.toRawUTF8(), nullptr, nullptr, argv.data(), environ) != 0)
    {
        juce::Logger::writeToLog ("Could not start xdg-open");
        result (false);
        return;
    }

    // xdg-open ends as soon as the desktop's own opener has the page, and fails when it finds none;
    // on a desktop it does not know it runs the browser itself and ends only with it, hours later.
    // An opener still running after the failure window counts as started, so that the return from
    // the browser can be awaited. Its search for a browser is a shell script, which a loaded
    // machine slows down to seconds: a failure that comes later still, but within the late
    // window, is its own and is told as well; after that its exit status is a browser's. Nothing
    // here waits on the message thread: a thread of its own reaps the opener (no zombie stays
    // behind) and posts its status back.
    struct Attempt
    {
        LaunchResult result;
        bool toldStarted = false, ended = false;
    };

    auto attempt = std::make_shared<Attempt>();
    attempt->result = std::move (result);

    OneShotTimer::start (failureWindowMs, [attempt] {
        if (! attempt->ended && ! std::exchange (attempt->toldStarted, true))
            attempt->result (true);
    });

    std::thread ([pid, attempt, lateFailureMsToUse = lateFailureMs] {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        int status = 0;

        while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
        {
        }

        const auto succeeded = WIFEXITED (status) && WEXITSTATUS (status) == 0;
        const auto late = juce::Time::getMillisecondCounterHiRes() - started > lateFailureMsToUse;

        juce::MessageManager::callAsync ([attempt, succeeded, late] {
            attempt->ended = true;

            if (! attempt->toldStarted)
                attempt->result (succeeded);
            else if (! succeeded && ! late)
                attempt->result (false);
        });
    }).detach();
}

juce::File SystemDesktopServices::chooseFolder (const juce::String& title, const juce::File& initialFolder)
{
    // JUCE's own chooser: the same on every desktop, and it needs no helper program.
    juce::FileChooser chooser (title, initialFolder, {}, false);
    return chooser.browseForDirectory() ? chooser.getResult() : juce::File();
}

juce::File SystemDesktopServices::chooseFileToSave (const juce::String& title, const juce::File& initialFile,
                                                    const juce::String& filePatterns)
{
    juce::FileChooser chooser (title, initialFile, filePatterns, false);
    return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();
}

void SystemDesktopServices::copyTextToClipboard (const juce::String& text)
{
    juce::SystemClipboard::copyTextToClipboard (text);
}

juce::String SystemDesktopServices::getTextFromClipboard()
{
    return juce::SystemClipboard::getTextFromClipboard();
}
