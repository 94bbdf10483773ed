#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

/** A window map for programs that drive this one from outside with real mouse and key events (the
    user-journey test under Xvfb): it says where on the screen each named widget is, so a driver
    never clicks at fixed coordinates.

    It exists only when the environment variable QVX_UI_PROBE names a file. Then, whenever a
    driver writes a new request text (any text, such as a counter) to "<file>.request", the program
    answers on the message thread by writing "<file>" anew (temporary file and rename):

        serial<TAB><the request text>
        <name><TAB><x> <y> <width> <height><TAB><text>

    one line per showing widget, in physical screen pixels. The names are fixed for the main
    window's widgets ("header.menu", "library.filter", "row:<product title>.install", ... see
    describe); "window.main" gives the native window's id, then " active" while it is the active
    window and " foreground" while the program has the keyboard focus. The other windows' names
    follow their kind: "alert", "menu", "chooser", "bubble",
    "tooltip" or "window", each followed by ".button:<text>", ".item:<text>" (menu items),
    ".editor:<n>" or ".combo:<n>". Password fields never give their text.

    Without the variable nothing of this runs: no timer, no file is looked at. */
class UiProbe final : private juce::Timer
{
public:
    /** A probe for main's window when QVX_UI_PROBE is set, otherwise nullptr. */
    static std::unique_ptr<UiProbe> createFromEnvironment (MainComponent& main);

    /** Answers requests written next to answerFile. */
    UiProbe (MainComponent& main, const juce::File& answerFile);
    ~UiProbe() override;

    /** The lines of the map as they are now (without the serial line). */
    static juce::StringArray describe (MainComponent& main);

    /** Looks once for a new request and answers it; true when it answered. The timer calls it. */
    bool answerPendingRequest();

    /** How often the request file is looked at. */
    static constexpr int pollIntervalMs = 50;

private:
    void timerCallback() override;

    juce::Component::SafePointer<MainComponent> mainComponent;
    juce::File answerFile, requestFile;
    juce::String lastRequest;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UiProbe)
};
