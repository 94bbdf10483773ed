#include "app/QVXLibrary.h"

#include "app/BenchMarks.h"
#include "app/MainComponent.h"
#include "core/AtomicFile.h"
#include "core/ProgramEnding.h"
#include "installations/ClientUpdate.h"
#include "installations/InstallationManager.h"
#include "installations/TemporaryFolder.h"
#include "library/ImageWorker.h"
#include "platform/MessageLoopQuit.h"
#include "settings/DataFolders.h"
#include "settings/PreferenceStore.h"
#include "settings/ProgramInfo.h"
#include "settings/TextResource.h"
#include "store/CatalogData.h"
#include "theme/FontResource.h"

#include <iostream>

namespace
{
/** False when the stored window state holds a number of more than six digits, which is no place
    or size on any desktop: JUCE reads the numbers into ints and adds and multiplies them
    unguarded, so a damaged or hand-edited state near an int's limit overflows. */
bool isWindowStateWithinReach (const juce::String& state)
{
    int digitsInARow = 0;

    for (auto c : state)
        if ((digitsInARow = (c >= '0' && c <= '9') ? digitsInARow + 1 : 0) > 6)
            return false;

    return true;
}
} // namespace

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
    // JUCE's own check is one lock file for the whole machine on Linux (see InstanceLock): the
    // program takes its own lock, one per user, in initialise.
    return true;
}

juce::File QVXLibrary::getInstanceLockFile()
{
    return juce::File (getClientDataFolder() + "instance.lock");
}

void QVXLibrary::initialise (const juce::String&)
{
    // Without a display (no X server where DISPLAY points, or none named) JUCE knows no screen, and
    // placing the window dereferences the screen it does not have: say so and end instead.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "QVX Stackard: no display to open the window on (DISPLAY=\""
                  << juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}) << "\")" << std::endl;
        setApplicationReturnValue (1);
        quitMessageLoop();
        return;
    }

    const auto lockFile = getInstanceLockFile();
    lockFile.getParentDirectory().createDirectory();
    instanceLock = std::make_unique<InstanceLock> (lockFile);

    // Another copy of this profile runs: this one ends without a window, and the running one shows
    // no reaction. A copy that is closing (its window gone, an installation still finishing) lets
    // go soon, so this start waits for it rather than end unseen. A lock that cannot be had at all
    // stops nobody: such a copy cannot keep anything anyway.
    if (instanceLock->getState() == InstanceLock::State::heldElsewhere)
    {
        const auto closing = instanceLock->isHolderClosing();

        if (closing)
            juce::Logger::writeToLog ("Another copy of QVX Stackard is closing on this profile: waiting for it");

        if (! (closing && instanceLock->waitWhileHolderCloses (closingCopyWaitMs)))
        {
            if (closing)
                juce::Logger::writeToLog ("The other copy is still closing: this start ends");

            quitMessageLoop();
            return;
        }
    }

    // Only the copy that holds the lock cleans up: a temporary file of another copy's write is
    // never touched while that copy runs. It runs beside the start: this copy's own writes make
    // new temporary files, which are far younger than the files it removes. The unpacking folders
    // of installations that a kill interrupted go too; those of a running copy are locked.
    if (instanceLock->getState() == InstanceLock::State::held)
        staleFileCleanup = std::async (std::launch::async, [folder = juce::File (getClientDataFolder())] {
            removeStaleTemporaryFiles (folder);
            TemporaryFolder::removeLeftOvers (InstallationManager::temporaryFolderPrefix);
            TemporaryFolder::removeLeftOvers (clientUpdateFolderPrefix);
        });

    // The catalog to start from is parsed, and the embedded fonts are made, on threads of their own
    // while the window is built.
    startLoadingStartCatalog();
    startLoadingFonts();

    configureEchoFilter = std::make_unique<XConfigureEchoFilter>();
    mainWindow = std::make_unique<MainWindow> (getApplicationName());
    eventPump = std::make_unique<XEventPump> (*mainWindow);

    if (auto* main = dynamic_cast<MainComponent*> (mainWindow->getContentComponent()))
        uiProbe = UiProbe::createFromEnvironment (*main);
}

void QVXLibrary::shutdown()
{
    // Work the program runs by itself (unpacking, the start's clean-up, folder walks) stops at its
    // next entry and leaves the rest for the next start, so the program ends within a second of its
    // window closing. A running installer script is not such work: it is waited for.
    ProgramEnding::begin();

    // A start from now on waits for this copy instead of ending.
    if (instanceLock != nullptr)
        instanceLock->markClosing();

    // The window leaves the screen at once: taking the main component apart waits for an
    // installation script that is still running, which is never cut off.
    uiProbe = nullptr;
    eventPump = nullptr;

    if (mainWindow != nullptr)
        mainWindow->removeFromDesktop();

    // The window goes first (and with it the main component and everything it owns); the
    // process-wide objects follow, each under its own creation lock.
    mainWindow = nullptr;
    configureEchoFilter = nullptr;

    // A copy that quit before its window was made may still be making its fonts.
    waitForFonts();

    // The image worker ends the image in hand (its decode stops; a cache copy being written is
    // written whole) before the lock goes.
    ImageWorker::deleteInstance();
    TextResource::deleteInstance();
    FontResource::deleteInstance();
    PreferenceStore::deleteInstance();

    // Released last, once the clean-up has stopped: the next copy may start as soon as this one let
    // go of its files.
    if (staleFileCleanup.valid())
        staleFileCleanup.wait();

    instanceLock = nullptr;
}

void QVXLibrary::anotherInstanceStarted (const juce::String&)
{
}

void QVXLibrary::systemRequestedQuit()
{
    // Also from inside a question's modal loop (the window closed under it).
    quitMessageLoop();
}

//==============================================================================
QVXLibrary::MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name, juce::Colour (mainWindowBackgroundColour),
                      juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false)
{
    // The X window is made once, below, when the window's style, bounds and content are final:
    // JUCE makes it anew for each change of style while it exists (the native title bar, the
    // resizable border), every time with its properties, size hints and the events that follow.
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, getMaximumHeight());

    const auto storedState = PreferenceStore::getInstance()->getPreference ("window");

    // A state that cannot be read leaves the window where JUCE put it, as JUCE's own reading does.
    if (storedState.isNotEmpty())
    {
        if (isWindowStateWithinReach (storedState))
            restoreWindowStateFromString (storedState);
    }
    else
        centreWithSize (defaultWidth, defaultHeight);

    // The main component is the first part of the window that uses fonts.
    waitForFonts();
    setContentOwned (new MainComponent(), false);
    benchMarks = BenchMarks::createIfAsked (*this);

    // Off the desktop JUCE only notes that a restored window is maximised: its X window is told.
    const auto maximised = isFullScreen();
    addToDesktop();

    // The resize limits reach a peer only when there is one as they are set: this one gets them
    // here (JUCE gives them to the window manager from the peer's constrainer).
    if (auto* peer = getPeer())
        peer->setConstrainer (getConstrainer());

    if (maximised)
        setFullScreen (true);

    setVisible (true);
}

QVXLibrary::MainWindow::~MainWindow()
{
    // The bench marks listen to the main component's analyzer, so the content goes first.
    if (benchMarks != nullptr)
        clearContentComponent();
}

void QVXLibrary::MainWindow::paintOverChildren (juce::Graphics& g)
{
    if (benchMarks != nullptr)
        benchMarks->windowPainted (g);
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
