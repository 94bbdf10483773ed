#include "support/WindowDriver.h"

#include "support/TestSupport.h"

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

bool WindowDriver::click (const juce::String& name, int timeoutMs)
{
    if (! waitFor ([&] (const WindowMap& map) { return map.has (name); }, timeoutMs))
        return false;

    const auto centre = last.find (name)->bounds.getCentre();

    if (name.startsWith ("menu.item:"))
    {
        // A JUCE menu ignores a button release in its first 250 ms (the release of the click that
        // opened it must not choose an item), and nothing tells from outside how old the menu is:
        // the pointer rests on the item a little longer than that before the click.
        if (! xdotool ({ "mousemove", juce::String (centre.x), juce::String (centre.y) }))
            return false;

        juce::Thread::sleep (menuSettleMs);
    }

    // One xdotool run: the pointer's move and the click reach the X server in that order. (Its
    // "--sync" waits for a move, and when the pointer is there already it waits for nothing.)
    return xdotool ({ "mousemove", juce::String (centre.x), juce::String (centre.y), "click", "1" });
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
    return xdotool ({ "windowfocus", windowId });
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
