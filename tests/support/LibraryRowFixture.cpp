/*
 * Before each test, clears the account, points the program's store origin at the fixture store
 * through QVX_STORE_URL, and turns online mode on. After each test, it releases stalled replies
 * and undoes these changes.
 */
#include "support/LibraryRowFixture.h"

#include "library/MenuState.h"
#include "settings/PreferenceStore.h"
#include "store/AccountRecord.h"
#include "store/StoreEndpoints.h"

#include <cstdlib>

namespace qvxtest
{
void LibraryRowFixture::SetUp()
{
    clearAccount();
    ASSERT_TRUE (store.isRunning());
    ::setenv ("QVX_STORE_URL", store.getOrigin().toRawUTF8(), 1);
    configureStoreOriginFromEnvironment();
    PreferenceStore::getInstance()->setPreference ("onlineMode", "true");
    popupMenuOpen = false;
}

void LibraryRowFixture::TearDown()
{
    // Whatever still waits for the store goes on, so no row waits for it at its end.
    store.releaseStalls();
    clearAccount();
    popupMenuOpen = false;
    ::unsetenv ("QVX_STORE_URL");
    configureStoreOriginFromEnvironment();
}

bool LibraryRowFixture::waitUntilIdle (const LibraryItem& row, int timeoutMs)
{
    return pumpUntil ([&row] { return ! row.isWorking(); }, timeoutMs);
}

std::vector<qvxfixture::LoggedRequest> LibraryRowFixture::downloads() const
{
    std::vector<qvxfixture::LoggedRequest> found;

    // Requests are filtered by path and kept in the order the store logged them.
    for (auto& request : store.getRequests())
        if (request.path == "/api/download.php")
            found.push_back (request);

    return found;
}

std::string LibraryRowFixture::demoInstaller (const juce::String& relativePath)
{
    juce::MemoryBlock data;
    juce::File (QVX_SOURCE_DIR)
        .getChildFile ("tools/fixture-store/demo/installers")
        .getChildFile (relativePath)
        .loadFileAsData (data);
    // EXPECT rather than ASSERT, so a missing file fails the test but empty bytes are still
    // returned.
    EXPECT_GT (data.getSize(), 0u) << relativePath;
    return std::string ((const char*) data.getData(), data.getSize());
}
} // namespace qvxtest
