/*
 * Checks how SystemInfo turns locale names, os-release text and environment variables into
 * language, region and system names. The first two tests feed fixed inputs to the pure parsers and
 * check the live system only loosely. The last sets LC_ALL and LANGUAGE through ScopedVariable,
 * which restores each variable, or unsets it if it was absent, when it goes out of scope.
 */
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
/** Sets an environment variable to bytes of any kind for the object's lifetime. */
class ScopedVariable
{
public:
    ScopedVariable (const char* variableName, const std::string& value)
        : name (variableName)
    {
        // The old value is copied into a std::string before setenv below overwrites the variable.
        if (auto* current = std::getenv (name))
            previous = current;

        ::setenv (name, value.c_str(), 1);
    }

    ~ScopedVariable()
    {
        if (previous)
            ::setenv (name, previous->c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};
} // namespace

TEST (SystemInfo, LocaleNames)
{
    struct Row
    {
        const char* locale;
        const char* language;
        const char* region;
    };

    // The codeset (".UTF-8") and the modifier ("@euro") are dropped. "C", "C.UTF-8", "POSIX" and
    // an empty name all give no language and no region.
    const Row rows[] = {
        { "en_US.UTF-8", "en", "US" },
        { "de_AT.UTF-8@euro", "de", "AT" },
        { "pt_BR", "pt", "BR" },
        { "fr", "fr", "" },
        { "sr_RS@latin", "sr", "RS" },
        { "C", "", "" },
        { "C.UTF-8", "", "" },
        { "POSIX", "", "" },
        { "", "", "" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.locale);
        juce::String language, region;
        SystemInfo::parseLocaleName (row.locale, language, region);
        EXPECT_EQ (language, juce::String (row.language));
        EXPECT_EQ (region, juce::String (row.region));
    }
}

TEST (SystemInfo, OperatingSystemNames)
{
    EXPECT_EQ (SystemInfo::parseOsReleaseName (
                   "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"),
               "Debian GNU/Linux 12 (bookworm)");
    // Without PRETTY_NAME, NAME and VERSION are joined by a space and lose their quotes, single or
    // double; a commented-out line counts for nothing.
    EXPECT_EQ (SystemInfo::parseOsReleaseName ("NAME=Fedora\nVERSION='39 (Workstation)'\n"), "Fedora 39 (Workstation)");
    EXPECT_EQ (SystemInfo::parseOsReleaseName ("# PRETTY_NAME=commented\nID=x\n"), "");
    EXPECT_EQ (SystemInfo::parseOsReleaseName (""), "");

    EXPECT_TRUE (SystemInfo::getOperatingSystemName().startsWith ("Linux "));
    EXPECT_GT (SystemInfo::getNumCpus(), 0);
    EXPECT_GT (SystemInfo::getMemorySizeInMegabytes(), 0);
}

TEST (SystemInfo, LocaleVariablesThatAreNoUtf8AreReadAsTextWithReplacements)
{
    // Anybody may set these; a lead byte without its continuation must not swallow what follows.
    const ScopedVariable all ("LC_ALL", "de\xf1_AT.UTF-8");
    const ScopedVariable languages ("LANGUAGE", "pt_\xe2\x82:en");
    const auto replacement = juce::String::charToString (0xfffd);

    EXPECT_EQ (SystemInfo::getUserLanguage(), "de" + replacement);
    EXPECT_EQ (SystemInfo::getUserRegion(), "AT");
    // The display language comes from the first entry of LANGUAGE, with its underscore written as
    // a hyphen: "pt_" plus the cut-short bytes gives "pt-" and one replacement character.
    EXPECT_EQ (SystemInfo::getDisplayLanguage(), "pt-" + replacement);
}
