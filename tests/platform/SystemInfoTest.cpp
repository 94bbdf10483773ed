#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

TEST (SystemInfo, LocaleNames)
{
    struct Row
    {
        const char* locale;
        const char* language;
        const char* region;
    };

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
    EXPECT_EQ (SystemInfo::parseOsReleaseName ("NAME=Fedora\nVERSION='39 (Workstation)'\n"), "Fedora 39 (Workstation)");
    EXPECT_EQ (SystemInfo::parseOsReleaseName ("# PRETTY_NAME=commented\nID=x\n"), "");
    EXPECT_EQ (SystemInfo::parseOsReleaseName (""), "");

    EXPECT_TRUE (SystemInfo::getOperatingSystemName().startsWith ("Linux "));
    EXPECT_GT (SystemInfo::getNumCpus(), 0);
    EXPECT_GT (SystemInfo::getMemorySizeInMegabytes(), 0);
}
