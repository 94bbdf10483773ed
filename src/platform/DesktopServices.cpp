#include "platform/DesktopServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
DesktopServices* replacementServices = nullptr;

/** Starts the opener with one argument and does not wait for it: a browser started by xdg-open can
    live for hours. A thread of its own reaps it, so no zombie stays behind. */
bool startOpener (const juce::String& argument)
{
    const juce::String program ("xdg-open");
    std::vector<char*> argv { const_cast<char*> (program.toRawUTF8()), const_cast<char*> (argument.toRawUTF8()),
                              nullptr };
    pid_t pid = 0;

    if (::posix_spawnp (&pid, program.toRawUTF8(), nullptr, nullptr, argv.data(), environ) != 0)
    {
        juce::Logger::writeToLog ("Could not start xdg-open");
        return false;
    }

    std::thread ([pid] {
        int status = 0;
        while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();

    return true;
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

bool SystemDesktopServices::openWebAddress (const juce::String& address)
{
    if (! isOpenableWebAddress (address))
    {
        juce::Logger::writeToLog ("Not opened in the browser: not an http or https address");
        return false;
    }

    return startOpener (address);
}

bool SystemDesktopServices::openFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

    return startOpener (folder.getFullPathName());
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
