#include "support/WindowDriver.h"

#include "support/TestSupport.h"
#include "support/WindowManager.h"

#include <X11/Xlib.h>

namespace qvxtest
{
WindowMap WindowMap::parse (const juce::String& text)
{
    WindowMap map;
    juce::StringArray lines;
    lines.addLines (text);

    for (auto& line : lines)
    {
        juce::StringArray fields;
        fields.addTokens (line, "\t", "");

        if (fields.size() < 2)
            continue;

        if (fields[0] == "serial")
        {
            map.serial = fields[1];
            continue;
        }

        juce::StringArray numbers;
        numbers.addTokens (fields[1], " ", "");

        if (numbers.size() == 4)
            map.widgets.push_back ({ fields[0],
                                     { numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(),
                                       numbers[3].getIntValue() },
                                     fields[2] });
    }

    return map;
}

const WindowMap::Widget* WindowMap::find (const juce::String& name) const
{
    for (auto widget = widgets.rbegin(); widget != widgets.rend(); ++widget)
        if (widget->name == name)
            return &*widget;

    return nullptr;
}

juce::String WindowMap::text (const juce::String& name) const
{
    const auto* widget = find (name);
    return widget != nullptr ? widget->text : juce::String();
}

juce::StringArray WindowMap::namesStartingWith (const juce::String& prefix) const
{
    juce::StringArray names;

    for (auto& widget : widgets)
        if (widget.name.startsWith (prefix) && ! widget.name.substring (prefix.length()).containsChar ('.'))
            names.add (widget.name);

    return names;
}

juce::String WindowMap::describe() const
{
    juce::String text ("window map " + serial + ":\n");

    for (auto& widget : widgets)
        text << widget.name << "  " << widget.bounds.toString() << "  " << widget.text << "\n";

    return text;
}

//==============================================================================
WindowDriver::WindowDriver (const juce::File& file)
    : probeFile (file)
    , requestFile (file.getSiblingFile (file.getFileName() + ".request"))
{
}

WindowMap WindowDriver::read (int timeoutMs)
{
    const auto serial = juce::String (++requests);

    if (! requestFile.replaceWithText (serial + "\n"))
        return {};

    WindowMap map;
    pumpUntil (
        [&] {
            map = WindowMap::parse (probeFile.loadFileAsString());
            return map.serial == serial;
        },
        timeoutMs);

    if (map.serial != serial)
        return {};

    last = map;
    return map;
}

bool WindowDriver::waitFor (const std::function<bool (const WindowMap&)>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    do
    {
        if (condition (read()))
            return true;
    }
    while (juce::Time::getMillisecondCounter() < deadline);

    return false;
}

bool WindowDriver::moveTo (const juce::String& name, int timeoutMs)
{
    if (! waitFor ([&] (const WindowMap& map) { return map.has (name); }, timeoutMs))
        return false;

    const auto centre = last.find (name)->bounds.getCentre();
    return xdotool ({ "mousemove", juce::String (centre.x), juce::String (centre.y) });
}

bool WindowDriver::isInMainWindow (const juce::String& name)
{
    for (auto* kind : { "menu", "alert", "chooser", "bubble", "tooltip", "window" })
        if (name == kind || name.startsWith (juce::String (kind) + "."))
            return name == "window.main";

    return true;
}

bool WindowDriver::giveFocusToProgram (int timeoutMs)
{
    const auto isForeground = [] (const WindowMap& map) { return map.text ("window.main").contains (" foreground"); };
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    const auto windowManagerRuns = WindowManager::isRunning();

    while (! isForeground (read()))
    {
        const auto* window = last.find ("window.main");

        if (window == nullptr || juce::Time::getMillisecondCounter() > deadline)
            return false;

        if (windowManagerRuns)
        {
            // The title bar lies above the window's content, in the window manager's frame.
            const auto titleBar = window->bounds.getTopLeft().translated (window->bounds.getWidth() / 2, -8);
            xdotool ({ "mousemove", juce::String (titleBar.x), juce::String (titleBar.y), "click", "1" });
        }
        else
        {
            // The X server hands the focus to the root window when a focused menu or dialog of
            // the program closes; a desktop's window manager would give it back to the program's
            // window at once. Until the program hears of it, a menu it opens closes again, as if
            // the user had switched away. The focus goes by way of the root window: when the X
            // focus is on the program's window already, setting it there again tells the program
            // nothing.
            const auto id = window->text.upToFirstOccurrenceOf (" ", false, false);
            focusWindow ("root");
            focusWindow (id);
        }

        waitFor (isForeground, 1000);
    }

    return true;
}

bool WindowDriver::click (const juce::String& name, int timeoutMs)
{
    if (! waitFor ([&] (const WindowMap& map) { return map.has (name); }, timeoutMs))
        return false;

    if (name.startsWith ("menu.item:"))
        return clickMenuItem (name);

    // Under a window manager the click itself gives the program the focus, as it does for a user.
    if (isInMainWindow (name) && ! WindowManager::isRunning() && ! giveFocusToProgram (timeoutMs))
        return false;

    // One xdotool run: the pointer's move and the click reach the X server in that order. (Its
    // "--sync" waits for a move, and when the pointer is there already it waits for nothing.)
    const auto centre = last.find (name)->bounds.getCentre();
    return xdotool ({ "mousemove", juce::String (centre.x), juce::String (centre.y), "click", "1" });
}

bool WindowDriver::clickMenuItem (const juce::String& name)
{
    const auto attempts = WindowManager::isRunning() ? 1 : 3;

    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        const auto* item = last.find (name);

        if (item == nullptr)
            return false;

        // A JUCE menu ignores a button release in its first 250 ms (the release of the click that
        // opened it must not choose an item), and nothing tells from outside how old the menu is:
        // the pointer rests on the item a little longer than that before the click.
        const auto centre = item->bounds.getCentre();

        if (! xdotool ({ "mousemove", juce::String (centre.x), juce::String (centre.y) }))
            return false;

        juce::Thread::sleep (menuSettleMs);

        if (! xdotool ({ "click", "1" }))
            return false;

        // A chosen item closes its menu, or asks a question while the menu still shows. On an X
        // server without a window manager the press moves the X focus to the menu's window, and a
        // release that JUCE sees before it hears of the focus is dropped: the menu stays open with
        // the item highlighted, and the user clicks again (a window manager gives the focus back).
        if (waitFor ([&] (const WindowMap& map) { return ! map.has (name) || map.has ("alert"); }, 1500))
            return true;
    }

    return false;
}

bool WindowDriver::openMenu (const juce::String& name, const juce::String& item, int attempts)
{
    if (WindowManager::isRunning())
        attempts = 1;

    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (! click (name))
            return false;

        if (waitFor ([&] (const WindowMap& map) { return map.has (item); }, 2000))
            return true;
    }

    return false;
}

bool WindowDriver::type (const juce::String& text)
{
    return xdotool ({ "type", "--delay", "30", text });
}

bool WindowDriver::pressKey (const juce::String& key)
{
    return xdotool ({ "key", key });
}

bool WindowDriver::focusWindow (const juce::String& windowId)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    // What a window manager does when the user picks a window: the keyboard focus goes to it.
    if (windowId == "root")
        XSetInputFocus (display, PointerRoot, RevertToPointerRoot, CurrentTime);
    else
        XSetInputFocus (display, (Window) windowId.getLargeIntValue(), RevertToParent, CurrentTime);

    XSync (display, False);
    XCloseDisplay (display);
    return true;
}

bool WindowDriver::moveWindow (const juce::String& windowId, juce::Point<int> position)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    XMoveWindow (display, (Window) windowId.getLargeIntValue(), position.x, position.y);
    XSync (display, False);
    XCloseDisplay (display);
    return true;
}

juce::String WindowDriver::findWindow (const juce::String& title)
{
    // A title is a regular expression to xdotool: anchored and escaped, it names one exactly.
    juce::String pattern;

    for (auto c : title)
        pattern << (juce::String ("\\^$.|?*+()[]{}").containsChar (c) ? "\\" : "") << juce::String::charToString (c);

    juce::String ids;
    xdotool ({ "search", "--onlyvisible", "--name", "^" + pattern + "$" }, &ids);
    return ids.upToFirstOccurrenceOf ("\n", false, false).trim();
}

bool WindowDriver::screenshot (const juce::File& file, juce::Rectangle<int> area)
{
    juce::StringArray arguments { "import", "-window", "root" };

    if (! area.isEmpty())
        arguments.addArray ({ "-crop",
                              juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+"
                                  + juce::String (area.getX()) + "+" + juce::String (area.getY()),
                              "+repage" });

    arguments.add (file.getFullPathName());

    juce::ChildProcess process;
    return process.start (arguments, 0) && process.waitForProcessToFinish (20000) && process.getExitCode() == 0
        && file.existsAsFile();
}

bool WindowDriver::screenshotWhenStill (const juce::File& file, juce::Rectangle<int> area, int timeoutMs)
{
    // A caret is two pixels wide and as tall as a line of text; anything more is the screen moving.
    constexpr int caretPixels = 2 * 40;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    const auto next = file.getSiblingFile (file.getFileNameWithoutExtension() + "-next.png");

    if (! screenshot (file, area))
        return false;

    while (juce::Time::getMillisecondCounter() < deadline && screenshot (next, area))
    {
        const auto changed =
            countChangedPixels (juce::ImageFileFormat::loadFrom (file), juce::ImageFileFormat::loadFrom (next));
        next.moveFileTo (file);

        if (changed <= caretPixels)
            break;
    }

    next.deleteFile();
    return file.existsAsFile();
}

int WindowDriver::countChangedPixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || a.getBounds() != b.getBounds())
        return std::max (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());

    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    int changed = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (first.getPixelColour (x, y) != second.getPixelColour (x, y))
                ++changed;

    return changed;
}

bool WindowDriver::xdotool (const juce::StringArray& arguments, juce::String* output)
{
    juce::StringArray command ("xdotool");
    command.addArray (arguments);

    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return false;

    const auto text = process.readAllProcessOutput();

    if (output != nullptr)
        *output = text;

    return process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
}
} // namespace qvxtest
