#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qvxtest
{
/** A popup menu as lines that a test compares whole: "id text [icon] (off)", separators as "---",
    a custom item as "id caution", a sub-menu's entries indented below it. The icon is named by
    glyphName; an icon that is not white adds its colour, a coloured text adds " text #colour", a
    ticked item " (ticked)". Every icon must be one glyph at 18. */
inline juce::StringArray describeMenu (const juce::PopupMenu& menu,
                                       const std::function<juce::String (juce::juce_wchar)>& glyphName,
                                       const juce::String& indent = {})
{
    juce::StringArray lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
        {
            lines.add (indent + "---");
            continue;
        }

        if (item.customComponent != nullptr)
        {
            lines.add (indent + juce::String (item.itemID) + " caution");
            continue;
        }

        auto line = indent + juce::String (item.itemID) + " " + item.text;

        if (auto* icon = dynamic_cast<juce::DrawableText*> (item.image.get()))
        {
            line << " [" << glyphName (icon->getText()[0]) << "]";
            EXPECT_EQ (icon->getFont().getHeight(), 18.0f) << item.text;

            if (icon->getColour() != juce::Colour (0xffffffff))
                line << " #" << icon->getColour().toDisplayString (true).toLowerCase();
        }

        if (item.colour != juce::Colour())
            line << " text #" << item.colour.toDisplayString (true).toLowerCase();

        if (! item.isEnabled)
            line << " (off)";

        if (item.isTicked)
            line << " (ticked)";

        lines.add (line);

        if (item.subMenu != nullptr)
            lines.addArray (describeMenu (*item.subMenu, glyphName, indent + "  "));
    }

    return lines;
}
} // namespace qvxtest
