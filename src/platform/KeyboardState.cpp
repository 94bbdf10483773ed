/*
 * Answers whether Return is down: while the function-local static holds a non-empty function set
 * by setReturnKeyDownQuery, that function's answer replaces JUCE's key state.
 */
#include "platform/KeyboardState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
std::function<bool()>& replacementQuery()
{
    static std::function<bool()> query;
    return query;
}
} // namespace

bool isReturnKeyDown()
{
    if (auto& query = replacementQuery())
        return query();

    return juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::returnKey);
}

void setReturnKeyDownQuery (std::function<bool()> query)
{
    replacementQuery() = std::move (query);
}
