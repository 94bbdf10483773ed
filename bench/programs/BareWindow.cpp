// The baseline of the whole-program benchmark: a bare JUCE window of the same build (the same
// qvx_juce library and settings), the size and background of the program's main window, and
// nothing in it. It marks its first paint the way the program does (QVX_BENCH_MARKS, see
// core/BenchMarkLog.h) and then idles until it is closed or ended.

#include "app/QVXLibrary.h"
#include "core/BenchMarkLog.h"

namespace
{
class BareContent : public juce::Component
{
public:
    BareContent()
    {
        setOpaque (true);
        setSize (QVXLibrary::MainWindow::defaultWidth, QVXLibrary::MainWindow::defaultHeight);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (mainWindowBackgroundColour)); }
};

class BareWindow : public juce::DocumentWindow
{
public:
    BareWindow()
        : DocumentWindow ("QVX Bare Window", juce::Colour (mainWindowBackgroundColour),
                          juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false)
    {
        // The X window is made once, as the program makes its own: on the desktop from the start,
        // the switch to the native title bar would make it a second time.
        setUsingNativeTitleBar (true);
        setContentOwned (new BareContent(), true);
        centreWithSize (getWidth(), getHeight());
        addToDesktop();
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::quit(); }

    // Marked where the program marks its own: after the whole window was painted.
    void paintOverChildren (juce::Graphics&) override
    {
        if (! painted)
        {
            painted = true;
            BenchMarkLog::mark ("firstPaint");
        }
    }

private:
    bool painted = false;
};

class BareWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "QVX Bare Window"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String&) override { window = std::make_unique<BareWindow>(); }
    void shutdown() override { window = nullptr; }

private:
    std::unique_ptr<BareWindow> window;
};
} // namespace

START_JUCE_APPLICATION (BareWindowApplication)
