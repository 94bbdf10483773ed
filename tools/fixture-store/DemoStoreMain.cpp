// qvx-demo-store: the local store that the demo talks to. It serves the demo catalog, its images
// and installers from tools/fixture-store/demo/ on 127.0.0.1 until it is interrupted.
//
//   qvx-demo-store [--port N] [--port-file FILE] [--demo FOLDER] [--products N] [--hostile KIND]
//                  [--generated-in FOLDER]
//
// --port 0 (the default) picks a free port; --port-file receives the port number once the store
// listens, for scripts that start it. --products N serves a generated catalog of N products (the
// demo's own first), made once in build/generated-catalogs (or --generated-in) and reused.
// --hostile KIND serves a store that misbehaves on purpose (HostileStore.h lists the kinds).

#include "CatalogGenerator.h"
#include "DemoStore.h"
#include "HostileStore.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>

namespace
{
int fail (const juce::String& message)
{
    std::fprintf (stderr, "qvx-demo-store: %s\n", message.toRawUTF8());
    return 1;
}

bool writePortFile (const juce::File& file, int port)
{
    // Written beside and renamed, so a script that waits for the file never reads half of it.
    const auto temporary = file.getSiblingFile (file.getFileName() + ".tmp");
    return temporary.replaceWithText (juce::String (port) + "\n", false, false, "\n") && temporary.moveFileTo (file);
}
} // namespace

int main (int argc, char** argv)
{
    int port = 0, numProducts = 0;
    juce::String hostileKind;
    juce::File portFile, demoFolder = qvxfixture::DemoStore::getDefaultFolder();
    auto generatedFolder = qvxfixture::CatalogGenerator::getDefaultCacheFolder();
    const auto usage = "usage: qvx-demo-store [--port N] [--port-file FILE] [--demo FOLDER] [--products N] [--hostile "
        + qvxfixture::HostileStore::getKinds().joinIntoString ("|") + "] [--generated-in FOLDER]";

    for (int i = 1; i < argc; ++i)
    {
        const juce::String option (argv[i]);
        const auto hasValue = i + 1 < argc;

        if (option == "--port" && hasValue && juce::String (argv[i + 1]).containsOnly ("0123456789"))
            port = juce::String (argv[++i]).getIntValue();
        else if (option == "--port-file" && hasValue)
            portFile = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[++i]));
        else if (option == "--demo" && hasValue)
            demoFolder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[++i]));
        else if (option == "--generated-in" && hasValue)
            generatedFolder =
                juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[++i]));
        else if (option == "--products" && hasValue && juce::String (argv[i + 1]).containsOnly ("0123456789"))
            numProducts = juce::String (argv[++i]).getIntValue();
        else if (option == "--hostile" && hasValue && qvxfixture::HostileStore::getKinds().contains (argv[i + 1]))
            hostileKind = argv[++i];
        else
            return fail (usage);
    }

    if (hostileKind.isNotEmpty() && numProducts == 0)
        numProducts = qvxfixture::HostileStore::getNumProducts (hostileKind);

    if (numProducts > 0)
    {
        const auto folder = qvxfixture::CatalogGenerator::getFolderFor (generatedFolder, numProducts);
        const auto error = qvxfixture::CatalogGenerator::makeFolder (folder, demoFolder, numProducts);

        if (error.isNotEmpty())
            return fail (error);

        demoFolder = folder;
    }

    // The store's threads inherit this mask, so the signals reach only the sigwait below.
    sigset_t stopSignals;
    sigemptyset (&stopSignals);
    sigaddset (&stopSignals, SIGINT);
    sigaddset (&stopSignals, SIGTERM);
    pthread_sigmask (SIG_BLOCK, &stopSignals, nullptr);

    qvxfixture::FixtureStore store (port);

    if (! store.isRunning())
        return fail ("cannot listen on 127.0.0.1:" + juce::String (port));

    qvxfixture::DemoStore demo (store, demoFolder);

    if (demo.getError().isNotEmpty())
        return fail (demo.getError());

    if (hostileKind.isNotEmpty())
        demo.alterReply = qvxfixture::HostileStore::makeReplyFilter (hostileKind);

    demo.onRequest = [] (const qvxfixture::LoggedRequest& request, const qvxfixture::Reply& reply) {
        std::printf ("%s %s -> %d\n", request.method.toRawUTF8(), request.path.toRawUTF8(), reply.status);
        std::fflush (stdout);
    };

    if (portFile != juce::File() && ! writePortFile (portFile, store.getPort()))
        return fail ("cannot write " + portFile.getFullPathName());

    std::printf ("QVX demo store at %s (demo files in %s%s)\n", store.getOrigin().toRawUTF8(),
                 demoFolder.getFullPathName().toRawUTF8(),
                 hostileKind.isNotEmpty() ? (", hostile: " + hostileKind).toRawUTF8() : "");
    std::fflush (stdout);

    int signal = 0;
    sigwait (&stopSignals, &signal);
    return 0;
}
