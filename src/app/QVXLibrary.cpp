#include "app/QVXLibrary.h"

#include "app/MainComponent.h"
#include "settings/PreferenceStore.h"
#include "settings/ProgramInfo.h"
#include "settings/TextResource.h"
#include "theme/FontResource.h"

const juce::String QVXLibrary::getApplicationName()
{
    return ProgramInfo::name;
}

const juce::String QVXLibrary::getApplicationVersion()
{
    return ProgramInfo::version;
}

bool QVXLibrary::moreThanOneInstanceAllowed()
{
    return false;
}

void QVXLibrary::initialise (const juce::String&)
{
    mainWindow = std::make_unique<MainWindow> (getApplicationName());

    if (auto* main = dynamic_cast<MainComponent*> (mainWindow->getContentComponent()))
        uiProbe = UiProbe::createFromEnvironment (*main);
}

void QVXLibrary::shutdown()
{
    // The window goes first (and with it the main component and everything it owns); the
    // process-wide objects follow, each under its own creation lock.
    uiProbe = nullptr;
    mainWindow = nullptr;

    TextResource::deleteInstance();
    FontResource::deleteInstance();
    PreferenceStore::deleteInstance();
}

void QVXLibrary::anotherInstanceStarted (const juce::String&)
{
}

void QVXLibrary::systemRequestedQuit()
{
    quit();
}

//==============================================================================
QVXLibrary::MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name, juce::Colour (mainWindowBackgroundColour),
                      juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, getMaximumHeight());

    const auto storedState = PreferenceStore::getInstance()->getPreference ("window");

    if (storedState.isNotEmpty())
        restoreWindowStateFromString (storedState);
    else
        centreWithSize (defaultWidth, defaultHeight);

    setContentOwned (new MainComponent(), false);
    setVisible (true);
}

int QVXLibrary::MainWindow::getMaximumHeight()
{
    return juce::Desktop::getInstance().getDisplays().getTotalBounds (true).getHeight();
}

void QVXLibrary::MainWindow::activeWindowStatusChanged()
{
    if (isActiveWindow())
        if (auto* content = getContentComponent())
            content->grabKeyboardFocus();
}

void QVXLibrary::MainWindow::closeButtonPressed()
{
    PreferenceStore::getInstance()->setPreference ("window", getWindowStateAsString());

    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
