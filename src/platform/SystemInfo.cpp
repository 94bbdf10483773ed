/*
 * Gathers facts about this computer for reports. CPU, memory and display figures pass straight
 * through from JUCE, while the device model, system name and locale values come from small system
 * files, uname and environment variables. Every outside byte string goes through decodeUtf8, so
 * bytes that are not UTF-8 still give a string. getLocaleName finds the locale, parseLocaleName
 * splits it, and parseOsReleaseName reads an os-release text; both parsers are public so they can
 * be tested on given text.
 */
#include "platform/SystemInfo.h"

#include "core/BoundedFileRead.h"
#include "core/Utf8Text.h"

#include <cstdlib>
#include <cstring>
#include <sys/utsname.h>

namespace SystemInfo
{
namespace
{
/** Text of the system's, which need not be UTF-8 (a variable set by anybody, a file of any
    content), as the program reads outside bytes. */
juce::String textOf (const char* bytes)
{
    // getenv gives null for an unset variable, which becomes "".
    return bytes != nullptr ? decodeUtf8 (bytes, std::strlen (bytes)) : juce::String();
}

juce::String environment (const char* name)
{
    return textOf (std::getenv (name));
}

/** A small file of the system's: its text, "" when it is no regular file (a FIFO would stall the
    read), cannot be read or is longer than any such file is. */
juce::String readSystemFile (const char* path)
{
    // 64 * 1024 = 65536 bytes is the cap; a larger file counts as not read and gives "".
    const auto bytes = readFileUpTo (juce::File (path), 64 * 1024);

    if (! bytes.wasRead())
        return {};

    return decodeUtf8 (static_cast<const char*> (bytes.content.getData()), bytes.content.getSize());
}

/** The locale the user's messages are in, as POSIX looks for it. */
juce::String getLocaleName()
{
    // The first non-empty variable wins, so LC_ALL overrides the other two; with LC_ALL unset and
    // LANG=fr_FR.UTF-8 the result is "fr_FR.UTF-8".
    for (auto* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        const auto value = environment (name);

        if (value.isNotEmpty())
            return value;
    }

    return {};
}

juce::String readFirstLine (const char* path)
{
    return readSystemFile (path).upToFirstOccurrenceOf ("\n", false, false).trim();
}

juce::String unquote (const juce::String& value)
{
    auto text = value.trim();

    // Quotes are stripped only when both ends match: "\"Debian 12\"" gives "Debian 12", but a lone
    // quote of length 1 stays as it is.
    if (text.length() >= 2 && (text.startsWithChar ('"') || text.startsWithChar ('\''))
        && text.getLastCharacter() == text[0])
        text = text.substring (1, text.length() - 1);

    return text.replace ("\\\"", "\"").replace ("\\\\", "\\");
}
} // namespace

juce::String getCpuModel()
{
    return juce::SystemStats::getCpuModel();
}
int getCpuSpeedInMegahertz()
{
    return juce::SystemStats::getCpuSpeedInMegahertz();
}
juce::String getCpuVendor()
{
    return juce::SystemStats::getCpuVendor();
}
int getNumCpus()
{
    return juce::SystemStats::getNumCpus();
}
int getNumPhysicalCpus()
{
    return juce::SystemStats::getNumPhysicalCpus();
}
int getMemorySizeInMegabytes()
{
    return juce::SystemStats::getMemorySizeInMegabytes();
}

juce::String getDeviceModel()
{
    return readFirstLine ("/sys/class/dmi/id/product_name");
}

juce::String getOperatingSystemName()
{
    auto name = parseOsReleaseName (readSystemFile ("/etc/os-release"));

    // The file in /usr/lib is read when the one in /etc is missing or names nothing.
    if (name.isEmpty())
        name = parseOsReleaseName (readSystemFile ("/usr/lib/os-release"));

    if (name.isEmpty())
    {
        // info starts zeroed; if uname fails, name stays empty.
        utsname info {};
        if (::uname (&info) == 0)
            name = textOf (info.release);
    }

    // trim drops the trailing space when nothing was found, leaving just "Linux".
    return ("Linux " + name).trim();
}

void parseLocaleName (const juce::String& locale, juce::String& language, juce::String& region)
{
    // "de_AT.UTF-8@euro" cuts to "de_AT", giving language "de" and region "AT"; "en" has no
    // underscore, so region is "".
    const auto base = locale.upToFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf ("@", false, false);

    language = base.upToFirstOccurrenceOf ("_", false, false);
    region = base.fromFirstOccurrenceOf ("_", false, false);

    if (language == "C" || language == "POSIX")
    {
        language.clear();
        region.clear();
    }
}

juce::String parseOsReleaseName (const juce::String& osReleaseText)
{
    juce::StringPairArray values;

    // Comment lines and lines without '=' are skipped; a key seen twice keeps its last value.
    for (auto& line : juce::StringArray::fromLines (osReleaseText))
        if (line.containsChar ('=') && ! line.trimStart().startsWithChar ('#'))
            values.set (line.upToFirstOccurrenceOf ("=", false, false).trim(),
                        unquote (line.fromFirstOccurrenceOf ("=", false, false)));

    if (values["PRETTY_NAME"].isNotEmpty())
        return values["PRETTY_NAME"];

    // NAME=Debian and VERSION=12 give "Debian 12"; with neither, trim turns " " into "".
    return (values["NAME"] + " " + values["VERSION"]).trim();
}

juce::String getUserLanguage()
{
    juce::String language, region;
    parseLocaleName (getLocaleName(), language, region);
    return language;
}

juce::String getUserRegion()
{
    juce::String language, region;
    parseLocaleName (getLocaleName(), language, region);
    return region;
}

juce::String getDisplayLanguage()
{
    juce::String language, region;
    // LANGUAGE="de_AT:en" gives "de_AT"; an empty LANGUAGE falls back to the locale.
    const auto preferred = environment ("LANGUAGE").upToFirstOccurrenceOf (":", false, false);
    parseLocaleName (preferred.isNotEmpty() ? preferred : getLocaleName(), language, region);

    // "en_US.UTF-8" gives "en-US", while a locale without a region gives the language alone.
    return region.isNotEmpty() ? language + "-" + region : language;
}

int getDisplayCount()
{
    return juce::Desktop::getInstance().getDisplays().displays.size();
}

juce::Rectangle<int> getDisplayArea()
{
    return juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
}
} // namespace SystemInfo
