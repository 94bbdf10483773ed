#include "library/LibraryItem.h"

#include "library/LibraryItemStatus.h"
#include "library/MenuState.h"
#include "theme/FontResource.h"
#include "theme/IconGlyphs.h"

namespace
{
/** A button's or a look's four text-button colours. */
template <typename ColourHolder>
void setButtonColours (ColourHolder& holder, juce::Colour face, juce::Colour text)
{
    holder.setColour (juce::TextButton::buttonColourId, face);
    holder.setColour (juce::TextButton::buttonOnColourId, face);
    holder.setColour (juce::TextButton::textColourOffId, text);
    holder.setColour (juce::TextButton::textColourOnId, text);
}

void setUpLabel (juce::Label& label, const juce::Font& font, juce::Justification justification)
{
    label.setFont (font);
    label.setJustificationType (justification);
    label.setMinimumHorizontalScale (1.0f);
}

const juce::Colour iconButtonFace (0xff181818);
const juce::Colour white (0xffffffff);

/** Every row that exists, for updateHoverHighlights. Message thread only. */
juce::Array<LibraryItem*>& getAllRows()
{
    static juce::Array<LibraryItem*> rows;
    return rows;
}
} // namespace

LibraryItem::Looks::Looks()
{
    // The symbol buttons (cancel, update, menu) and the licence button take their colours from
    // their looks, which only rows use, rather than sixteen colours given to the buttons of every
    // row (each is looked up in JUCE's string pool, under its lock; 4 % of building a row). A
    // button's own colour, such as the update button's accent, still comes first.
    setButtonColours (symbolLook, iconButtonFace, white);
    setButtonColours (smallLook, juce::Colour (0x00181818), juce::Colour (0xffa0a0a0));
}

LibraryItem::LibraryItem()
{
    addAndMakeVisible (background);

    setUpLabel (titleLabel, getSemiBoldFont (18.0f), juce::Justification::centredLeft);
    setUpLabel (descriptionLabel, getRegularFont (18.0f), juce::Justification::centredLeft);
    descriptionLabel.setColour (juce::Label::textColourId, juce::Colour (0x77ffffff));
    setUpLabel (versionLabel, getRegularFont (18.0f), juce::Justification::centredRight);
    statusIconLabel.setLookAndFeel (&symbolLook);
    statusIconLabel.setJustificationType (juce::Justification::centred);
    statusIconLabel.setMinimumHorizontalScale (1.0f);
    statusIconLabel.setColour (juce::Label::textColourId, juce::Colour (0xff4dd2ff));

    for (auto* label : { &titleLabel, &descriptionLabel, &versionLabel, &statusIconLabel })
        addAndMakeVisible (label);

    // Above the image, so the image's clicks open the information menu.
    addAndMakeVisible (productImage);
    imageButton.setTriggeredOnMouseDown (true);
    setButtonColours (imageButton, juce::Colour (0x00181818), juce::Colour (0x00ffffff));
    imageButton.addListener (this);
    addAndMakeVisible (imageButton);

    // The pointer's moves over the widgets tell the row; work that starts does too (the workers
    // are listened to as they are made).
    addMouseListener (&pointerWatch, true);
    getAllRows().add (this);
}

juce::TextButton& LibraryItem::makeButton (std::unique_ptr<juce::TextButton>& button)
{
    if (button != nullptr)
        return *button;

    button = std::make_unique<juce::TextButton>();
    auto& made = *button;

    if (&button == &cancelButton)
    {
        made.setLookAndFeel (&symbolLook);
        made.setButtonText (IconGlyphs::text (IconGlyphs::cross));
    }
    else if (&button == &installButton)
    {
        made.setButtonText ("Install");
        setButtonColours (made, iconButtonFace, white);
    }
    else if (&button == &eulaButton)
    {
        made.setLookAndFeel (&smallLook);
        made.setButtonText ("EULA");
        made.setTooltip ("End User License Agreement");
    }
    else if (&button == &priceButton)
    {
        setButtonColours (made, juce::Colour (0xff2e7f9a), white);
    }
    else if (&button == &updateButton)
    {
        made.setTooltip ("Update to latest version");
        made.setLookAndFeel (&symbolLook);
        made.setButtonText (IconGlyphs::text (IconGlyphs::refresh));
    }
    else if (&button == &menuButton)
    {
        made.setLookAndFeel (&symbolLook);
        made.setButtonText (IconGlyphs::text (IconGlyphs::wrench));
        made.setTriggeredOnMouseDown (true);
    }

    made.addListener (this);
    addMadeWidget (made);
    return made;
}

void LibraryItem::showButton (std::unique_ptr<juce::TextButton>& button, bool shouldShow)
{
    if (shouldShow)
        makeButton (button).setVisible (true);
    else if (button != nullptr)
        button->setVisible (false);
}

juce::Label& LibraryItem::makeStatusLabel()
{
    if (statusLabel == nullptr)
    {
        statusLabel = std::make_unique<juce::Label>();
        setUpLabel (*statusLabel, getRegularFont (18.0f), juce::Justification::centredLeft);
        addMadeWidget (*statusLabel);
    }

    return *statusLabel;
}

void LibraryItem::showStatusLabel (bool shouldShow)
{
    if (shouldShow)
        makeStatusLabel().setVisible (true);
    else if (statusLabel != nullptr)
        statusLabel->setVisible (false);
}

void LibraryItem::addMadeWidget (juce::Component& widget)
{
    // From the bottom up: the background and the labels, these, then the image and its button.
    const juce::Component* const order[] { statusLabel.get(), cancelButton.get(), installButton.get(), eulaButton.get(),
                                           priceButton.get(), updateButton.get(), menuButton.get(),    &productImage };

    auto* next = std::find (std::begin (order), std::end (order), &widget);

    while (next != std::end (order) && (*next == &widget || *next == nullptr))
        ++next;

    addChildComponent (widget, next != std::end (order) ? getIndexOfChildComponent (*next) : -1);
    resized();
}

template <typename Worker>
Worker& LibraryItem::makeWorker (std::unique_ptr<Worker>& worker)
{
    if (worker == nullptr)
    {
        worker = std::make_unique<Worker>();
        worker->addListener (this);
        worker->addChangeListener (this);
    }

    return *worker;
}

AsyncUrl& LibraryItem::getInstallerDownload()
{
    return makeWorker (installerDownload);
}

InstallationManager& LibraryItem::getInstaller()
{
    return makeWorker (installer);
}

DeInstallationManager& LibraryItem::getUninstaller()
{
    return makeWorker (uninstaller);
}

LibraryItem::~LibraryItem()
{
    getAllRows().removeFirstMatchingValue (this);
    removeMouseListener (&pointerWatch);
}

void LibraryItem::updateHoverHighlights()
{
    auto* underPointer = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    auto* rowUnderPointer = dynamic_cast<LibraryItem*> (underPointer);

    if (rowUnderPointer == nullptr && underPointer != nullptr)
        rowUnderPointer = underPointer->findParentComponentOfClass<LibraryItem>();

    for (auto* row : getAllRows())
        if (row == rowUnderPointer || row->background.state == LibraryItemStatus::hovered)
            row->updateStatus();
}

void LibraryItem::paint (juce::Graphics&)
{
    // The background and the children draw the row.
}

void LibraryItem::resized()
{
    const auto w = getWidth();
    const auto place = [] (auto& widget, int x, int y, int width, int height) {
        if (widget != nullptr)
            widget->setBounds (x, y, width, height);
    };

    background.setBounds (0, 0, w, getHeight());
    productImage.setBounds (20, 13, 100, 60);
    imageButton.setBounds (productImage.getBounds());

    place (installButton, w - 140, 24, 120, 34);
    place (eulaButton, isBundle ? w - 140 : w - 190, 24, 45, 34);
    place (priceButton, w - 90, 24, 70, 34);
    place (statusLabel, w - 200, 24, 146, 34);
    place (cancelButton, w - 54, 24, 34, 34);
    place (menuButton, w - 54, 24, 34, 34);

    // The menu button's place, whether it has been made or not.
    statusIconLabel.setBounds (w - 54 - 44, 32, 34, 20);
    versionLabel.setBounds (statusIconLabel.getX() - 55, 24, 55, 34);
    place (updateButton, versionLabel.getX() - 44, 24, 34, 34);

    const auto textX = productImage.getRight() + 20;
    const auto textWidth = versionLabel.getX() - 44 - textX;
    titleLabel.setBounds (textX, 13, textWidth, 34);
    descriptionLabel.setBounds (textX, 35, textWidth, 34);
}

void LibraryItem::mouseMove (const juce::MouseEvent&)
{
    repaint();
}

void LibraryItem::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

LibraryItem::PointerPlace LibraryItem::findPointer() const
{
    if (! isShowing())
        return {};

    // The row's parent is the list, whose parent is the visible part of the scrolled list.
    auto* list = getParentComponent();
    auto* visibleArea = list != nullptr ? list->getParentComponent() : nullptr;

    if (visibleArea == nullptr)
        return {};

    const auto filterBoxReady = libraryFilterComboBox != nullptr && ! libraryFilterComboBox->isPopupActive();
    const auto pointer = juce::Desktop::getMousePosition();
    const auto visibleBounds = visibleArea->getScreenBounds();
    const auto rowBounds = getScreenBounds();

    return { LibraryItemStatus::isHighlightWanted (true, pointer, visibleBounds, rowBounds, true, false),
             LibraryItemStatus::isHighlightWanted (true, pointer, visibleBounds, rowBounds, filterBoxReady,
                                                   popupMenuOpen) };
}

void LibraryItem::updateStatus()
{
    const auto downloading = isRunning (installerDownload);
    const auto installing = isRunning (installer);
    const auto uninstalling = isRunning (uninstaller);

    showButton (cancelButton, downloading);

    const auto working = downloading || installing || uninstalling;
    const auto pointer = working ? PointerPlace() : findPointer();
    const auto status =
        LibraryItemStatus::chooseStatus (downloading, downloading ? installerDownload->getBytesDownloaded() : 0,
                                         downloading ? installerDownload->getContentLength() : 0, installing,
                                         uninstalling, pointer.highlightWanted);

    // A row that never worked has no status line to clear.
    if (statusLabel != nullptr || status.text.isNotEmpty())
        makeStatusLabel().setText (status.text, juce::dontSendNotification);

    // An unchanged state leaves a fade in progress alone.
    if (status.state != background.state)
        background.fadeTo (status.state, LibraryItemStatus::getBackgroundColour (status.state));

    // Work that starts, the pointer coming or going and a menu opening or closing say so. But when
    // a box becomes modal or another component takes the pointer's moves (the progress overlay),
    // JUCE tells the row under the pointer that the pointer left, and then nothing more until the
    // box or the component goes: a row still highlighted then watches for the pointer leaving it.
    const auto highlightUnheard = status.state == LibraryItemStatus::hovered && pointerLeftRow;

    if (working || highlightUnheard || (pointer.overVisibleRow && ! pointer.highlightWanted))
    {
        if (! isTimerRunning())
            startTimer (statusIntervalMs);
    }
    else
    {
        stopTimer();
    }
}

void LibraryItem::timerCallback()
{
    updateStatus();
}

void LibraryItem::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateStatus();
}

void LibraryItem::buttonClicked (juce::Button* button)
{
    // The buttons not yet made are null: nothing else may match them.
    if (button == nullptr)
        return;

    if (button == &imageButton)
        showMenu (createInformationMenu(), imageButton, infoMenuCallback);
    else if (button == menuButton.get())
        showMenu (createActionMenu(), *menuButton, actionMenuCallback);
    else if (button == installButton.get() || button == updateButton.get())
        confirmFreewareEula (0);
    else if (button == eulaButton.get())
        showEula();
    else if (button == cancelButton.get())
        cancelDownload();
    else if (button == priceButton.get())
        toggleCartItem();
}

juce::String LibraryItem::getVersion (int index) const
{
    // juce::var's own index operator only works inside an array.
    if (auto* versions = product["versionHistory"].getArray())
        if (juce::isPositiveAndBelow (index, versions->size()))
            return versions->getReference (index).toString();

    return {};
}
