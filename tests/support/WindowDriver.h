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

    /** Waits until the widget shows, then clicks the middle of it with the first button (a menu's
        item after the pointer rested on it for menuSettleMs). */
    bool click (const juce::String& name, int timeoutMs = 20000);

    /** Waits until the widget shows, then moves the pointer to the middle of it. */
    bool moveTo (const juce::String& name, int timeoutMs = 20000);

    /** Types text into the focused widget, key by key. */
    static bool type (const juce::String& text);

    /** Presses and releases a key (an X key name such as "Return" or "ctrl+a"). */
    static bool pressKey (const juce::String& key);

    /** Gives an X window the keyboard focus (there is no window manager to do it). */
    static bool focusWindow (const juce::String& windowId);

    /** The id of the first X window with exactly this title, "" when none shows. */
    static juce::String findWindow (const juce::String& title);

    /** Writes what the screen shows in area (all of it when empty) to a PNG file. */
    static bool screenshot (const juce::File& file, juce::Rectangle<int> area = {});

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
