#include "app/BenchMarks.h"

#include "app/MainComponent.h"
#include "core/BenchMarkLog.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The write end of the pipe, for the signal handler (which may only write to it).
volatile sig_atomic_t rescanSignalFd = -1;

void handleRescanSignal (int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (rescanSignalFd, &byte, 1);
}
} // namespace

std::unique_ptr<BenchMarks> BenchMarks::createIfAsked (juce::DocumentWindow& window)
{
    if (! BenchMarkLog::isEnabled())
        return nullptr;

    return std::unique_ptr<BenchMarks> (new BenchMarks (window));
}

BenchMarks::BenchMarks (juce::DocumentWindow& observedWindow)
    : window (observedWindow)
{
    int signalPipe[2];

    if (::pipe2 (signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    signalReadEnd.reset (signalPipe[0]);
    signalWriteEnd.reset (signalPipe[1]);
    rescanSignalFd = signalWriteEnd.get();
    juce::LinuxEventLoop::registerFdCallback (signalReadEnd.get(), [this] (int) { rescanSignalled(); });

    struct sigaction action
    {
    };
    action.sa_handler = handleRescanSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGUSR1, &action, nullptr);
}

BenchMarks::~BenchMarks()
{
    if (! signalReadEnd.isValid())
        return;

    ::signal (SIGUSR1, SIG_DFL);
    rescanSignalFd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (signalReadEnd.get());
}

MainComponent* BenchMarks::getMainComponent() const
{
    return dynamic_cast<MainComponent*> (window.getContentComponent());
}

bool BenchMarks::isLibraryShown (const juce::Graphics& g) const
{
    auto* main = getMainComponent();

    if (main == nullptr || main->getShownPage() != &main->libraryPage || main->libraryPage.content.items.isEmpty()
        || main->libraryPage.getAlpha() < 1.0f || main->progressOverlay.getParentComponent() != nullptr)
        return false;

    // This paint must have drawn part of the list, not only some other corner of the window.
    const auto list = window.getLocalArea (&main->libraryPage.viewport, main->libraryPage.viewport.getLocalBounds());
    return g.getClipBounds().intersects (list);
}

void BenchMarks::windowPainted (juce::Graphics& g)
{
    // The analyzer is the main component's; it is listened to from the first paint on, when the
    // content is in place.
    if (auto* main = getMainComponent(); main != nullptr && main != observedComponent)
    {
        observedComponent = main;
        main->installationAnalyzer.addListener (this);
    }

    if (! firstPaintSeen)
    {
        firstPaintSeen = true;
        BenchMarkLog::mark ("firstPaint");
    }

    if (libraryPaintSeen && ! rescanDelivered)
        return;

    if (! isLibraryShown (g))
        return;

    // The rows of the list, and how many of them were built when it was drawn (those below the
    // view follow).
    const auto& content = getMainComponent()->libraryPage.content;
    const auto rows =
        "rows=" + juce::String (content.getRecords().size()) + " built=" + juce::String (content.items.size());

    if (! libraryPaintSeen)
    {
        libraryPaintSeen = true;
        BenchMarkLog::mark ("libraryPainted", rows);
        return;
    }

    rescanPending = rescanDelivered = false;
    BenchMarkLog::mark ("rescanPainted", rows);
}

void BenchMarks::rescanSignalled()
{
    char bytes[16];

    while (::read (signalReadEnd.get(), bytes, sizeof (bytes)) > 0)
    {
    }

    if (auto* main = getMainComponent())
    {
        rescanPending = true;
        rescanDelivered = false;
        BenchMarkLog::mark ("rescanRequested");
        main->rescanRequested();
    }
}

void BenchMarks::installationAnalysisCompleted (InstallationAnalyzer*)
{
    // Listeners are told last to first: this runs before the main component rebuilds the rows, so
    // the next paint of the library shows the new ones.
    if (rescanPending)
        rescanDelivered = true;
}
