/*
 * Runs the program's main component in-process against a fixture store. SetUp points the store
 * origin at the fixture and serves the built-in catalog for the library endpoint. start or
 * openWindow builds the component, either bare or inside the main window, and turns quit requests
 * into a count. The wait helpers pump the message loop until the component reaches a settled
 * state.
 */
#include "support/MainComponentHarness.h"

#include "settings/ProgramInfo.h"
#include "store/AccountRecord.h"
#include "store/CatalogData.h"
#include "store/StoreEndpoints.h"

#include <cstdlib>
#include <functional>
#include <memory>

namespace qvxtest
{
void MainComponentHarness::SetUp()
{
    clearAccount();
    ASSERT_TRUE (store.isRunning());
    pointAt (store.getOrigin());
    // The library endpoint answers with the built-in catalog unless a test replaces the reply.
    store.setReply ("/api/library.php", qvxfixture::Reply::json (catalog()));
}

void MainComponentHarness::TearDown()
{
    // The component and window are destroyed before the account and store origin are cleared.
    main = nullptr;
    window = nullptr;
    clearAccount();
    ::unsetenv ("QVX_STORE_URL");
    configureStoreOriginFromEnvironment();
}

void MainComponentHarness::pointAt (const juce::String& origin)
{
    ::setenv ("QVX_STORE_URL", origin.toRawUTF8(), 1);
    // Reads the variable set just above, so the order matters.
    configureStoreOriginFromEnvironment();
}

juce::var MainComponentHarness::catalog (std::initializer_list<std::pair<const char*, juce::var>> extra)
{
    auto answer = parseBuiltInCatalog();

    // Extra keys are set on top of the parsed catalog and replace any keys of the same name.
    for (auto& [key, value] : extra)
        answer.getDynamicObject()->setProperty (key, value);

    return answer;
}

MainComponent& MainComponentHarness::start (Launch launch, int width, int height)
{
    // The preference is set before the component is made, so it is in place when MainComponent
    // starts.
    if (launch == Launch::later)
        preferences().setPreference ("firstLaunchCompleted", "true");

    main = std::make_unique<MainComponent>();
    main->setBounds (0, 0, width, height);
    main->setVisible (true);
    // A quit request only increments quits, so the test process keeps running.
    main->quitApplication = [this] { ++quits; };
    return *main;
}

MainComponent& MainComponentHarness::openWindow (Launch launch)
{
    if (launch == Launch::later)
        preferences().setPreference ("firstLaunchCompleted", "true");

    window = std::make_unique<QVXLibrary::MainWindow> (ProgramInfo::name);
    EXPECT_TRUE (pumpUntil ([this] { return window->isShowing(); }));
    // Assumes the window's content component is a MainComponent.
    auto& m = *dynamic_cast<MainComponent*> (window->getContentComponent());
    m.quitApplication = [this] { ++quits; };
    return m;
}

namespace
{
// A thread that has already ended may still have messages on their way (a short scan posts its
// start and its end): a state counts as reached only once everything posted so far was delivered
// and it still holds.
bool pumpUntilSettled (const std::function<bool()>& reached)
{
    // Each round waits for the state, flushes every message posted so far, then checks again. A
    // message that undid the state starts another round, up to 100, and a timeout ends with false.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        if (! pumpUntil (reached) || ! waitForPostedMessages())
            return false;

        if (reached())
            return true;
    }

    return false;
}
} // namespace

bool MainComponentHarness::waitForLibrary (MainComponent& m)
{
    return pumpUntilSettled (
        [&m] { return m.currentPage == PageIndex::libraryPage && ! m.installationAnalyzer.isThreadRunning(); });
}

bool MainComponentHarness::waitForIdle (MainComponent& m)
{
    return pumpUntilSettled ([&m] {
        // Idle means the library page is shown with no overlay, no running threads, no catalog
        // read, no rows left to build and no client update installing.
        return m.currentPage == PageIndex::libraryPage && ! isChild (m, m.progressOverlay)
            && ! m.installationAnalyzer.isThreadRunning() && ! m.loginTransfer.isThreadRunning()
            && ! m.libraryTransfer.isThreadRunning() && ! m.keepAliveTransfer.isThreadRunning()
            && ! m.catalogReader.isBusy() && ! m.libraryPage.content.hasRowsToBuild()
            && ! m.clientUpdateInstaller.isInstalling();
    });
}

bool MainComponentHarness::waitForTimerTick (MainComponent& m)
{
    // Messages are delivered in the order they were posted, so once this one has run everything
    // posted before it has too; the text it takes away comes back only with a later tick.
    auto cleared = std::make_shared<bool> (false);
    // SafePointer guards against the component being deleted before the message runs.
    juce::Component::SafePointer<MainComponent> safe (&m);

    juce::MessageManager::callAsync ([safe, cleared] {
        if (safe != nullptr)
            safe->versionButton.setButtonText ({});

        *cleared = true;
    });

    // The text was cleared to "" by the message above, so a non-empty text now must come from a
    // later tick.
    return pumpUntil ([&m, cleared] { return *cleared && m.versionButton.getButtonText().isNotEmpty(); });
}

juce::Image MainComponentHarness::snapshot (MainComponent& m, const juce::String& name)
{
    const auto image = m.createComponentSnapshot (m.getLocalBounds(), true, 1.0f);
    // Saved as page-snapshots/<name>.png in the build folder, replacing any earlier file of that
    // name.
    const auto file = juce::File (QVX_BINARY_DIR).getChildFile ("page-snapshots").getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return image;
}

bool MainComponentHarness::isAnyTransferRunning (MainComponent& m)
{
    for (auto* transfer : { &m.loginTransfer, &m.libraryTransfer, &m.keepAliveTransfer, &m.clientUpdateTransfer })
        if (transfer->isThreadRunning())
            return true;

    return false;
}

std::vector<qvxfixture::LoggedRequest> MainComponentHarness::requestsTo (const juce::String& path) const
{
    std::vector<qvxfixture::LoggedRequest> found;

    for (auto& request : store.getRequests())
        if (request.path == path)
            found.push_back (request);

    return found;
}

bool MainComponentHarness::waitForRequests (const juce::String& path, size_t count) const
{
    // At least count requests; more also satisfies the wait.
    return pumpUntil ([&] { return requestsTo (path).size() >= count; });
}

bool waitForPostedMessages()
{
    auto delivered = std::make_shared<bool> (false);
    // Messages are delivered in posting order, so once this one runs, every earlier message has
    // run too.
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    return pumpUntil ([delivered] { return *delivered; });
}

bool click (juce::Button& button)
{
    // triggerClick posts the click as a message, so the click's work happens only after the wait
    // below.
    button.triggerClick();
    return waitForPostedMessages();
}
} // namespace qvxtest
