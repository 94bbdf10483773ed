/*
 * Starts a display-managing program only when no client owns its X selection yet. The selection's
 * owner serves as the sign that the program is up or has gone.
 */
#include "support/DisplayManager.h"

#include "support/TestSupport.h"

#include <X11/Xlib.h>

namespace qvxtest
{
DisplayManager::DisplayManager (const juce::String& name, const juce::StringArray& arguments, const char* selectionName,
                                const juce::File& logFile, int timeoutMs)
    : selection (selectionName)
{
    // If another client owns the selection, program stays null and the destructor does nothing.
    if (hasOwner (selection))
        return;

    // If the program is not on PATH, nothing starts, but the wait below still runs until the
    // timeout.
    if (const auto file = findOnPath (name); file != juce::File())
    {
        juce::StringArray command (file.getFullPathName());
        command.addArray (arguments);
        program = std::make_unique<ChildProgram> (command, juce::StringArray(), logFile);
    }

    // The result is ignored, so construction ends after timeoutMs even without an owner.
    pumpUntil ([this] { return hasOwner (selection); }, timeoutMs);
}

DisplayManager::~DisplayManager()
{
    if (program == nullptr)
        return;

    program = nullptr;
    pumpUntil ([this] { return ! hasOwner (selection); });
}

bool DisplayManager::hasOwner (const char* selectionName)
{
    // Opens its own connection for each query; with no display it answers false.
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    const auto owned = XGetSelectionOwner (display, XInternAtom (display, selectionName, False)) != None;
    XCloseDisplay (display);
    return owned;
}
} // namespace qvxtest
