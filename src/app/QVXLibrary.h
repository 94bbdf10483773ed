#pragma once

#include "app/UiProbe.h"
#include "platform/InstanceLock.h"
#include "platform/XConfigureEchoFilter.h"
#include "platform/XEventPump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <future>

class BenchMarks;

/** The application object: one instance per user, one main window. */
class QVXLibrary : public juce::JUCEApplication
{
public:
    QVXLibrary() = default;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /** The program's one window: the native title bar, minimise and close buttons, its bounds kept
        in the preference "window", and the main component as its content. */
    class MainWindow : public juce::DocumentWindow
    {
    public:
        explicit MainWindow (const juce::String& name);
        ~MainWindow() override;

        void activeWindowStatusChanged() override;
        void paintOverChildren (juce::Graphics& g) override;
        void closeButtonPressed() override;

        /** The height limit of the window: the bounding box of every display's usable area. */
        static int getMaximumHeight();

        static constexpr int minimumWidth = 640;
        static constexpr int minimumHeight = 700;
        static constexpr int maximumWidth = 1000;
        static constexpr int defaultWidth = 700;
        static constexpr int defaultHeight = 800;

    private:
        // Only when the benchmarks ask for it (QVX_BENCH_MARKS): see app/BenchMarks.h.
        std::unique_ptr<BenchMarks> benchMarks;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

    /** The file whose lock the running copy holds: "instance.lock" in the data folder (see
        InstanceLock for a folder that cannot hold it). */
    static juce::File getInstanceLockFile();

    /** How long a start waits for a copy of the same profile that is closing. */
    static constexpr int closingCopyWaitMs = 60000;

private:
    std::unique_ptr<InstanceLock> instanceLock;

    /** The removal of temporary files that earlier copies left behind, on a thread of its own:
        it walks the whole data folder (the image cache holds hundreds of files). */
    std::future<void> staleFileCleanup;

    /** A window manager's word that a window stays where it is does not close the open menu; made
        before the window, whose first placement it notes. */
    std::unique_ptr<XConfigureEchoFilter> configureEchoFilter;

    std::unique_ptr<MainWindow> mainWindow;

    /** The window map for an outside driver; only when QVX_UI_PROBE asks for it. */
    std::unique_ptr<UiProbe> uiProbe;

    /** X events that a request of the program read ahead are handled without waiting for the next. */
    std::unique_ptr<XEventPump> eventPump;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVXLibrary)
};

/** The colour of the main window's own background. */
inline constexpr juce::uint32 mainWindowBackgroundColour = 0xff202020;
