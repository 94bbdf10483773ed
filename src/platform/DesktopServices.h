#pragma once

#include <juce_core/juce_core.h>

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

    /** Opens an http or https address (isOpenableWebAddress) in the web browser; anything else is
        refused and opens nothing. False when nothing was opened. */
    virtual bool openWebAddress (const juce::String& address) = 0;

    /** Shows an existing folder in the file manager; false (nothing opened) when it is no folder. */
    virtual bool openFolder (const juce::File& folder) = 0;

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

/** The desktop's own services (xdg-open, JUCE's choosers and clipboard). */
class SystemDesktopServices final : public DesktopServices
{
public:
    bool openWebAddress (const juce::String& address) override;
    bool openFolder (const juce::File& folder) override;
    juce::File chooseFolder (const juce::String& title, const juce::File& initialFolder) override;
    juce::File chooseFileToSave (const juce::String& title, const juce::File& initialFile,
                                 const juce::String& filePatterns) override;
    void copyTextToClipboard (const juce::String& text) override;
    juce::String getTextFromClipboard() override;
};
