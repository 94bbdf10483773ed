#include "platform/BundleInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// An information dictionary is a few kilobytes; anything near this size is not one.
constexpr off_t maximumPropertyListSize = 1024 * 1024;

/** The bytes of a regular file of sane size, or nothing. Opened without blocking, so a FIFO or a
    device dropped into a bundle cannot stall the scan (the analyzer is never killed, only asked to
    stop between products). */
bool readRegularFile (const juce::File& file, juce::MemoryBlock& result)
{
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return false;

    struct stat info;
    auto ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size <= maximumPropertyListSize;

    if (ok)
    {
        result.setSize ((size_t) info.st_size);
        size_t done = 0;

        while (done < result.getSize())
        {
            const auto n = ::read (fd, static_cast<char*> (result.getData()) + done, result.getSize() - done);

            if (n <= 0)
                break;

            done += (size_t) n;
        }

        result.setSize (done);
    }

    ::close (fd);
    return ok;
}

/** e itself, or the first element after it that is not text. */
const juce::XmlElement* skipText (const juce::XmlElement* e)
{
    while (e != nullptr && e->isTextElement())
        e = e->getNextElement();

    return e;
}

/** The value element that follows key in a property-list dictionary, or nullptr. Only the
    dictionary's own children count: a key inside a nested dictionary is another dictionary's. */
const juce::XmlElement* findValueForKey (const juce::XmlElement& dictionary, const juce::String& key)
{
    for (auto* child = skipText (dictionary.getFirstChildElement()); child != nullptr;)
    {
        auto* value = skipText (child->getNextElement());

        if (child->hasTagName ("key") && child->getAllSubText() == key)
            return value;

        child = value != nullptr ? skipText (value->getNextElement()) : nullptr;
    }

    return nullptr;
}
} // namespace

juce::String getBundleShortVersionString (const juce::File& bundle)
{
    if (bundle.getFullPathName().isEmpty())
        return {};

    juce::MemoryBlock bytes;

    if (! readRegularFile (bundle.getChildFile ("Contents").getChildFile ("Info.plist"), bytes))
        return {};

    // A binary property list (or any other bytes that are not UTF-8 text) is no XML list.
    if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()))
        return {};

    // Parsed from text, never from the file: a document parsed from a file may pull external
    // entities from other files, and this one comes from whoever made the bundle.
    juce::XmlDocument document (bytes.toString());
    const auto root = document.getDocumentElement();

    if (root == nullptr || ! root->hasTagName ("plist"))
        return {};

    auto* dictionary = skipText (root->getFirstChildElement());

    if (dictionary == nullptr || ! dictionary->hasTagName ("dict"))
        return {};

    auto* value = findValueForKey (*dictionary, "CFBundleShortVersionString");

    if (value == nullptr || ! value->hasTagName ("string"))
        return {};

    return value->getAllSubText();
}
