#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the program tells the store and the system report about this computer.

    On macOS these values come from sysctl, CFLocale and the system's version file; here they come
    from /proc, /sys, /etc/os-release, the locale environment and JUCE. They describe the machine as
    it is: the operating-system text names Linux and its version.
*/
namespace SystemInfo
{
juce::String getCpuModel();
int getCpuSpeedInMegahertz();
juce::String getCpuVendor();
int getNumCpus();
int getNumPhysicalCpus();
int getMemorySizeInMegabytes();

/** The machine's model (the DMI product name), "" when it cannot be read. */
juce::String getDeviceModel();

/** "Linux " followed by the distribution's name and version, or the kernel release when the
    system has no os-release file. */
juce::String getOperatingSystemName();

/** The locale's language code ("en"), from LC_ALL, LC_MESSAGES or LANG; "" for the C locale. */
juce::String getUserLanguage();

/** The locale's country code ("US"); "" when the locale names none. */
juce::String getUserRegion();

/** The first preferred language ("en-US"): the first entry of LANGUAGE, else the locale's. */
juce::String getDisplayLanguage();

/** How many displays JUCE knows of (0 without a display). */
int getDisplayCount();

/** The smallest rectangle holding the usable areas of all displays (empty without a display). */
juce::Rectangle<int> getDisplayArea();

// The parsing behind the values above, for the tests.

/** Splits a POSIX locale name ("de_AT.UTF-8@euro") into language ("de") and region ("AT"). */
void parseLocaleName (const juce::String& locale, juce::String& language, juce::String& region);

/** The PRETTY_NAME of an os-release text (NAME and VERSION when it lacks one), "" when neither. */
juce::String parseOsReleaseName (const juce::String& osReleaseText);
} // namespace SystemInfo
