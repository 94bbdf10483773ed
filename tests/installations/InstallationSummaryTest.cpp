/*
 * Checks summarizeInstallation, which adds four summary keys to an installation record held in a
 * juce::var: whether any wanted format is installed, whether all are, whether their binary
 * versions agree, and the highest version. Each case sets the per-format "_active" preferences,
 * builds a record of "installed_<format>" paths and optional "installed_<format>_version" texts
 * with record(), calls summarizeInstallation, and reads the result back through summaryOf as a
 * short code such as "TTF 1.2.0". SetUp and TearDown call qvxtest::resetProgramData around each
 * test.
 */
#include "installations/InstallationSummary.h"
#include "settings/PreferenceStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
class InstallationSummaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qvxtest::resetProgramData();

        // All four formats start switched on, so a test that changes nothing sees every format as
        // wanted; the Table test then sets each format per row.
        for (auto* format : { "au", "vst", "vst3", "aax" })
            PreferenceStore::getInstance()->setPreference (juce::String (format) + "_active", "true");
    }

    void TearDown() override { qvxtest::resetProgramData(); }

    /** A record installed as listed: "vst=1.2.0" (path and version), "vst" (path only), "vst=" (path
        and an empty version). */
    static juce::var record (juce::StringArray installed)
    {
        // The returned var holds the object by reference count, so copies of the var share it and
        // summarizeInstallation can change a record the test holds as const.
        auto* object = new juce::DynamicObject();

        for (auto& entry : installed)
        {
            // For "vst=1.2.0" the format is "vst" and the version "1.2.0"; for "vst" there is no
            // "=", so upToFirstOccurrenceOf returns the whole entry and only the path key is set.
            const auto format = entry.upToFirstOccurrenceOf ("=", false, false);
            object->setProperty ("installed_" + format, "/plugins/X." + format);

            // Only an entry with "=" gets a version key, so "vst3=" gives an empty version while
            // "vst3" gives none; the Table rows tell these apart (TTF against TTT).
            if (entry.contains ("="))
                object->setProperty ("installed_" + format + "_version",
                                     entry.fromFirstOccurrenceOf ("=", false, false));
        }

        return juce::var (object);
    }

    static juce::String summaryOf (const juce::var& r)
    {
        auto* object = r.getDynamicObject();
        const auto& properties = object->getProperties();
        // Reading names at n - 4 to n - 1 relies on the property set keeping insertion order and
        // on a repeated summary replacing its keys in place instead of adding new ones.
        const auto n = properties.size();

        // The four keys, in the order they are written, after the installation keys.
        EXPECT_EQ (properties.getName (n - 4).toString(), "hasAnyInstallation");
        EXPECT_EQ (properties.getName (n - 3).toString(), "hasAllInstallations");
        EXPECT_EQ (properties.getName (n - 2).toString(), "hasConsistentBinaryVersions");
        EXPECT_EQ (properties.getName (n - 1).toString(), "highestBinaryVersion");

        // A missing or non-bool key shows as "?", so a wrong type fails the comparison instead of
        // reading as false; true, true, false with version "1.2.0" give "TTF 1.2.0".
        auto flag = [&] (const char* key) { return r[key].isBool() ? (static_cast<bool> (r[key]) ? "T" : "F") : "?"; };
        return juce::String (flag ("hasAnyInstallation")) + flag ("hasAllInstallations")
            + flag ("hasConsistentBinaryVersions") + " " + r["highestBinaryVersion"].toString();
    }
};
} // namespace

TEST_F (InstallationSummaryTest, Table)
{
    // One case: its name, the installed entries in record() syntax, the formats switched off, and
    // the expected summary code.
    struct Row
    {
        const char* name;
        juce::StringArray installed;
        juce::StringArray off; // formats switched off
        juce::String expected; // any, all, consistent, highest
    };

    // With nothing installed, consistent is still T and highest is "0.0.0"; an empty version text
    // makes consistent F, a missing version key does not; "1.2" and "1.2.0" are equal by their
    // parts but still inconsistent, and the one met first is reported, vst before au as the last
    // row shows.
    const Row rows[] = {
        { "nothing installed", {}, {}, "FFT 0.0.0" },
        { "every wanted format at 1.2.0", { "au=1.2.0", "vst=1.2.0", "vst3=1.2.0", "aax=1.2.0" }, {}, "TTT 1.2.0" },
        { "vst higher than vst3", { "vst=1.2.0", "vst3=1.1.0" }, { "au", "aax" }, "TTF 1.2.0" },
        { "vst3 higher than vst", { "vst=1.1.0", "vst3=1.2.0" }, { "au", "aax" }, "TTF 1.2.0" },
        { "equal parts, different texts: the first stays", { "vst=1.2", "vst3=1.2.0" }, { "au", "aax" }, "TTF 1.2" },
        { "a bundle without a version", { "vst3=" }, { "au", "vst", "aax" }, "TTF 0.0.0" },
        { "a bundle at 0.0.0", { "vst3=0.0.0" }, { "au", "vst", "aax" }, "TTT 0.0.0" },
        { "path without version key", { "vst3" }, { "au", "vst", "aax" }, "TTT 0.0.0" },
        { "vst wanted but missing, au installed", { "au=1.0" }, { "vst3", "aax" }, "TFT 1.0" },
        { "installed but switched off counts for nothing", { "vst=9.0", "au=1.0" }, { "vst" }, "TFT 1.0" },
        { "only a switched-off format installed", { "vst=9.0" }, { "vst" }, "FFT 0.0.0" },
        { "no format wanted", { "vst=1.0" }, { "au", "vst", "vst3", "aax" }, "FFT 0.0.0" },
        { "summary order decides ties (vst before au)", { "au=2.0.0", "vst=2.0" }, { "vst3", "aax" }, "TTF 2.0" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);

        // Every format is set in each row, so a format switched off by an earlier row does not
        // stay off.
        for (auto* format : { "au", "vst", "vst3", "aax" })
            PreferenceStore::getInstance()->setPreference (juce::String (format) + "_active",
                                                           row.off.contains (format) ? "false" : "true");

        const auto r = record (row.installed);
        summarizeInstallation (r);
        EXPECT_EQ (summaryOf (r), row.expected);

        // A second call replaces the values in place.
        summarizeInstallation (r);
        EXPECT_EQ (summaryOf (r), row.expected);
    }
}

TEST_F (InstallationSummaryTest, ThirtyTwoBitFormatsCountOnlyWhenSwitchedOnAndAllowed)
{
    // The values are a missing key, the bools true and false, and a string and a number that are
    // not bools.
    const juce::var has32bitValues[] = { juce::var(), true, false, "false", 0 };

    for (auto& has32bit : has32bitValues)
    {
        SCOPED_TRACE (has32bit.toString());
        // An empty value is not "true", so the vst_32 format starts each pass switched off.
        PreferenceStore::getInstance()->setPreference ("vst_32_active", "");

        // vst_32 is installed at 3.0, above vst at 1.0, so highestBinaryVersion shows whether it
        // counted.
        auto r = record ({ "vst=1.0", "vst_32=3.0" });

        if (! has32bit.isVoid())
            r.getDynamicObject()->setProperty ("has32bitComponents", has32bit);

        // Nothing in the program sets the 32-bit switches: they never count.
        summarizeInstallation (r);
        EXPECT_EQ (r["highestBinaryVersion"].toString(), "1.0");
        // au, vst3 and aax are switched on by SetUp but not installed, so hasAllInstallations is
        // false either way.
        EXPECT_FALSE (static_cast<bool> (r["hasAllInstallations"]));

        // Set by hand, they count unless the record says it has no 32-bit parts (the bool false).
        PreferenceStore::getInstance()->setPreference ("vst_32_active", "true");
        summarizeInstallation (r);
        // Only the bool false stops the count: the string "false" and the number 0 still let 3.0
        // win.
        const auto counted = ! (has32bit.isBool() && ! static_cast<bool> (has32bit));
        EXPECT_EQ (r["highestBinaryVersion"].toString(), counted ? "3.0" : "1.0");
    }

    // Neither a string nor a void var holds a DynamicObject; these calls pass only if
    // summarizeInstallation returns normally on them.
    summarizeInstallation (juce::var ("not a record"));
    summarizeInstallation (juce::var());
}
