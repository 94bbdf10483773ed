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

    /** Told on the message thread whether the opener started: true once, when it did, and false
        when nothing was opened, also after true when the opener turned out to have failed after
        all (see SystemDesktopServices); never anything after false. It may be told before the call
        that asked returns. */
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
    nothing and shows nothing. whenOpened is told, on the message thread, true once the browser
    has started, and false when it turns out after that that it had not (a late failure, see
    LaunchResult); it is never told false first. */
void openWebPage (const juce::String& address, std::function<void (bool opened)> whenOpened = {});

/** Shows an existing folder in the file manager; when none could be started, the folder's path is
    shown in a message box instead. */
void showFolder (const juce::File& folder);

/** The desktop's own services (xdg-open, JUCE's choosers and clipboard). */
class SystemDesktopServices final : public DesktopServices
{
public:
    /** failureWindowMs: how long the opener has before it counts as started; lateFailureMs: how
        long a failure of it still counts as its own (see startOpener). */
    explicit SystemDesktopServices (int failureWindowMs = defaultFailureWindowMs,
                                    int lateFailureMs = defaultLateFailureMs);

    void openWebAddress (const juce::String& address, LaunchResult result) override;
    void openFolder (const juce::File& folder, LaunchResult result) override;
    juce::File chooseFolder (const juce::String& title, const juce::File& initialFolder) override;
    juce::File chooseFileToSave (const juce::String& title, const juce::File& initialFile,
                                 const juce::String& filePatterns) override;
    void copyTextToClipboard (const juce::String& text) override;
    juce::String getTextFromClipboard() override;

    static constexpr int defaultFailureWindowMs = 3000;
    static constexpr int defaultLateFailureMs = 60000;

private:
    void startOpener (const juce::String& argument, LaunchResult result);

    const int failureWindowMs, lateFailureMs;
};
