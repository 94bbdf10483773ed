/*
 * Builds the window map that an outside driver reads, and answers the driver's requests for it. A
 * timer polls the request file; each new request text makes describe walk the main window's fixed
 * widgets and then every other showing desktop window, with a MapWriter turning each showing
 * component into one tab-separated line. The serial line goes in front, and the whole map replaces
 * the answer file in one atomic write. lastRequest is the only state kept between polls.
 */
#include "app/UiProbe.h"

#include "app/MainComponent.h"
#include "core/AtomicFile.h"
#include "core/BoundedFileRead.h"
#include "theme/TooltipWindowCustom.h"

namespace
{
/** Lines of the map: names with screen bounds and texts, as a driver reads them. */
class MapWriter
{
public:
    // Components that are not showing are dropped, so hidden pages and rows never appear. Bounds
    // become physical pixels: on a single display at scale 2, a logical 100x30 button at (10, 20)
    // is listed as "20 40 200 60".
    void add (const juce::String& name, const juce::Component& component, const juce::String& text = {})
    {
        if (! component.isShowing())
            return;

        const auto bounds = juce::Desktop::getInstance().getDisplays().logicalToPhysical (component.getScreenBounds());
        // A line per widget: tabs and line ends inside a text would break the line apart.
        const auto flat = text.replaceCharacters ("\t\r\n", "   ");
        // The format is "name<TAB>x y width height<TAB>text"; the text may be empty, but the
        // second tab is always written.
        lines.add (name + "\t" + juce::String (bounds.getX()) + " " + juce::String (bounds.getY()) + " "
                   + juce::String (bounds.getWidth()) + " " + juce::String (bounds.getHeight()) + "\t" + flat);
    }

    void addButton (const juce::String& name, const juce::Button& button)
    {
        // A toggle that is on gets " [on]" after its text, so "Remember" reads "Remember [on]".
        add (name, button, button.getButtonText() + (button.getToggleState() ? " [on]" : ""));
    }

    void addLabel (const juce::String& name, const juce::Label& label) { add (name, label, label.getText()); }

    /** A widget that a row makes only once it needs it: not listed before. */
    void addButton (const juce::String& name, const std::unique_ptr<juce::TextButton>& button)
    {
        if (button != nullptr)
            addButton (name, *button);
    }

    void addLabel (const juce::String& name, const std::unique_ptr<juce::Label>& label)
    {
        if (label != nullptr)
            addLabel (name, *label);
    }

    // An editor that masks its input is still listed with its bounds, so a driver can click into
    // it, but with empty text.
    void addEditor (const juce::String& name, const juce::TextEditor& editor)
    {
        // A password stays in the program.
        add (name, editor, editor.getPasswordCharacter() != 0 ? juce::String() : editor.getText());
    }

    void addField (const juce::String& name, const TextField& field)
    {
        // A box has its editor while it is on the screen, which is when it is listed at all.
        if (auto* editor = field.getEditor())
            addEditor (name, *editor);
    }

    // Lines are kept in the order of the add calls, which is the order of the map.
    juce::StringArray lines;
};

// Lists the main window itself, the header and footer widgets, the progress text, and the close
// button of the shown page.
void describeHeader (MainComponent& m, MapWriter& map)
{
    // The native window's id (a driver focuses it), whether it is the active window, and whether
    // the program has the keyboard focus at all (a menu shown without it closes at once).
    auto* window = m.getTopLevelComponent();
    // This is null when the top-level component is not a TopLevelWindow; then " active" never
    // appears.
    auto* topLevel = dynamic_cast<juce::TopLevelWindow*> (window);
    // The native handle is printed as a decimal integer, followed by the optional " active" and "
    // foreground" flags.
    map.add ("window.main", *window,
             juce::String ((juce::pointer_sized_int) window->getWindowHandle())
                 + (topLevel != nullptr && topLevel->isActiveWindow() ? " active" : "")
                 + (juce::Process::isForegroundProcess() ? " foreground" : ""));
    map.add ("page.current", m, juce::String (m.currentPage));
    map.addButton ("header.menu", m.mainMenuButton);
    map.addButton ("header.user", m.userButton);
    map.addButton ("footer.online", m.onlineModeToggle);
    map.addButton ("footer.version", m.versionButton);
    // The badge is listed with its bounds only; it has no text.
    map.add ("badge", m.discountBadge);
    map.addLabel ("progress", m.progressOverlay.getTextLabel());

    // A close button is listed only while the shown page is a ClosablePageView.
    if (auto* closable = dynamic_cast<ClosablePageView*> (m.getShownPage()))
        map.addButton ("page.close", closable->closeButton);
}

// Every page's widgets are offered here whichever page is shown; add drops those that are not
// showing, so only the current page's widgets reach the map.
void describePages (MainComponent& m, MapWriter& map)
{
    map.addButton ("pluginDir.confirm", m.pluginDirPage.confirmButton);

    auto& login = m.loginPage;
    map.addField ("login.username", login.usernameEditor);
    // Through addField and addEditor, the password box gives its bounds but never its text.
    map.addField ("login.password", login.passwordEditor);
    map.addButton ("login.remember", login.rememberToggle);
    map.addButton ("login.autoLogin", login.autoLoginToggle);
    map.addButton ("login.submit", login.submitButton);
    map.addLabel ("login.message", login.descriptionLabel);

    map.addButton ("about.changelog", m.aboutPage.changelogButton);
    map.addButton ("about.systemReport", m.aboutPage.systemReportButton);
    map.add ("about.version", m.aboutPage.versionLabel, m.aboutPage.versionLabel.getText());
    map.addLabel ("changelog.title", m.changelogPage.titleLabel);
    map.addLabel ("report.title", m.systemReportPage.titleLabel);
    map.addButton ("report.save", m.systemReportPage.saveButton);
    map.addButton ("report.copy", m.systemReportPage.copyButton);
}

void describeLibrary (MainComponent& m, MapWriter& map)
{
    auto& library = m.libraryPage;
    map.add ("library.filter", library.filterComboBox, library.filterComboBox.getText());
    map.add ("library.list", library.viewport);
    map.addButton ("library.cart", library.cartButton);
    map.addButton ("library.checkout", library.checkoutBar.checkoutButton);
    map.addLabel ("library.empty", library.content.emptyLabel);

    // Rows are named by their product's title. Two rows with the same title give lines with the
    // same names, and a product without a title gives "row:".
    for (auto* row : library.content.items)
    {
        const auto name = "row:" + row->product["title"].toString();
        // The row's text tells a bundle from a single product.
        map.add (name, *row, row->isBundle ? "bundle" : "product");
        map.addButton (name + ".install", row->installButton);
        map.addButton (name + ".update", row->updateButton);
        map.addButton (name + ".menu", row->menuButton);
        map.addButton (name + ".price", row->priceButton);
        map.addButton (name + ".cancel", row->cancelButton);
        map.addButton (name + ".licence", row->eulaButton);
        map.add (name + ".image", row->imageButton);
        map.addLabel (name + ".version", row->versionLabel);
        map.addLabel (name + ".status", row->statusLabel);
    }
}

/** The kind of a window other than the main one, as the map names it. */
juce::String kindOfWindow (juce::Component& window)
{
    // The first cast that matches decides the kind, and anything unmatched is "window".
    if (dynamic_cast<juce::AlertWindow*> (&window) != nullptr)
        return "alert";

    if (dynamic_cast<juce::FileChooserDialogBox*> (&window) != nullptr)
        return "chooser";

    if (dynamic_cast<juce::BubbleComponent*> (&window) != nullptr)
        return "bubble";

    // JUCE's tooltip and the custom one both count as "tooltip".
    if (dynamic_cast<juce::TooltipWindow*> (&window) != nullptr
        || dynamic_cast<TooltipWindowCustom*> (&window) != nullptr)
        return "tooltip";

    // JUCE's menu windows are a private class; their items tell what they are.
    if (auto* handler = window.getAccessibilityHandler())
        if (handler->getRole() == juce::AccessibilityRole::popupMenu)
            return "menu";

    return "window";
}

// Walks depth-first. Buttons, editors, combo boxes and menu items are leaves whose children are
// not visited; any other component is descended into. editors and boxes are passed by reference,
// so numbering runs through the whole window: its first editor is ".editor:0" however deeply it is
// nested.
void describeChildren (juce::Component& parent, const juce::String& kind, MapWriter& map, int& editors, int& boxes)
{
    for (auto* child : parent.getChildren())
    {
        // A hidden child is skipped together with everything below it.
        if (! child->isShowing())
            continue;

        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            // Buttons are named by their text, so two buttons with the same text share a name.
            map.addButton (kind + ".button:" + button->getButtonText(), *button);
            continue;
        }

        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
        {
            map.addEditor (kind + ".editor:" + juce::String (editors++), *editor);
            continue;
        }

        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
        {
            map.add (kind + ".combo:" + juce::String (boxes++), *box, box->getText());
            continue;
        }

        if (auto* handler = child->getAccessibilityHandler())
        {
            if (handler->getRole() == juce::AccessibilityRole::menuItem)
            {
                // A menu gives its highlighted item the accessibility focus; a click picks that item.
                map.add (kind + ".item:" + handler->getTitle(), *child, handler->hasFocus (false) ? "highlighted" : "");
                continue;
            }
        }

        describeChildren (*child, kind, map, editors, boxes);
    }
}

// Each showing desktop component other than the main window gets one line for itself and one for
// each widget inside it.
void describeOtherWindows (MainComponent& m, MapWriter& map)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);

        if (window == nullptr || window == m.getTopLevelComponent() || ! window->isShowing())
            continue;

        const auto kind = kindOfWindow (*window);
        // The window's own line carries its component name as its text.
        map.add (kind, *window, window->getName());

        // The counters restart for each window, so editor and combo numbers are per window.
        int editors = 0, boxes = 0;
        describeChildren (*window, kind, map, editors, boxes);
    }
}
} // namespace

//==============================================================================
std::unique_ptr<UiProbe> UiProbe::createFromEnvironment (MainComponent& main)
{
    // Only a non-empty absolute path creates a probe; an empty or relative one gives nullptr, and
    // then no timer runs.
    const auto path = juce::SystemStats::getEnvironmentVariable ("QVX_UI_PROBE", {});

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return nullptr;

    return std::make_unique<UiProbe> (main, juce::File (path));
}

// The request file sits beside the answer file, so "/tmp/map" is answered from "/tmp/map.request".
// Polling starts as soon as the probe exists.
UiProbe::UiProbe (MainComponent& main, const juce::File& file)
    : mainComponent (&main)
    , answerFile (file)
    , requestFile (file.getSiblingFile (file.getFileName() + ".request"))
{
    startTimer (pollIntervalMs);
}

UiProbe::~UiProbe()
{
    stopTimer();
}

// Header, pages, library, then the other windows: that is the order of the lines.
juce::StringArray UiProbe::describe (MainComponent& main)
{
    MapWriter map;
    describeHeader (main, map);
    describePages (main, map);
    describeLibrary (main, map);
    describeOtherWindows (main, map);
    return map.lines;
}

// The SafePointer turns null once the main component is deleted, and from then on nothing is
// answered.
bool UiProbe::answerPendingRequest()
{
    if (mainComponent == nullptr)
        return false;

    // A request is a serial number: a few bytes.
    const auto read = readTextFileUpTo (requestFile, 1024);

    // A missing or unreadable request file gives no answer; the next poll tries again.
    if (! read.wasRead())
        return false;

    const auto request = read.content.trim();

    // The text is trimmed, so "7\n" equals "7", and a text equal to the last one is not answered
    // again: writing "7" twice gives one answer, so a driver needs a new text for every request.
    if (request.isEmpty() || request == lastRequest)
        return false;

    // This is set before the answer is written, so a write that fails is not retried until the
    // driver writes a new request.
    lastRequest = request;
    auto lines = describe (*mainComponent);
    // The serial line comes first so the driver can match the answer to its own request.
    lines.insert (0, "serial\t" + request);
    return writeFileAtomically (answerFile, lines.joinIntoString ("\n") + "\n");
}

// Timer callbacks run on the message thread, so every component is read there.
void UiProbe::timerCallback()
{
    answerPendingRequest();
}
