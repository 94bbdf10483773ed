#pragma once

#include <juce_events/juce_events.h>

/** Posts call (object) to the message thread through a weak reference: when object is gone by the
    time the message is delivered, nothing happens. This is how worker threads hand results to the
    object that owns them. Object must be JUCE_DECLARE_WEAK_REFERENCEABLE, and its weak reference
    must have been made once on the owner's thread (for example in its constructor), so that a
    worker only copies it. */
template <typename Object, typename Call>
void callAsyncWhileAlive (Object* object, Call&& call)
{
    juce::MessageManager::callAsync ([target = juce::WeakReference<Object> (object), call] {
        if (auto* alive = target.get())
            call (*alive);
    });
}
