#pragma once

#include <juce_core/juce_core.h>

/** Calls every listener of a list, from the last entry to the first.

    After each call the position is limited to the list's current size, so a listener may remove
    itself (or others) from the list while it is being told. Every listener list of the program is
    walked with this one helper.
*/
template <typename ListenerType, typename Callback>
void callListenersLastToFirst (const juce::Array<ListenerType*>& listeners, Callback&& callback)
{
    for (int i = listeners.size(); --i >= 0;)
    {
        if (auto* listener = listeners[i])
            callback (*listener);

        i = juce::jmin (i, listeners.size());
    }
}
