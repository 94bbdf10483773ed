#include "installations/CachedInstallers.h"
#include "settings/DataFolders.h"
#include "support/PluginTree.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace
{
class CachedInstallersTest : public ::testing::Test
{
protected:
    void SetUp() override { qvxtest::resetProgramData(); }
    void TearDown() override { qvxtest::resetProgramData(); }

    static juce::var record (const juce::String& title, juce::Array<juce::var> versions)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("title", title);
        object->setProperty ("versionHistory", versions);
        return juce::var (object);
    }

    /** The record's "cachedInstaller_" keys as "key=path" lines, in order. */
    static juce::StringArray cachedKeys (const juce::var& r)
    {
        juce::StringArray keys;

        for (auto& property : r.getDynamicObject()->getProperties())
            if (property.name.toString().startsWith ("cachedInstaller_"))
                keys.add (property.name.toString() + "=" + property.value.toString());

        return keys;
    }
};
} // namespace

TEST_F (CachedInstallersTest, OneKeyPerCachedCatalogVersion)
{
    using Tree = qvxtest::PluginTree;

    const auto v120 = Tree::makeCachedInstaller ("Verb Pro", "1.2.0");
    const auto v110 = Tree::makeCachedInstaller ("Verb Pro", "1.1.0");
    Tree::makeCachedInstaller ("Verb Pro", "1.0.0", "Verb Pro.dmg"); // named otherwise by the server
    Tree::makeCachedInstaller ("Verb Pro", "0.9.0");                 // no longer in the catalog
    juce::File (getInstallerCacheFolder() + "Verb Pro/0.8.0/Verb Pro.zip").createDirectory(); // a folder

    const auto r = record ("Verb Pro", { "1.2.0", "1.1.0", "1.0.0", "1.2.0", "0.8.0", 2 });
    findCachedInstallers (r);

    EXPECT_EQ (cachedKeys (r),
               juce::StringArray ("cachedInstaller_1_2_0=" + v120.getFullPathName(),
                                  "cachedInstaller_1_1_0=" + v110.getFullPathName()));

    // Keys stay once written, also when the installer has gone since.
    v110.deleteFile();
    findCachedInstallers (r);
    EXPECT_EQ (cachedKeys (r).size(), 2);
}

TEST_F (CachedInstallersTest, NothingWithoutAProductFolder)
{
    using Tree = qvxtest::PluginTree;

    // A product folder that is a plain file.
    juce::File (getInstallerCacheFolder()).createDirectory();
    juce::File (getInstallerCacheFolder() + "Comp").replaceWithText ("x");

    const juce::var records[] = {
        record ("Comp", { "1.0" }),
        record ("Nothing Cached", { "1.0" }),
        record ("Comp", {}),
        juce::var ("not a record"),
    };

    for (auto& r : records)
    {
        findCachedInstallers (r);

        if (r.getDynamicObject() != nullptr)
        {
            EXPECT_TRUE (cachedKeys (r).isEmpty());
        }
    }

    // No "versionHistory" at all.
    Tree::makeCachedInstaller ("Solo", "1.0");
    auto* bare = new juce::DynamicObject();
    bare->setProperty ("title", "Solo");
    const juce::var bareRecord (bare);
    findCachedInstallers (bareRecord);
    EXPECT_TRUE (cachedKeys (bareRecord).isEmpty());
}

TEST_F (CachedInstallersTest, AProductFolderThatCannotBeOpenedIsStillLookedInto)
{
    const auto installer = qvxtest::PluginTree::makeCachedInstaller ("Verb Pro", "1.2.0");
    const auto r = record ("Verb Pro", { "1.2.0", "1.1.0" });

    // A process without a free descriptor cannot open the folder (a folder its user may search but
    // not read cannot be opened either); the versions are then looked for by their whole paths.
    rlimit limit;
    ASSERT_EQ (::getrlimit (RLIMIT_NOFILE, &limit), 0);
    auto none = limit;
    none.rlim_cur = 0;
    ASSERT_EQ (::setrlimit (RLIMIT_NOFILE, &none), 0);
    findCachedInstallers (r);
    ASSERT_EQ (::setrlimit (RLIMIT_NOFILE, &limit), 0);

    EXPECT_EQ (cachedKeys (r), juce::StringArray ("cachedInstaller_1_2_0=" + installer.getFullPathName()));
}
