#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace qvxtest
{
/** The program's window map as it answered one request (the program's QVX_UI_PROBE): each showing
    widget by name with its screen bounds and text. */
class WindowMap
{
public:
    struct Widget
    {
        juce::String name;
        juce::Rectangle<int> bounds;
        juce::String text;
    };

    /** Reads the map's text; serial is the request it answered. */
    static WindowMap parse (const juce::String& text);

    /** The widget of that name; where several have it (one "menu" per open menu), the last, which
        is the frontmost. nullptr when none shows. */
    const Widget* find (const juce::String& name) const;

    bool has (const juce::String& name) const { return find (name) != nullptr; }

    /** The widget's text, "" when it does not show. */
    juce::String text (const juce::String& name) const;

    /** The names that begin with prefix and have no "." after it (such as the rows: "row:"). */
    juce::StringArray namesStartingWith (const juce::String& prefix) const;

    /** Every line, for a failure message. */
    juce::String describe() const;

    juce::String serial;
    std::vector<Widget> widgets;
};

/** Drives a program's window from outside, as a user does: it reads the program's window map
    through the files of QVX_UI_PROBE and sends real pointer and key events through xdotool, on the
    display of this process. Every wait polls with a time-out. */
class WindowDriver
{
public:
    /** probeFile is the program's QVX_UI_PROBE. */
    explicit WindowDriver (const juce::File& probeFile);

    /** A fresh map: a new request, and the answer to it (an empty map after timeoutMs). */
    WindowMap read (int timeoutMs = 5000);

    /** Reads maps until condition holds for one (true) or timeoutMs passed (false); last is the
        last map read. */
    bool waitFor (const std::function<bool (const WindowMap&)>& condition, int timeoutMs = 20000);

    /** Waits until the widget shows, then clicks the middle of it with the first button. Without a
        window manager a widget of the main window is clicked once the program has the keyboard
        focus (giveFocusToProgram); a menu's item is clicked as clickMenuItem says. */
    bool click (const juce::String& name, int timeoutMs = 20000);

    /** Clicks a menu's item of the last map after the pointer rested on it for menuSettleMs. Under a
        window manager the item must be chosen at the first click; without one the click is repeated
        (up to three times) while the menu still shows the item and asks nothing. */
    bool clickMenuItem (const juce::String& name);

    /** Clicks the widget that opens a menu and waits until the menu shows item. Under a window
        manager the menu must open at the first click. Without one, a JUCE menu that opens while
        the X focus moves between the program's windows can close at once, as nothing gives the
        focus back; the user would click again, and so does this, up to attempts times. */
    bool openMenu (const juce::String& name, const juce::String& item, int attempts = 4);

    /** Waits until the widget shows, then moves the pointer to the middle of it. */
    bool moveTo (const juce::String& name, int timeoutMs = 20000);

    /** Types text into the focused widget, key by key. */
    static bool type (const juce::String& text);

    /** Presses and releases a key (an X key name such as "Return" or "ctrl+a"). */
    static bool pressKey (const juce::String& key);

    /** Gives the program's main window the keyboard focus unless the program has it already, and
        waits until the program knows. Under a window manager it clicks the window's title bar, as
        a user coming back from another window does; without one it does what a window manager does
        when a menu or dialog closes. */
    bool giveFocusToProgram (int timeoutMs = 5000);

    /** Whether the map's name is a widget of the main window (not of a menu, alert, chooser,
        bubble, tooltip or other window). */
    static bool isInMainWindow (const juce::String& name);

    /** Gives an X window (by its id, or "root") the keyboard focus, as a window manager would. */
    static bool focusWindow (const juce::String& windowId);

    /** Moves an X window (by its id) to a screen position, as a window manager would. */
    static bool moveWindow (const juce::String& windowId, juce::Point<int> position);

    /** The id of the first X window with exactly this title, "" when none shows. */
    static juce::String findWindow (const juce::String& title);

    /** Writes what the screen shows in area (all of it when empty) to a PNG file. */
    static bool screenshot (const juce::File& file, juce::Rectangle<int> area = {});

    /** As screenshot, once the screen has stopped changing there: shots are taken until two in a
        row differ in no more than a blinking caret's pixels, or timeoutMs passed (a spinner never
        rests); the last one is kept. A window that closed leaves its place to be repainted by the
        program under it, and fades take a moment. False when no shot could be taken. */
    static bool screenshotWhenStill (const juce::File& file, juce::Rectangle<int> area = {}, int timeoutMs = 3000);

    /** The number of pixels in which two images of one size differ (all of them when the sizes
        differ). */
    static int countChangedPixels (const juce::Image& a, const juce::Image& b);

    /** Runs xdotool with these arguments; true when it succeeded. Its standard output goes to
        output when given. */
    static bool xdotool (const juce::StringArray& arguments, juce::String* output = nullptr);

    /** The last map read. */
    WindowMap last;

    /** How long the pointer rests on a menu item before it clicks: longer than the 250 ms in which
        a JUCE menu ignores a button release. */
    static constexpr int menuSettleMs = 350;

private:
    juce::File probeFile, requestFile;
    int requests = 0;
};
} // namespace qvxtest
