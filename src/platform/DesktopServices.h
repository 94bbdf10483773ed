#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** What the program asks of the desktop around it: web pages in the user's browser, folders in the
    file manager, a folder or a file name chosen by the user, and the clipboard.

    The real services open pages and folders with `xdg-open`, started with an argument vector (never
    through a shell, since addresses come from the store), and use JUCE's own choosers, run modally,
    and JUCE's clipboard. Tests install a replacement that records what was opened and answers the
    choosers. Message thread only.
*/
class DesktopServices
{
public:
    virtual ~DesktopServices() = default;

    /** Told once, on the message thread, whether the opener started (false: nothing was opened).
        It may be told before the call that asked returns. */
    using LaunchResult = std::function<void (bool started)>;

    /** Opens an http or https address (isOpenableWebAddress) in the web browser; anything else is
        refused, opens nothing and is told false. */
    virtual void openWebAddress (const juce::String& address, LaunchResult result) = 0;

    /** Shows an existing folder in the file manager; anything else opens nothing and is told false. */
    virtual void openFolder (const juce::File& folder, LaunchResult result) = 0;

    /** Lets the user choose a folder, starting at initialFolder; the folder, or juce::File() when the
        user cancelled. Waits for the answer. */
    virtual juce::File chooseFolder (const juce::String& title, const juce::File& initialFolder) = 0;

    /** Lets the user choose where to save a file, starting with initialFile, asking before an
        existing file is replaced; the file, or juce::File() when the user cancelled. Waits for the
        answer. */
    virtual juce::File chooseFileToSave (const juce::String& title, const juce::File& initialFile,
                                         const juce::String& filePatterns) = 0;

    virtual void copyTextToClipboard (const juce::String& text) = 0;
    virtual juce::String getTextFromClipboard() = 0;

    /** The services in use: the desktop's own unless a test installed others. */
    static DesktopServices& get();

    /** Installs other services for the whole process (tests); nullptr restores the desktop's own.
        The caller keeps ownership. */
    static void setInstance (DesktopServices* replacement);
};

/** True for an absolute http or https address with a host and without blanks or control
    characters: the only addresses the program hands to the browser. */
bool isOpenableWebAddress (const juce::String& address);

/** Opens a web page in the browser. When no browser could be started, the address is shown in a
    message box so that the user can open it by hand; an address that is no web page's opens
    nothing and shows nothing. whenStarted runs on the message thread once the browser has
    started, and never when it has not. */
void openWebPage (const juce::String& address, std::function<void()> whenStarted = {});

/** Shows an existing folder in the file manager; when none could be started, the folder's path is
    shown in a message box instead. */
void showFolder (const juce::File& folder);

/** The desktop's own services (xdg-open, JUCE's choosers and clipboard). */
class SystemDesktopServices final : public DesktopServices
{
public:
    /** failureWindowMs: how long the opener has to report a failure (see startOpener). */
    explicit SystemDesktopServices (int failureWindowMs = defaultFailureWindowMs);

    void openWebAddress (const juce::String& address, LaunchResult result) override;
    void openFolder (const juce::File& folder, LaunchResult result) override;
    juce::File chooseFolder (const juce::String& title, const juce::File& initialFolder) override;
    juce::File chooseFileToSave (const juce::String& title, const juce::File& initialFile,
                                 const juce::String& filePatterns) override;
    void copyTextToClipboard (const juce::String& text) override;
    juce::String getTextFromClipboard() override;

    static constexpr int defaultFailureWindowMs = 3000;

private:
    void startOpener (const juce::String& argument, LaunchResult result);

    const int failureWindowMs;
};
