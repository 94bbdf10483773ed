#include "net/TransferRules.h"

#include "core/Utf8Text.h"

#include <string>

namespace
{
const char* const letterChars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char* const digitChars = "0123456789";

/** The scheme of an absolute address in lower case ("https"), or an empty text when the address
    does not start with one. */
juce::String getScheme (const juce::String& address)
{
    const auto colon = address.indexOfChar (':');

    if (colon <= 0)
        return {};

    const auto scheme = address.substring (0, colon);

    if (! juce::String (letterChars).containsChar (scheme[0])
        || ! scheme.containsOnly (juce::String (letterChars) + digitChars + "+-."))
        return {};

    return scheme.toLowerCase();
}

bool isWebScheme (const juce::String& scheme)
{
    return scheme == "http" || scheme == "https";
}

bool hasControlCharactersOrBlanks (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= 0x20 || *p == 0x7f)
            return true;

    return false;
}

/** "scheme://authority" of an absolute address. */
juce::String getOrigin (const juce::String& address)
{
    const auto authorityStart = address.indexOf ("://") + 3;
    auto authorityEnd = address.length();

    for (auto separator : { '/', '?', '#' })
    {
        const auto index = address.indexOfChar (authorityStart, separator);

        if (index >= 0)
            authorityEnd = juce::jmin (authorityEnd, index);
    }

    return address.substring (0, authorityEnd);
}

/** The authority of an absolute address: what stands between "://" and the path. */
juce::String getAuthority (const juce::String& address)
{
    return getOrigin (address).fromFirstOccurrenceOf ("://", false, false);
}

/** The host of an authority without user information, in lower case ("[::1]" keeps its brackets). */
juce::String getHost (const juce::String& authority)
{
    if (authority.startsWithChar ('['))
        return authority.upToFirstOccurrenceOf ("]", true, false).toLowerCase();

    return authority.upToFirstOccurrenceOf (":", false, false).toLowerCase();
}

/** The port of an authority, or the scheme's own when it names none. */
juce::String getPort (const juce::String& scheme, const juce::String& authority)
{
    const auto afterHost = authority.startsWithChar ('[') ? authority.fromFirstOccurrenceOf ("]", false, false)
                                                          : authority.fromFirstOccurrenceOf (":", true, false);
    const auto port = afterHost.fromFirstOccurrenceOf (":", false, false);

    // Compared as written, less leading zeros: an int would wrap 4294967739 round to 443.
    if (port.isNotEmpty())
        return port.trimCharactersAtStart ("0");

    return scheme == "https" ? "443" : "80";
}

juce::String withoutQueryAndFragment (const juce::String& address)
{
    return address.upToFirstOccurrenceOf ("#", false, false).upToFirstOccurrenceOf ("?", false, false);
}

juce::String unquote (const juce::String& value)
{
    if (value.length() < 2 || ! value.startsWithChar ('"') || ! value.endsWithChar ('"'))
        return value;

    // One walk over the characters, gathered as bytes: indexing and appending to a juce::String
    // each start from its beginning, quadratic over a long header.
    const auto inner = value.substring (1, value.length() - 1);
    std::string result;

    for (auto p = inner.getCharPointer(); ! p.isEmpty();)
    {
        if (*p == '\\' && ! (p + 1).isEmpty())
            ++p;

        const auto* start = p.getAddress();
        ++p;
        result.append (start, (size_t) (p.getAddress() - start));
    }

    return decodeUtf8 (result.data(), result.size());
}

/** The text a "filename*" value's percent escapes stand for: each "%" with two hexadecimal digits
    is one byte, and the bytes are read as UTF-8 by the program's own decoder, so escapes that make
    no UTF-8 ("%F1" alone) become U+FFFD. JUCE's URL::removeEscapeChars would put such bytes in a
    juce::String as they are, which its own functions then read past the end of. A name with an
    escaped zero byte is no name at all (""). */
juce::String decodePercentEscapes (const juce::String& value)
{
    const auto* raw = value.toRawUTF8();
    const auto size = value.getNumBytesAsUTF8();
    std::string bytes;
    bytes.reserve (size);

    const auto hexValue = [] (char c) { return juce::CharacterFunctions::getHexDigitValue ((juce::uint8) c); };

    for (size_t i = 0; i < size; ++i)
    {
        if (raw[i] == '%' && i + 2 < size && hexValue (raw[i + 1]) >= 0 && hexValue (raw[i + 2]) >= 0)
        {
            bytes += (char) (hexValue (raw[i + 1]) * 16 + hexValue (raw[i + 2]));
            i += 2;
        }
        else
        {
            bytes += raw[i];
        }
    }

    if (bytes.find ('\0') != std::string::npos)
        return {};

    return decodeUtf8 (bytes.data(), bytes.size());
}
} // namespace

bool isRedirectStatus (int statusCode)
{
    return statusCode == 301 || statusCode == 302 || statusCode == 303 || statusCode == 307 || statusCode == 308;
}

bool redirectKeepsMethod (int statusCode)
{
    return statusCode == 307 || statusCode == 308;
}

bool isLoopbackHost (const juce::String& host)
{
    if (host.equalsIgnoreCase ("localhost") || host == "[::1]")
        return true;

    juce::StringArray octets;
    octets.addTokens (host, ".", "");

    if (octets.size() != 4 || octets[0] != "127")
        return false;

    for (auto& octet : octets)
        if (octet.isEmpty() || octet.length() > 3 || ! octet.containsOnly (digitChars) || octet.getIntValue() > 255)
            return false;

    return true;
}

juce::String resolveRedirectAddress (const juce::String& currentAddress, const juce::String& location)
{
    const auto trimmed = location.trim();
    const auto currentScheme = getScheme (currentAddress);

    if (trimmed.isEmpty() || hasControlCharactersOrBlanks (trimmed) || ! isWebScheme (currentScheme))
        return {};

    juce::String next;

    if (getScheme (trimmed).isNotEmpty())
        next = trimmed;
    else if (trimmed.startsWith ("//"))
        next = currentScheme + ":" + trimmed;
    else if (trimmed.startsWithChar ('/'))
        next = getOrigin (currentAddress) + trimmed;
    else if (trimmed.startsWithChar ('?') || trimmed.startsWithChar ('#'))
        next = withoutQueryAndFragment (currentAddress) + trimmed;
    else
    {
        const auto origin = getOrigin (currentAddress);
        const auto path = withoutQueryAndFragment (currentAddress).substring (origin.length());
        next = origin + path.upToLastOccurrenceOf ("/", true, false) + (path.containsChar ('/') ? "" : "/") + trimmed;
    }

    const auto nextScheme = getScheme (next);

    if (! isWebScheme (nextScheme) || ! next.substring (nextScheme.length()).startsWith ("://"))
        return {};

    if (currentScheme == "https" && nextScheme != "https")
        return {};

    // Credentials before the host would only disguise where the request goes.
    const auto authority = getAuthority (next);

    if (authority.containsChar ('@'))
        return {};

    if (nextScheme == "http" && ! isLoopbackHost (getHost (authority)))
        return {};

    // A relative location keeps parts of the address it came from, which may hold what a location
    // may not.
    if (hasControlCharactersOrBlanks (next))
        return {};

    return next;
}

bool isSameOrigin (const juce::String& firstAddress, const juce::String& secondAddress)
{
    const auto scheme = getScheme (firstAddress);

    if (! isWebScheme (scheme) || scheme != getScheme (secondAddress))
        return false;

    const auto first = getAuthority (firstAddress), second = getAuthority (secondAddress);

    return getHost (first) == getHost (second) && getPort (scheme, first) == getPort (scheme, second);
}

juce::String getContentDispositionExtension (const juce::String& headerValue)
{
    juce::StringArray parameters;
    parameters.addTokens (headerValue, ";", "\"");

    juce::String fileName, extendedFileName;

    for (auto& parameter : parameters)
    {
        const auto key = parameter.upToFirstOccurrenceOf ("=", false, false).trim().toLowerCase();
        const auto value = parameter.fromFirstOccurrenceOf ("=", false, false).trim();

        if (key == "filename")
            fileName = unquote (value);
        else if (key == "filename*") // charset'language'percent-encoded name
            extendedFileName = decodePercentEscapes (value.fromLastOccurrenceOf ("'", false, false));
    }

    const auto name = extendedFileName.isNotEmpty() ? extendedFileName : fileName;

    if (! name.containsChar ('.'))
        return {};

    const auto extension = name.fromLastOccurrenceOf (".", false, false);

    if (extension.isEmpty() || ! extension.containsOnly (juce::String (letterChars) + digitChars))
        return {};

    return extension;
}

juce::File applyContentDispositionExtension (const juce::File& target, const juce::String& headerValue)
{
    const auto extension = getContentDispositionExtension (headerValue);

    if (extension.isEmpty() || target.getFileExtension() == "." + extension)
        return target;

    return target.withFileExtension (extension);
}
