#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>

/** Keeps a window manager's word that a window is where it was from closing the program's menus.

    JUCE gives an X window its bounds again whenever it paints the window after three seconds
    without painting it (it lets its picture of the window go after that time, and sends the bounds
    anew with the next picture). Under a window manager that is a configure request, which the
    manager answers, as the ICCCM asks of it, with a synthetic ConfigureNotify saying where the
    window now is: where it was. JUCE takes every ConfigureNotify of a window with a native title
    bar for a drag of that bar and closes the menu that is open. Without this, the first click on a
    row's wrench, the filter box or the main menu after a pause (a question read, a page closed, a
    browser visited) opens a menu that closes within milliseconds, as soon as the picture of the
    pressed button reaches the screen.

    While it lives, this drops, before JUCE reads it, each synthetic ConfigureNotify that says
    exactly what the last one for the same window said (place, size, border, the window below it).
    Everything else goes through as before: a window that moves or changes its size, every
    ConfigureNotify that the X server itself sends (it sends one only when something changed), and
    the first word on a window. JUCE loses nothing by a repeat: it asks the server for a window's
    bounds itself. Without an X display nothing is installed. One lives at a time. */
class XConfigureEchoFilter final
{
public:
    XConfigureEchoFilter();
    ~XConfigureEchoFilter();

    /** What a ConfigureNotify says about its window. */
    struct Placement
    {
        unsigned long window = 0;
        int x = 0, y = 0, width = 0, height = 0, borderWidth = 0;
        unsigned long above = 0;

        bool operator== (const Placement& other) const;
    };

    /** The rule, apart from X: what the filter remembers of each window's last word. */
    class Echoes
    {
    public:
        /** A ConfigureNotify sent by another client (the window manager): true when it repeats the
            last one for its window and goes no further. Otherwise it is that window's last word. */
        bool isRepeat (const Placement& sent);

        /** A ConfigureNotify from the X server itself, which reports a real change: the window's
            size and border are known from now on (its place is given relative to its parent, which
            the window manager's word does not use, and stays as the manager last said). */
        void noteChange (const Placement& real);

        /** The window is gone; the server may give its id to another. */
        void forget (unsigned long window);

        int getNumWindows() const { return (int) lastSent.size(); }

    private:
        std::map<unsigned long, Placement> lastSent;
    };

    /** How many repeats were dropped since this was made. */
    int getNumDropped() const { return numDropped; }

    /** How many windows' last word it keeps: a window that is destroyed is forgotten. */
    int getNumWindows() const;

private:
    // Xlib's converters of ConfigureNotify and DestroyNotify, which call the filter in use.
    struct Converters;
    friend struct Converters;

    // Used only by the converters, which Xlib calls with the connection locked.
    Echoes echoes;
    std::atomic<int> numDropped { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConfigureEchoFilter)
};
