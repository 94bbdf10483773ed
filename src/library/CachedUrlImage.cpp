#include "library/CachedUrlImage.h"

#include "core/Dialogs.h"
#include "library/ImageWorker.h"
#include "platform/DesktopServices.h"
#include "settings/DataFolders.h"
#include "settings/PreferenceStore.h"

#include "QvxResources.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <deque>

namespace
{
juce::String getExtension (const juce::String& address)
{
    return address.fromLastOccurrenceOf (".", false, false);
}

/** The fetches of every view: the views waiting for a place, first come first, and the number
    running. Message thread only. */
std::deque<CachedUrlImage*> waitingFetches;
int runningFetches = 0;

/** The thumbnail built into the program under a cache file's name, or nullptr. */
const void* findBuiltInThumbnailNamed (const juce::String& cacheFileName, int& size)
{
    const auto resourceName = cacheFileName.replaceCharacter ('.', '_');

    for (const auto& name : { resourceName, "_" + resourceName })
        if (const auto* data = QvxResources::getNamedResource (name.toRawUTF8(), size))
            return data;

    return nullptr;
}
} // namespace

CachedUrlImage::CachedUrlImage()
{
    // Centred, and drawn at its own size unless it was prepared for a display of more pixels
    // than points, when it is reduced to the view's size in points.
    setImagePlacement (
        juce::RectanglePlacement (juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize));

    spinner.squareColour = juce::Colour (0xff777777);
    addChildComponent (spinner);
    spinner.repaint();
}

CachedUrlImage::~CachedUrlImage()
{
    if (transfer != nullptr)
        transfer->removeListener (this);

    if (auto* worker = ImageWorker::getInstanceWithoutCreating())
        worker->withdraw (this);

    // A place freed here is taken later, not now: a list that deletes all its rows would otherwise
    // start each waiting fetch only to cancel it a moment after.
    if (fetchState != FetchState::none)
    {
        if (fetchState == FetchState::running)
            --runningFetches;
        else
            waitingFetches.erase (std::remove (waitingFetches.begin(), waitingFetches.end(), this),
                                  waitingFetches.end());

        juce::MessageManager::callAsync (startWaitingFetches);
    }
}

AsyncUrl& CachedUrlImage::getTransfer()
{
    if (transfer == nullptr)
    {
        transfer = std::make_unique<AsyncUrl>();
        transfer->addListener (this);
    }

    return *transfer;
}

void CachedUrlImage::letGoOfTransfer()
{
    // A transfer holds a thread and its connection's handles; it goes once its answer has been
    // taken, after its callback (a transfer is never deleted from inside one).
    if (transfer != nullptr && fetchState == FetchState::running)
        juce::MessageManager::callAsync ([view = juce::Component::SafePointer<CachedUrlImage> (this)] {
            if (view != nullptr && view->transfer != nullptr && ! view->transfer->isThreadRunning())
                view->transfer.reset();
        });
}

int CachedUrlImage::getNumRunningFetches()
{
    return runningFetches;
}

void CachedUrlImage::requestFetch()
{
    // A refresh of the row while its fetch waits or runs starts nothing more.
    if (fetchState != FetchState::none)
        return;

    fetchState = FetchState::waiting;
    waitingFetches.push_back (this);
    startWaitingFetches();
}

void CachedUrlImage::startWaitingFetches()
{
    while (runningFetches < maxConcurrentFetches && ! waitingFetches.empty())
    {
        auto* next = waitingFetches.front();
        waitingFetches.pop_front();
        next->startFetch();
    }
}

void CachedUrlImage::startFetch()
{
    fetchState = FetchState::running;
    ++runningFetches;

    getTransfer().loadImage (juce::URL (imageName));
    spinner.setVisible (true);

    if (! spinner.isTimerRunning())
        spinner.startTimer (50);
}

void CachedUrlImage::endFetch()
{
    spinner.setVisible (false);
    spinner.stopTimer();

    if (fetchState != FetchState::running)
        return;

    fetchState = FetchState::none;
    --runningFetches;
    startWaitingFetches();
}

juce::String CachedUrlImage::getCacheFileName (const juce::String& address)
{
    const auto extension = getExtension (address);

    if (! extension.equalsIgnoreCase ("png") && ! extension.equalsIgnoreCase ("jpg"))
        return {};

    return juce::MD5 (address.toUTF8()).toHexString() + "." + extension;
}

juce::File CachedUrlImage::getCacheFolder()
{
    // Finding the data folder reads the desktop's folder settings file every time, and every row
    // asks: it is found again only when the home folder changes. Message thread only.
    static juce::String resolvedFor;
    static juce::File folder;
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});

    if (folder == juce::File() || home != resolvedFor)
    {
        resolvedFor = home;
        folder = juce::File (getClientDataFolder() + "cache/images");
    }

    return folder;
}

juce::Rectangle<int> CachedUrlImage::getPixelArea() const
{
    // A display's scale holds the program's own scale factor too: pixels per point, all told.
    // Without a display (no X server) there is the program's own only.
    auto& desktop = juce::Desktop::getInstance();
    auto scale = (double) desktop.getGlobalScaleFactor();

    if (const auto* display = desktop.getDisplays().getDisplayForRect (getScreenBounds()))
        scale = display->scale;

    return { juce::roundToInt (getWidth() * scale), juce::roundToInt (getHeight() * scale) };
}

void CachedUrlImage::resized()
{
    spinner.setBounds ((getWidth() - 40) / 2, (getHeight() - 40) / 2, 40, 40);
    fitToView();
}

void CachedUrlImage::fitToView()
{
    if (! hasImage())
        return;

    const auto area = getPixelArea();
    const auto fitted =
        ProductImages::getFittedSize (sourceSize.getWidth(), sourceSize.getHeight(), area.getWidth(), area.getHeight());

    if (fitted.getWidth() == getImage().getWidth() && fitted.getHeight() == getImage().getHeight())
        return;

    // Prepared again from where it was found; an image whose copy is gone (or was never written)
    // is scaled from what the view shows, which is better than none.
    if (showBuiltInThumbnail())
        return;

    if (getCacheFile().existsAsFile())
        prepareOnWorker (Source::cache);
    else
        setImage (fitted.isEmpty() ? juce::Image()
                                   : ProductImages::scaleTo (getImage(), fitted.getWidth(), fitted.getHeight()));
}

void CachedUrlImage::paint (juce::Graphics& g)
{
    if (decodeWhenDrawn)
    {
        decodeWhenDrawn = false;
        findImage (true);
    }

    juce::ImageComponent::paint (g);
}

bool CachedUrlImage::beginLookUp (const juce::String& address)
{
    if (hasImage())
        return false;

    // On its way already: a row refreshes its content many times.
    if (address == imageName && (preparing || fetchState != FetchState::none))
        return false;

    decodeWhenDrawn = false;
    imageName = address;
    cacheFolder = getCacheFolder();
    cacheFileName = getCacheFileName (address);

    return cacheFileName.isNotEmpty();
}

void CachedUrlImage::lookUpImage (const juce::String& address)
{
    if (beginLookUp (address))
        findImage (false);
}

void CachedUrlImage::lookUpImageWhenDrawn (const juce::String& address)
{
    // Looked up already: a row refreshes its content many times before it is drawn.
    if (decodeWhenDrawn && address == imageName)
        return;

    if (! beginLookUp (address))
        return;

    decodeWhenDrawn = true;
    repaint();
}

void CachedUrlImage::findImage (bool whileDrawing)
{
    if (showBuiltInThumbnail())
        return;

    if (getCacheFile().existsAsFile())
    {
        prepareOnWorker (Source::cache);
        return;
    }

    if (! whileDrawing)
    {
        fetchImage();
        return;
    }

    // Not from inside a paint: the spinner would change the component being drawn.
    juce::MessageManager::callAsync ([view = juce::Component::SafePointer<CachedUrlImage> (this), address = imageName] {
        if (view != nullptr && ! view->hasImage() && ! view->decodeWhenDrawn && view->imageName == address)
            view->fetchImage();
    });
}

bool CachedUrlImage::showBuiltInThumbnail()
{
    int size = 0;
    const auto* data = findBuiltInThumbnailNamed (cacheFileName, size);

    if (data == nullptr)
        return false;

    const auto prepared = ProductImages::prepareReceived (data, (size_t) size, getPixelArea(), getCacheFile());

    if (! prepared.isValid())
        return false;

    ++preparation; // a result of the worker that is still on its way is older
    takePrepared (prepared, Source::received);
    return true;
}

void CachedUrlImage::prepareOnWorker (Source source, juce::MemoryBlock received)
{
    preparing = true;
    const auto generation = ++preparation;
    const auto area = getPixelArea();
    const auto file = getCacheFile();

    ImageWorker::getInstance()->add (this,
                                     [view = juce::Component::SafePointer<CachedUrlImage> (this), generation, source,
                                      area, file, received = std::move (received)] {
                                         const auto prepared = source == Source::cache
                                             ? ProductImages::prepareCached (file, area)
                                             : ProductImages::prepareReceived (received.getData(), received.getSize(),
                                                                               area, file);

                                         juce::MessageManager::callAsync ([view, generation, source, prepared] {
                                             if (view != nullptr && view->preparation == generation)
                                                 view->takePrepared (prepared, source);
                                         });
                                     });
}

void CachedUrlImage::takePrepared (const ProductImages::Prepared& prepared, Source source)
{
    preparing = false;
    endFetch();

    if (! prepared.isValid())
    {
        // A cache copy that did not decode is gone now: the image is fetched and written again.
        // Nothing readable arrived: no file, and the next refresh of the row looks again.
        if (source == Source::cache && ! hasImage())
            fetchImage();

        return;
    }

    sourceSize = prepared.sourceSize;

    if (prepared.image != getImage())
        setImage (prepared.image);

    fitToView();
}

void CachedUrlImage::fetchImage()
{
    // Only images of the web are fetched: an address from the catalog never makes the program
    // read a file of this machine.
    if (isPreferenceOn ("onlineMode") && isOpenableWebAddress (imageName))
        requestFetch();
}

void CachedUrlImage::imageLoaded (AsyncUrl* sender, const juce::MemoryBlock& data)
{
    if (sender == nullptr || sender != transfer.get())
        return;

    letGoOfTransfer();

    if (data.isEmpty())
        endFetch();
    else
        prepareOnWorker (Source::received, data);
}

void CachedUrlImage::requestFailed (AsyncUrl* sender, const juce::String&)
{
    if (sender == nullptr || sender != transfer.get())
        return;

    letGoOfTransfer();
    endFetch();
    Dialogs::get().showMessageAsync (Dialogs::Icon::warning, "Image data not accessible", {});
}
