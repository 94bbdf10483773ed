/*
 * Lets the user switch each of four plug-in formats on or off, choose one folder per format and
 * see how many bundles it holds. getRows builds the rows from the member widgets, so the
 * constructor, layout, clicks and showing all walk the same AU, VST, VST3, AAX order. Clicks write
 * straight to the preference store and set settingsChanged. pageShown then reads every preference
 * again and redraws the rows, and pageHidden tells the listeners on leaving.
 */
#include "pages/PluginDirPage.h"

#include "core/Listeners.h"
#include "platform/DesktopServices.h"
#include "settings/PreferenceStore.h"
#include "theme/FontResource.h"
#include "theme/IconGlyphs.h"

namespace
{
const char* const explanationText =
    "Please specify your preferred formats and audio plugin directories. This application expects exactly "
    "one directory for every active plugin format. Nested content is ignored.";

/** A folder preference as a folder, or no folder when the text is not an absolute path (JUCE would
    take it relative to the working folder). */
juce::File folderFromPreference (const juce::String& path)
{
    // A relative or empty preference becomes the empty juce::File, which is not a directory, so
    // countBundles gives 0 and the chooser is handed the empty file.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

PluginDirPage::PluginDirPage()
{
    welcomeLabel.setText ("Welcome!", juce::dontSendNotification);
    setUpTitleLabel (welcomeLabel);
    contentComponent.addAndMakeVisible (welcomeLabel);

    explanationLabel.setText (explanationText, juce::dontSendNotification);
    explanationLabel.setInterceptsMouseClicks (false, false);
    explanationLabel.setBorderSize ({ 0, 0, 0, 0 });
    explanationLabel.setFont (getRegularFont (18.0f));
    contentComponent.addAndMakeVisible (explanationLabel);

    setUpTitleLabel (titleLabel);
    contentComponent.addAndMakeVisible (titleLabel);

    // Each kind of widget for all four rows before the next kind, so they overlap in this order.
    const auto rows = getRows();

    for (auto& row : rows)
    {
        // Read-only: a folder changes only through the browse button, which stores it and sets
        // this text.
        row.pathEditor.setUpEditor ([] (TextEditorCustom& editor) {
            editor.setReadOnly (true);
            editor.setFont (getRegularFont (18.0f));
            editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
        });
        contentComponent.addAndMakeVisible (row.pathEditor);
    }

    for (auto& row : rows)
    {
        row.browseButton.setLookAndFeel (&symbolLook);
        row.browseButton.setButtonText (IconGlyphs::text (IconGlyphs::ellipsisHorizontal));
        row.browseButton.addListener (this);
        contentComponent.addAndMakeVisible (row.browseButton);
    }

    for (auto& row : rows)
    {
        // Browse buttons and toggles all report to this page, and buttonClicked finds the row by
        // comparing the button's address with each row's widgets.
        row.toggle.addListener (this);
        contentComponent.addAndMakeVisible (row.toggle);
    }

    for (auto& row : rows)
    {
        row.countLabel.setFont (getRegularFont (16.0f));
        row.countLabel.setColour (juce::Label::textColourId, juce::Colour (0xff777777));
        contentComponent.addAndMakeVisible (row.countLabel);
    }

    confirmButton.addListener (this);
    confirmButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff181818));
    confirmButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff181818));
    confirmButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    confirmButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    contentComponent.addAndMakeVisible (confirmButton);

    // Every widget lives in contentComponent, so resized centres the whole column by placing that
    // one component.
    addAndMakeVisible (contentComponent);
}

// The rows refer to the page's own widgets, so the array is rebuilt on each call and must not be
// kept beyond the page's life.
std::array<PluginDirPage::FormatRow, 4> PluginDirPage::getRows()
{
    using namespace PluginFormatTable;

    return { {
        { au, "AU Plugin Directory", auToggle, auPathEditor, auBrowseButton, auCountLabel },
        { vst, "VST Plugin Directory", vstToggle, vstPathEditor, vstBrowseButton, vstCountLabel },
        { vst3, "VST3 Plugin Directory", vst3Toggle, vst3PathEditor, vst3BrowseButton, vst3CountLabel },
        { aax, "AAX Plugin Directory", aaxToggle, aaxPathEditor, aaxBrowseButton, aaxCountLabel },
    } };
}

void PluginDirPage::paint (juce::Graphics&)
{
}

void PluginDirPage::resized()
{
    ClosablePageView::resized();

    // For an 800 px page, w is 620 and column is 560. The editor then spans 120 to 516 and the
    // browse button 526 to 560.
    const auto w = juce::jmin (getWidth(), 620);
    const auto column = juce::jmax (w - 60, 0);
    const auto editorWidth = column - 164;
    const auto browseX = column - 34;
    // On the first launch the heading and the 70 px explanation fill the first 133 px, which
    // pushes the rows down by 129 px.
    const auto top = firstLaunch ? 133 : 4;

    if (firstLaunch)
    {
        welcomeLabel.setBounds (0, 4, column, 35);
        explanationLabel.setBounds (0, 48, column, 70);
    }

    titleLabel.setBounds (0, top, column, 35);

    auto y = top;

    for (auto& row : getRows())
    {
        // Rows are 55 px apart. Row i's toggle sits at top + 55 + 55 i, so the AAX toggle is at
        // top + 220 and ends at top + 254.
        row.toggle.setBounds (0, y + 55, 120, 34);
        row.pathEditor.setBounds (120, y + 47, editorWidth, 34);
        row.browseButton.setBounds (browseX, y + 55, 34, 34);
        // The count sits under the folder, its top overlapping the editor's lower part.
        row.countLabel.setBounds (120, y + 66, editorWidth, 34);
        y += 55;
    }

    // The column ends 275 px below top. The first launch puts Confirm there and adds 55 px to hold
    // the 34 px button.
    auto height = top + 275;

    if (firstLaunch)
    {
        confirmButton.setBounds (column - 160, top + 275, 160, 34);
        height = top + 330;
    }

    // The left margin equals the right one. On an 800 px page x is (800 − 620 + 20) / 2 + 20 =
    // 120, and the column ends at 680, 120 px from the edge.
    contentComponent.setBounds ((getWidth() - w + 20) / 2 + 20, 20, column, height);
}

void PluginDirPage::buttonClicked (juce::Button* button)
{
    ClosablePageView::buttonClicked (button);

    auto& preferences = *PreferenceStore::getInstance();

    for (auto& row : getRows())
    {
        if (button == &row.browseButton)
        {
            browseForFolder (row);
        }
        else if (button == &row.toggle)
        {
            // A toggle has already flipped its state when it reports the click, so its new state
            // is stored.
            preferences.setPreference (row.format.getActivePreference(),
                                       row.toggle.getToggleState() ? "true" : "false");
            settingsChanged = true;
        }
    }

    // Confirming is leaving the page the way its close button does (hidden or not), a moment later.
    if (button == &confirmButton)
        closeButton.triggerClick();

    // settingsChanged stays set until pageHidden, so after one change every later click on the
    // page recounts all wanted folders.
    if (settingsChanged)
        countPluginsInDirectories();

    // Reading everything again shows or hides a row's folder, browse button and count right after
    // its switch was clicked.
    pageShown();
}

void PluginDirPage::browseForFolder (const FormatRow& row)
{
    auto& preferences = *PreferenceStore::getInstance();
    const auto start = folderFromPreference (preferences.getPreference (row.format.getPathPreference()));
    const auto chosen = DesktopServices::get().chooseFolder (row.chooserTitle, start);

    // An empty file from the chooser is taken as no choice, so the preference, the editor and the
    // flag stay as they were.
    if (chosen == juce::File())
        return;

    preferences.setPreference (row.format.getPathPreference(), chosen.getFullPathName());
    row.pathEditor.setText (chosen.getFullPathName());
    settingsChanged = true;
}

void PluginDirPage::pageShown()
{
    titleLabel.setText ("Audio Plugin Directories", juce::dontSendNotification);

    auto& preferences = *PreferenceStore::getInstance();

    for (auto& row : getRows())
    {
        // Only the exact text "true" switches a format on. A missing or other value leaves it off.
        const auto wanted = preferences.getPreference (row.format.getActivePreference()) == "true";

        row.pathEditor.setText (preferences.getPreference (row.format.getPathPreference()));
        row.toggle.setToggleState (wanted, juce::dontSendNotification);

        // A switched-off format keeps only its toggle, and its row keeps its place in the layout.
        for (auto* component :
             std::initializer_list<juce::Component*> { &row.pathEditor, &row.browseButton, &row.countLabel })
            component->setVisible (wanted);
    }

    countPluginsInDirectories();

    closeButton.setVisible (! firstLaunch);

    for (auto* component : std::initializer_list<juce::Component*> { &welcomeLabel, &explanationLabel, &confirmButton })
        component->setVisible (firstLaunch);

    resized();
}

void PluginDirPage::pageHidden()
{
    // A visit that changed nothing tells no one, except on the first launch, where leaving always
    // confirms.
    if (! settingsChanged && ! firstLaunch)
        return;

    settingsChanged = false;
    callListenersLastToFirst (listeners, [this] (Listener& listener) { listener.pluginDirectoriesConfirmed (this); });
}

void PluginDirPage::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void PluginDirPage::countPluginsInDirectories()
{
    auto& preferences = *PreferenceStore::getInstance();

    // A format that is not wanted keeps its old text; its label is hidden meanwhile.
    for (auto& row : getRows())
        if (preferences.getPreference (row.format.getActivePreference()) == "true")
            row.countLabel.setText (describeCount (
                                        countBundles (preferences.getPreference (row.format.getPathPreference()),
                                                      row.format.extension)),
                                    juce::dontSendNotification);
}

int PluginDirPage::countBundles (const juce::String& folderPath, const juce::String& extension)
{
    const auto folder = folderFromPreference (folderPath);

    // A missing folder, or a path that names a file, gives 0.
    if (! folder.isDirectory())
        return 0;

    // The suffix includes the dot. With extension "vst" the name "X.vst3" does not count, while
    // "X.VST" does.
    const auto suffix = "." + extension;
    int count = 0;

    // Only the top level: a plug-in folder holds its bundles directly, and nested content is ignored.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile().getFileName().endsWithIgnoreCase (suffix))
            ++count;

    return count;
}

juce::String PluginDirPage::describeCount (int numBundles)
{
    // Zero has its own wording. Any other count reads as the number, e.g. 12 gives "12 plugins in
    // directory".
    if (numBundles == 0)
        return "No plugins in directory";

    return juce::String (numBundles) + " plugins in directory";
}
