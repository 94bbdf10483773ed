#pragma once

#include <juce_events/juce_events.h>

#include <utility>

/** Posts call (object) to the message thread through a weak reference, for a worker thread that
    hands a result to the object that owns it. Nothing happens when, by the time the message is
    delivered, the object is gone, or isStillWanted (object) answers false: that is how an owner
    drops what a piece of work posted before it was cancelled or replaced. Both run on the message
    thread, the check right before the call.

    The weak reference is taken by value so that a worker only copies it: make it once on the
    owner's thread (for example in its constructor), since JUCE creates a weak reference's shared
    part on first use without a lock. */
template <typename Object, typename Call, typename IsStillWanted>
void callAsyncWhileAlive (juce::WeakReference<Object> target, Call&& call, IsStillWanted&& isStillWanted)
{
    juce::MessageManager::callAsync ([target = std::move (target), call = std::forward<Call> (call),
                                      isStillWanted = std::forward<IsStillWanted> (isStillWanted)] {
        if (auto* alive = target.get())
            if (isStillWanted (*alive))
                call (*alive);
    });
}

/** The same for an object whose every result is wanted as long as it lives. */
template <typename Object, typename Call>
void callAsyncWhileAlive (juce::WeakReference<Object> target, Call&& call)
{
    callAsyncWhileAlive (std::move (target), std::forward<Call> (call), [] (const Object&) { return true; });
}

/** The same from a plain pointer: the weak reference is made here, so object's must already exist
    (made once on the owner's thread), or this must run on the owner's thread. */
template <typename Object, typename Call>
void callAsyncWhileAlive (Object* object, Call&& call)
{
    callAsyncWhileAlive (juce::WeakReference<Object> (object), std::forward<Call> (call));
}
