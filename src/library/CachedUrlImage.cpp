#include "library/CachedUrlImage.h"

#include "core/AtomicFile.h"
#include "core/Dialogs.h"
#include "core/ImageDecoding.h"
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

/** The encoder for a cache file's name, or nullptr when its extension names none. */
std::unique_ptr<juce::ImageFileFormat> createEncoderFor (const juce::String& fileName)
{
    const auto extension = getExtension (fileName);

    if (extension.equalsIgnoreCase ("png"))
        return std::make_unique<juce::PNGImageFormat>();

    if (extension.equalsIgnoreCase ("jpg"))
        return std::make_unique<juce::JPEGImageFormat>();

    return nullptr;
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

/** The built-in thumbnail under a cache file's name, decoded; invalid when there is none. */
juce::Image decodeBuiltInThumbnail (const juce::String& cacheFileName)
{
    int size = 0;
    const auto* data = findBuiltInThumbnailNamed (cacheFileName, size);
    return ImageDecoding::decode (data, (size_t) size);
}

/** A cache file decoded; invalid when it cannot be read or does not decode. */
juce::Image decodeCacheFile (const juce::File& cacheFile)
{
    juce::MemoryBlock bytes;
    return cacheFile.loadFileAsData (bytes) ? ImageDecoding::decode (bytes.getData(), bytes.getSize()) : juce::Image();
}

} // namespace

CachedUrlImage::CachedUrlImage()
{
    setImagePlacement (juce::RectanglePlacement::doNotResize);

    spinner.squareColour = juce::Colour (0xff777777);
    addChildComponent (spinner);
    spinner.repaint();
}

CachedUrlImage::~CachedUrlImage()
{
    if (transfer != nullptr)
        transfer->removeListener (this);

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
    // A transfer keeps the image it received at its own size; it goes once its answer has been
    // taken, after its callback (a transfer is never deleted from inside one).
    if (transfer != nullptr && fetchState == FetchState::running)
        juce::MessageManager::callAsync ([view = juce::Component::SafePointer<CachedUrlImage> (this)] {
            if (view != nullptr && view->fetchState == FetchState::none)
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

juce::Rectangle<int> CachedUrlImage::getFittedSize (int imageWidth, int imageHeight, int width, int height)
{
    if (imageWidth <= 0 || imageHeight <= 0 || width <= 0 || height <= 0)
        return {};

    // The side that meets the area's edge first decides; an image of the area's own proportions
    // fills it exactly.
    const auto scale = juce::jmin ((float) width / (float) imageWidth, (float) height / (float) imageHeight);
    return { (int) ((float) imageWidth * scale + 0.5f), (int) ((float) imageHeight * scale + 0.5f) };
}

void CachedUrlImage::resized()
{
    spinner.setBounds ((getWidth() - 40) / 2, (getHeight() - 40) / 2, 40, 40);

    if (sourceImage.isValid())
        sourceSize = sourceImage.getBounds();

    const auto fitted = getFittedSize (sourceSize.getWidth(), sourceSize.getHeight(), getWidth(), getHeight());
    auto shown = getImage();

    if (fitted.isEmpty())
    {
        shown = {};
    }
    else if (sourceImage.isValid() || shown.getBounds() != fitted)
    {
        // Scaled from the image at its own size, found again when it was let go; should that fail
        // (the cache copy gone), the image shown now is better than none.
        auto source = sourceImage.isValid() ? sourceImage : findSourceAgain();
        shown = source.isValid() ? source : shown;

        if (shown.getWidth() != fitted.getWidth() || shown.getHeight() != fitted.getHeight())
        {
            // Never more than halved in one step, so a large image keeps its detail.
            while (shown.getWidth() > 2 * fitted.getWidth() || shown.getHeight() > 2 * fitted.getHeight())
                shown = shown.rescaled (shown.getWidth() / 2, shown.getHeight() / 2);

            shown = shown.rescaled (fitted.getWidth(), fitted.getHeight());
        }
    }

    if (shown != getImage())
        setImage (shown);

    if (shown.isValid() && sourceStored)
        sourceImage = {};
}

juce::Image CachedUrlImage::findSourceAgain() const
{
    if (! sourceStored)
        return {};

    auto found = decodeBuiltInThumbnail (cacheFileName);
    return found.isValid() ? found : loadCachedImage();
}

void CachedUrlImage::paint (juce::Graphics& g)
{
    if (decodeWhenDrawn)
    {
        decodeWhenDrawn = false;

        // An image neither the program nor the cache has (or a cache copy that does not decode,
        // which the cache deletes) is fetched, but not from inside a paint.
        if (! showStoredImage())
        {
            juce::MessageManager::callAsync (
                [view = juce::Component::SafePointer<CachedUrlImage> (this), address = imageName] {
                    if (view != nullptr && ! view->hasImage() && ! view->decodeWhenDrawn && view->imageName == address)
                        view->fetchImage();
                });
        }
    }

    juce::ImageComponent::paint (g);
}

bool CachedUrlImage::beginLookUp (const juce::String& address)
{
    if (hasImage())
        return false;

    decodeWhenDrawn = false;
    imageName = address;
    cacheFolder = getCacheFolder();
    cacheFileName = getCacheFileName (address);

    return cacheFileName.isNotEmpty();
}

void CachedUrlImage::lookUpImage (const juce::String& address)
{
    if (beginLookUp (address) && ! showStoredImage())
        fetchImage();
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

bool CachedUrlImage::showStoredImage()
{
    auto found = decodeBuiltInThumbnail (cacheFileName);

    if (! found.isValid())
        found = loadCachedImage();

    if (! found.isValid())
        return false;

    takeImage (found);
    return true;
}

void CachedUrlImage::fetchImage()
{
    // Only images of the web are fetched: an address from the catalog never makes the program
    // read a file of this machine.
    if (isPreferenceOn ("onlineMode") && isOpenableWebAddress (imageName))
        requestFetch();
}

juce::Image CachedUrlImage::loadCachedImage() const
{
    const auto file = cacheFolder.getChildFile (cacheFileName);

    if (! file.existsAsFile())
        return {};

    const auto cached = decodeCacheFile (file);

    // A file that does not decode (damaged, or cut short by an older program) would hide the
    // image for good: it goes, so the image is fetched and written again.
    if (! cached.isValid())
        file.deleteFile();

    return cached;
}

bool CachedUrlImage::writeToCache (const juce::Image& received) const
{
    if (! cacheFolder.isDirectory())
        cacheFolder.createDirectory();

    if (! cacheFolder.isDirectory() || cacheFileName.isEmpty())
        return false;

    const auto file = cacheFolder.getChildFile (cacheFileName);

    if (file.exists())
        return true;

    auto encoder = createEncoderFor (cacheFileName);

    if (encoder == nullptr)
        return false;

    juce::MemoryOutputStream encoded;

    return encoder->writeImageToStream (received, encoded)
        && writeFileAtomically (file, encoded.getData(), encoded.getDataSize());
}

void CachedUrlImage::imageLoaded (AsyncUrl* sender, const juce::Image& received)
{
    if (sender != nullptr && sender == transfer.get())
        takeImage (received);
}

void CachedUrlImage::takeImage (const juce::Image& received)
{
    letGoOfTransfer();
    endFetch();

    // Nothing arrived: no file, and the next refresh of the row looks again.
    if (! received.isValid())
        return;

    // The cache is only a copy: an image that cannot be written there is still shown (and kept at
    // its own size for a later layout).
    sourceStored = writeToCache (received);
    sourceImage = received;
    resized();
}

void CachedUrlImage::requestFailed (AsyncUrl* sender, const juce::String&)
{
    if (sender == nullptr || sender != transfer.get())
        return;

    letGoOfTransfer();
    endFetch();
    Dialogs::get().showMessageAsync (Dialogs::Icon::warning, "Image data not accessible", {});
}
