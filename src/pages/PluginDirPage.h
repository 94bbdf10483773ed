#pragma once

#include "pages/ClosablePageView.h"
#include "records/PluginFormatTable.h"
#include "theme/TextField.h"

#include <array>

/** The plug-in formats and folders (page 2): for AU, VST, VST3 and AAX a switch ("<key>_active"),
    the one folder of its bundles ("<key>_path", chosen with a folder chooser) and how many bundles
    that folder holds. The page keeps no copy of the preferences: every show and every click reads
    them again.

    On the first launch the main component shows it before anything else, with a welcome, an
    explanation and "Confirm" in place of the close button. Leaving the page tells the listener when
    a switch or a folder changed, and always on the first launch. */
class PluginDirPage : public ClosablePageView
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The page was left after a folder or a format switch changed, or on the first launch. */
        virtual void pluginDirectoriesConfirmed (PluginDirPage* page) = 0;
    };

    PluginDirPage();
    ~PluginDirPage() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Reads the switches and folders, shows the rows of the wanted formats, counts their bundles
        and shows the first launch's texts or the close button. */
    void pageShown() override;

    /** Confirms the folders when something changed since the page was last left, or on the first
        launch. */
    void pageHidden() override;

    /** Adds listener unless it is already there. */
    void addListener (Listener* listener);

    /** Sets the count label of every wanted format from its folder. */
    void countPluginsInDirectories();

    /** The number of entries directly inside the folder at folderPath, bundles and plain files
        alike (hidden ones too), whose name ends in "." + extension, ignoring case as the macOS file
        system does. A path that is not absolute names no folder here (it would be taken relative to
        the working folder): 0, as for a missing folder or one that cannot be listed. */
    static int countBundles (const juce::String& folderPath, const juce::String& extension);

    /** A count label's text: "No plugins in directory", or the number and " plugins in directory". */
    static juce::String describeCount (int numBundles);

    juce::Component contentComponent;
    juce::Label titleLabel;
    juce::TextButton confirmButton { "Confirm" };
    TextField auPathEditor;
    juce::TextButton auBrowseButton;
    juce::ToggleButton auToggle { "AU" };
    juce::Label auCountLabel;
    TextField aaxPathEditor;
    juce::Label aaxCountLabel;
    TextField vstPathEditor;
    TextField vst3PathEditor;
    juce::Label vstCountLabel;
    juce::Label vst3CountLabel;
    juce::TextButton vstBrowseButton;
    juce::TextButton vst3BrowseButton;
    juce::TextButton aaxBrowseButton;
    juce::Label welcomeLabel;
    juce::Label explanationLabel;
    juce::ToggleButton vstToggle { "VST" };
    juce::ToggleButton vst3Toggle { "VST3" };
    juce::ToggleButton aaxToggle { "AAX" };

    /** A folder was chosen or a switch clicked since the page was last left. */
    bool settingsChanged = false;

    /** Set by the main component on the first launch before it shows the page; cleared by it when
        it handles the confirmation. */
    bool firstLaunch = false;

private:
    /** One format's widgets, in the order the page lays them out (AU, VST, VST3, AAX). */
    struct FormatRow
    {
        PluginFormat format;
        const char* chooserTitle;
        juce::ToggleButton& toggle;
        TextField& pathEditor;
        juce::TextButton& browseButton;
        juce::Label& countLabel;
    };

    std::array<FormatRow, 4> getRows();

    /** Lets the user choose the row's folder; a chosen one is stored and shown. */
    void browseForFolder (const FormatRow& row);

    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginDirPage)
};
