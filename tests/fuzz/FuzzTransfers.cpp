#include "fuzz/FuzzSupport.h"

#include "net/TransferRules.h"
#include "platform/CurlStream.h"
#include "store/SessionRules.h"
#include "store/StoreEndpoints.h"

#include <cstring>

namespace
{
bool hasControlCharactersOrBlanks (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c <= 0x20 || c == 0x7f)
            return true;

    return false;
}

/** The authority of an absolute address, found without the rules' own code: what stands between
    "://" and the path. */
juce::String authorityOf (const juce::String& address)
{
    auto authority = address.fromFirstOccurrenceOf ("://", false, false);

    for (auto separator : { "/", "?", "#" })
        authority = authority.upToFirstOccurrenceOf (separator, false, false);

    return authority;
}

/** The host of an authority without user information: less its port. */
juce::String hostOf (const juce::String& authority)
{
    if (authority.startsWithChar ('['))
        return authority.upToFirstOccurrenceOf ("]", true, false);

    return authority.upToFirstOccurrenceOf (":", false, false);
}

/** What a redirect from current to location may lead to. */
void checkRedirect (const juce::String& current, const juce::String& location)
{
    const auto next = resolveRedirectAddress (current, location);

    if (next.isEmpty())
        return;

    const auto secure = next.startsWithIgnoreCase ("https://");
    FUZZ_EXPECT (secure || next.startsWithIgnoreCase ("http://"));
    FUZZ_EXPECT (! hasControlCharactersOrBlanks (next));
    FUZZ_EXPECT (! current.startsWithIgnoreCase ("https://") || secure);
    FUZZ_EXPECT (! authorityOf (next).containsChar ('@'));
    FUZZ_EXPECT (secure || isLoopbackHost (hostOf (authorityOf (next)).toLowerCase()));
    FUZZ_EXPECT (isSameOrigin (next, next));
}

/** The file a download is stored as keeps its folder and its name; only a plain extension changes. */
void checkContentDisposition (const juce::String& headerValue)
{
    const auto extension = getContentDispositionExtension (headerValue);
    FUZZ_EXPECT (extension.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));

    const juce::File target ("/data/cache/installers/Old.zip Tools/2.1.0/Old.zip Tools.zip");
    const auto stored = applyContentDispositionExtension (target, headerValue);
    FUZZ_EXPECT (stored.getParentDirectory() == target.getParentDirectory());
    FUZZ_EXPECT (stored.getFileNameWithoutExtension() == target.getFileNameWithoutExtension());
    FUZZ_EXPECT (stored.getFileExtension() == (extension.isEmpty() ? ".zip" : "." + extension));
}

/** One line of an answer's head as libcurl hands it over (up to a line feed): a header goes in
    whole, trimmed, and a repeat of it joins its value to the first. */
void checkHeadLine (const char* line, size_t size)
{
    juce::StringPairArray headers;
    const auto kind = readHeadLine (line, size, headers);

    if (kind != HeadLine::header)
    {
        FUZZ_EXPECT (headers.size() == 0);
        return;
    }

    FUZZ_EXPECT (headers.size() == 1);

    const auto key = headers.getAllKeys()[0];
    const auto value = headers[key];
    FUZZ_EXPECT (key == key.trim() && value == value.trim());
    FUZZ_EXPECT (! key.containsAnyOf (":\n") && ! value.containsChar ('\n'));

    FUZZ_EXPECT (readHeadLine (line, size, headers) == HeadLine::header);
    FUZZ_EXPECT (headers.size() == 1 && headers[key.toUpperCase()] == value + "," + value);
}
} // namespace

int fuzzTransfers (const uint8_t* data, size_t size)
{
    // An answer's head as it comes, line by line.
    const auto* bytes = reinterpret_cast<const char*> (data);

    for (size_t start = 0; start < size;)
    {
        const auto* end = static_cast<const char*> (std::memchr (bytes + start, '\n', size - start));
        const auto length = end != nullptr ? (size_t) (end - bytes) + 1 - start : size - start;
        checkHeadLine (bytes + start, length);
        start += length;
    }

    // The same as values of headers: a "Location" and a "Content-Disposition", an address that the
    // store names for the program's update, each as the first line and as what follows it.
    const auto text = Fuzzing::textOf (data, size);
    const auto [first, rest] = Fuzzing::splitAtFirstLine (text);

    // An address from the store (an image's, the update's) is parsed by juce::URL; a redirect
    // starts from its text as the transfer gives it.
    const auto parsedFirst = juce::URL (first).toString (true);

    for (auto& current : { juce::String ("https://store.brinmoor.example/api/download.php?t=1#top"),
                           juce::String ("http://127.0.0.1:8080/files/Installer.zip"), first, parsedFirst })
    {
        checkRedirect (current, rest);
        checkRedirect (current, first);
    }

    FUZZ_EXPECT (isSameOrigin (first, rest) == isSameOrigin (rest, first));

    checkContentDisposition (first);
    checkContentDisposition (text);

    for (auto& address : { first, rest })
    {
        if (! SessionRules::isAllowedClientDownloadAddress (address))
            continue;

        FUZZ_EXPECT (! address.containsAnyOf (" \t\r\n"));
        FUZZ_EXPECT (address.startsWithIgnoreCase ("https://") || isStoreOrigin (address));
    }

    return 0;
}

QVX_FUZZ_ENTRY (fuzzTransfers)
