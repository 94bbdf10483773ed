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
    installer.addListener (this);
    uninstaller.addListener (this);

    addAndMakeVisible (background);

    setUpLabel (titleLabel, getSemiBoldFont (18.0f), juce::Justification::centredLeft);
    setUpLabel (descriptionLabel, getRegularFont (18.0f), juce::Justification::centredLeft);
    descriptionLabel.setColour (juce::Label::textColourId, juce::Colour (0x77ffffff));
    setUpLabel (versionLabel, getRegularFont (18.0f), juce::Justification::centredRight);
    statusIconLabel.setLookAndFeel (&symbolLook);
    statusIconLabel.setJustificationType (juce::Justification::centred);
    statusIconLabel.setMinimumHorizontalScale (1.0f);
    statusIconLabel.setColour (juce::Label::textColourId, juce::Colour (0xff4dd2ff));
    setUpLabel (statusLabel, getRegularFont (18.0f), juce::Justification::centredLeft);

    for (auto* label : { &titleLabel, &descriptionLabel, &versionLabel, &statusIconLabel, &statusLabel })
        addAndMakeVisible (label);

    cancelButton.setLookAndFeel (&symbolLook);
    cancelButton.setButtonText (IconGlyphs::text (IconGlyphs::cross));
    setButtonColours (installButton, iconButtonFace, white);

    // The cancel button shows only while the installer download runs (updateStatus).
    cancelButton.addListener (this);
    addChildComponent (cancelButton);
    installButton.addListener (this);
    addAndMakeVisible (installButton);

    eulaButton.setLookAndFeel (&smallLook);
    eulaButton.setButtonText ("EULA");
    eulaButton.setTooltip ("End User License Agreement");
    eulaButton.addListener (this);
    addAndMakeVisible (eulaButton);
    eulaButton.setVisible (false);

    setButtonColours (priceButton, juce::Colour (0xff2e7f9a), white);

    updateButton.setTooltip ("Update to latest version");
    updateButton.setLookAndFeel (&symbolLook);
    updateButton.setButtonText (IconGlyphs::text (IconGlyphs::refresh));

    menuButton.setLookAndFeel (&symbolLook);
    menuButton.setButtonText (IconGlyphs::text (IconGlyphs::wrench));
    menuButton.setTriggeredOnMouseDown (true);

    for (auto* button : { &priceButton, &updateButton, &menuButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // Above the image, so the image's clicks open the information menu.
    addAndMakeVisible (productImage);
    imageButton.setTriggeredOnMouseDown (true);
    setButtonColours (imageButton, juce::Colour (0x00181818), juce::Colour (0x00ffffff));
    imageButton.addListener (this);
    addAndMakeVisible (imageButton);

    installerDownload.addListener (this);

    // Work that starts says so, whoever started it; the pointer's moves over the widgets too.
    installerDownload.addChangeListener (this);
    installer.addChangeListener (this);
    uninstaller.addChangeListener (this);
    addMouseListener (&pointerWatch, true);
    getAllRows().add (this);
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

    background.setBounds (0, 0, w, getHeight());
    productImage.setBounds (20, 13, 100, 60);
    imageButton.setBounds (productImage.getBounds());

    installButton.setBounds (w - 140, 24, 120, 34);
    eulaButton.setBounds (isBundle ? w - 140 : w - 190, 24, 45, 34);
    priceButton.setBounds (w - 90, 24, 70, 34);
    statusLabel.setBounds (w - 200, 24, 146, 34);
    cancelButton.setBounds (w - 54, 24, 34, 34);
    menuButton.setBounds (w - 54, 24, 34, 34);
    statusIconLabel.setBounds (menuButton.getX() - 44, 32, 34, 20);
    versionLabel.setBounds (statusIconLabel.getX() - 55, 24, 55, 34);
    updateButton.setBounds (versionLabel.getX() - 44, 24, 34, 34);

    const auto textX = productImage.getRight() + 20;
    titleLabel.setBounds (textX, 13, updateButton.getX() - textX, 34);
    descriptionLabel.setBounds (textX, 35, updateButton.getX() - textX, 34);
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
    const auto downloading = installerDownload.isThreadRunning();
    const auto installing = installer.isThreadRunning();
    const auto uninstalling = uninstaller.isThreadRunning();

    cancelButton.setVisible (downloading);

    const auto working = downloading || installing || uninstalling;
    const auto pointer = working ? PointerPlace() : findPointer();
    const auto status = LibraryItemStatus::chooseStatus (downloading, installerDownload.getBytesDownloaded(),
                                                         installerDownload.getContentLength(), installing, uninstalling,
                                                         pointer.highlightWanted);

    statusLabel.setText (status.text, juce::dontSendNotification);

    // An unchanged state leaves a fade in progress alone.
    if (status.state != background.state)
        background.fadeTo (status.state, LibraryItemStatus::getBackgroundColour (status.state));

    // Nothing else changes the status without saying so: work that starts, the pointer coming or
    // going and a menu opening or closing all do.
    if (working || (pointer.overVisibleRow && ! pointer.highlightWanted))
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
    if (button == &imageButton)
        showMenu (createInformationMenu(), imageButton, infoMenuCallback);
    else if (button == &menuButton)
        showMenu (createActionMenu(), menuButton, actionMenuCallback);
    else if (button == &installButton || button == &updateButton)
        confirmFreewareEula (0);
    else if (button == &eulaButton)
        showEula();
    else if (button == &cancelButton)
        cancelDownload();
    else if (button == &priceButton)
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
