/*
 * Tests the plain-text system report that SystemReport::build assembles from a creation time, a
 * machine description, a catalog and the preferences, and the installations block that
 * SystemReport::describeInstallations makes from a catalog. A fixed machine, catalog and
 * preferences feed one exact golden comparison. Further tests change one input at a time to check
 * filtering, fallbacks, headings and the removal of secret-looking keys.
 */
#include "app/SystemReport.h"

#include <gtest/gtest.h>

namespace
{
// A malformed test string records a failure that shows the text, but the test goes on with
// whatever var JUCE left, usually a void one.
juce::var parse (const juce::String& json)
{
    juce::var parsed;
    EXPECT_TRUE (juce::JSON::parse (json, parsed).wasOk()) << json;
    return parsed;
}

/** A machine of our own: every value is distinct, and it has no display at all. */
SessionRules::MachineDescription fakeMachine()
{
    // Every field is a string, and the report copies each one unchanged, so the golden text shows
    // these values word for word.
    SessionRules::MachineDescription machine;
    machine.buildDate = "Mar  5 2024, 09:15:00";
    machine.cpuModel = "Test CPU 3000";
    machine.cpuMhz = "2400";
    machine.cpuVendor = "GenuineTest";
    machine.cpuAmount = "8";
    machine.cpuCores = "4";
    machine.device = "ThinkPad X1";
    machine.memoryMegabytes = "16000";
    machine.operatingSystem = "Linux Debian GNU/Linux 12 (bookworm)";
    machine.userLanguage = "de";
    machine.userRegion = "AT";
    machine.displayLanguage = "de-AT";
    machine.displayAmount = "0";
    // An empty rectangle prints as four zeros, which becomes the golden line "Display Area 0 0 0 0
    // px".
    machine.displayArea = juce::Rectangle<int>().toString();
    return machine;
}

/** Two products after a scan (one with the characters the report strips in its title) and a bundle. */
const char* const twoProductCatalog = R"({
  "software": [
    { "title": "Tidewell", "titleShort": "Tide", "productId": "1101", "productCode": "BMTDW",
      "miniDesc": "Tape echo", "versionHistory": ["2.3.1", "2.3.0"], "changeLog": "2.3.1 Fix\n# one",
      "additionalInfo": [ { "title": "Video", "url": "https://www.brinmoor.example/v/" } ],
      "productImage": "https://www.brinmoor.example/t.png", "productManual": "https://docs.brinmoor.example/t/",
      "price": 49, "isFreeware": false, "hasLicense": true,
      "installed_vst3": "/Library/Audio/Plug-Ins/VST3/Tidewell.vst3", "installed_vst3_version": "2.3.1",
      "hasAnyInstallation": true, "highestBinaryVersion": "2.3.1" },
    { "title": "Echo \"Tape\", [Mk II] {beta}", "productId": "1102", "isFreeware": true, "hasAnyInstallation": false }
  ],
  "bundles": [ { "title": "Everything Bundle", "productId": "2001", "price": 199 } ],
  "apiVersion": "3",
  "apiStatus": "active",
  "sessionEnd": "",
  "authenticated": 0
})";

// Its keys come out in this same order, each as "key: value" on its own line, under the
// preferences heading.
const char* const somePreferences = R"({ "autoLogin": "false", "onlineMode": "true",
  "vst3_path": "/Library/Audio/Plug-Ins/VST3", "scrollStepSize": "12" })";

SystemReport::Inputs makeInputs()
{
    SystemReport::Inputs inputs;
    // JUCE counts months from zero, so 2 is the third month. The golden first line, with its
    // 12-hour "2:07pm", is formatted from this local time.
    inputs.created = juce::Time (2024, 2, 5, 14, 7, 0, 0, true); // 5 March 2024, 14:07 local time
    inputs.machine = fakeMachine();
    // If the catalog stopped parsing, the installations block would be empty and the golden
    // comparison would fail.
    inputs.catalog = parse (twoProductCatalog);
    inputs.preferences = parse (somePreferences);
    return inputs;
}
} // namespace

TEST (SystemReport, GoldenReportForTwoProductsOnAMachineWithoutDisplays)
{
    const auto report = SystemReport::build (makeInputs());

    const juce::String expected = "Report creation date: 5 Mar 2024 2:07pm\n"
                                  "\n"
                                  "QVX Stackard version: 1.0.3\n"
                                  "QVX Stackard build date: Mar  5 2024, 09:15:00\n"
                                  "\n"
                                  "===== System =====\n"
                                  "\n"
                                  "ThinkPad X1\n"
                                  "Linux Debian GNU/Linux 12 (bookworm)\n"
                                  "\n"
                                  "CPU Model: Test CPU 3000\n"
                                  "CPU MHz: 2400\n"
                                  "CPU Vendor: GenuineTest\n"
                                  "CPU Amount: 8\n"
                                  "CPU Cores: 4\n"
                                  "Memory: 16000 megabyte\n"
                                  "\n"
                                  "User Language: de\n"
                                  "User Region: AT\n"
                                  "Display Language: de-AT\n"
                                  "Display Amount: 0\n"
                                  "Display Area 0 0 0 0 px\n"
                                  "\n"
                                  "===== Installations =====\n"
                                  // JUCE's multi-line JSON, its line ends CR LF, with every " { } [ ] , gone
                                  "\r\n"
                                  "  software: \r\n"
                                  "    \r\n"
                                  "      title: Tidewell\r\n"
                                  "      productId: 1101\r\n"
                                  "      productCode: BMTDW\r\n"
                                  "      isFreeware: false\r\n"
                                  "      hasLicense: true\r\n"
                                  "      installed_vst3: /Library/Audio/Plug-Ins/VST3/Tidewell.vst3\r\n"
                                  "      installed_vst3_version: 2.3.1\r\n"
                                  "      hasAnyInstallation: true\r\n"
                                  "      highestBinaryVersion: 2.3.1\r\n"
                                  "    \r\n"
                                  "    \r\n"
                                  "      title: Echo \\Tape\\ Mk II beta\r\n"
                                  "      productId: 1102\r\n"
                                  "      isFreeware: true\r\n"
                                  "      hasAnyInstallation: false\r\n"
                                  "    \r\n"
                                  "  \r\n"
                                  "  apiVersion: 3\r\n"
                                  "  apiStatus: active\r\n"
                                  "  sessionEnd: \r\n"
                                  "  authenticated: 0\r\n"
                                  "\n"
                                  "\n"
                                  "===== Preferences =====\n"
                                  "\n"
                                  "autoLogin: false\n"
                                  "onlineMode: true\n"
                                  "vst3_path: /Library/Audio/Plug-Ins/VST3\n"
                                  "scrollStepSize: 12\n";

    // An exact comparison, so any change to spacing, order or line ends in the report must be
    // matched here.
    EXPECT_EQ (report, expected);
}

TEST (SystemReport, ProductsLoseTheirLongTextsAndBundlesAreLeftOutWhileTheCatalogStaysWhole)
{
    auto inputs = makeInputs();
    // The catalog is serialised before the call so that any change made in place would show up in
    // the comparison below.
    const auto catalogBefore = juce::JSON::toString (inputs.catalog);

    const auto block = SystemReport::describeInstallations (inputs.catalog);

    // Both the dropped fields and the bundle's own values are checked, along with every JSON
    // delimiter character, so neither the keys nor any leftover text may remain.
    for (auto* gone :
         { "titleShort", "miniDesc", "versionHistory", "changeLog", "additionalInfo", "productImage", "productManual",
           "price", "bundles", "Everything Bundle", "2001", "Video", "\"", "{", "}", "[", "]", "," })
        EXPECT_FALSE (block.contains (gone)) << gone;

    // Only a deep copy was changed.
    EXPECT_EQ (juce::JSON::toString (inputs.catalog), catalogBefore);

    // A device that does not name itself gets a plain name; the report still has every line.
    inputs.machine.device = {};
    // An empty device string must fall back to "Unknown device" between the blank line and the
    // operating system line.
    const auto report = SystemReport::build (inputs);
    EXPECT_TRUE (report.contains ("\n\nUnknown device\nLinux Debian"));

    // Anything but an object describes no products and no preferences; the report is still built.
    inputs.catalog = juce::var();
    // An array is valid JSON but not an object, so the preferences block must come out empty, just
    // like the void catalog.
    inputs.preferences = parse ("[1, 2]");
    const auto bare = SystemReport::build (inputs);
    // The installations and preferences headings are then followed only by their blank separator
    // lines.
    EXPECT_TRUE (bare.endsWith ("===== Installations =====\n\n\n===== Preferences =====\n\n")) << bare;
}

TEST (SystemReport, HeadingsAreTheOnlyLinesThatBeginWithTheMark)
{
    auto inputs = makeInputs();
    // Both the key and the value begin with the heading mark, so a heading count based only on
    // that mark also picks up this preference line.
    inputs.preferences = parse (R"({ "===== note": "=====" })");
    const auto report = SystemReport::build (inputs);

    juce::StringArray headings;

    // Installation lines keep a trailing CR after this split, but they begin with spaces, so they
    // can never match the mark.
    for (const auto& line : juce::StringArray::fromTokens (report, "\n", ""))
        if (line.startsWith ("====="))
            headings.add (line);

    // The preference's key stands at the start of its line, as every key does.
    EXPECT_EQ (headings.joinIntoString ("|"),
               "===== System =====|===== Installations =====|===== Preferences =====|===== note: =====");
}

// Keys are matched by name, ignoring case, at every depth in both the catalog and the preferences.
// Values are never inspected, so "hunter2" survives wherever its key is harmless.
TEST (SystemReport, KeysNamedLikeATokenOrAPasswordAreLeftOutAtAnyDepthAndNothingElse)
{
    auto inputs = makeInputs();
    inputs.catalog = parse (R"({
      "software": [ { "title": "Tidewell", "sessionToken": "x", "userPassword": "y", "kept": "yes" } ],
      "token": "c2Vzc2lvbi10b2tlbi0xMjM0NTY3ODkw",
      "echo": { "password": "hunter2", "nested": [ { "TOKEN": "z", "hunter2": "hunter2" } ] }
    })");
    inputs.preferences = parse (R"({ "lastUser": "hunter2", "Password": "z", "autoLogin": "true" })");

    const auto report = SystemReport::build (inputs);

    // Each check looks for the key followed by a colon. This also catches keys that only contain a
    // secret word, such as userPassword.
    for (auto* key : { "sessionToken", "userPassword", "token", "password", "TOKEN", "Password" })
        EXPECT_FALSE (report.contains (juce::String (key) + ":")) << key;

    // The value of the top-level token key must disappear along with its key.
    EXPECT_FALSE (report.contains ("c2Vzc2lvbi10b2tlbi0xMjM0NTY3ODkw"));
    EXPECT_TRUE (report.contains ("      kept: yes\r\n"));
    // The single leading space lets this match at whatever indentation the nested array gives the
    // kept key.
    EXPECT_TRUE (report.contains (" hunter2: hunter2\r\n"));
    EXPECT_TRUE (report.contains ("\nlastUser: hunter2\n"));
    EXPECT_TRUE (report.contains ("\nautoLogin: true\n"));
}
