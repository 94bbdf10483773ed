// qvx-demo-store: the local store that the demo talks to. It serves the demo catalog, its images
// and installers from tools/fixture-store/demo/ on 127.0.0.1 until it is interrupted.
//
//   qvx-demo-store [--port N] [--port-file FILE] [--demo FOLDER] [--products N] [--hostile KIND]
//                  [--generated-in FOLDER] [--log FILE]
//
// --port 0 (the default) picks a free port; --port-file receives the port number once the store
// listens, for scripts that start it. --products N serves a generated catalog of N products (the
// demo's own first), made once in build/generated-catalogs (or --generated-in) and reused.
// --hostile KIND serves a store that misbehaves on purpose (HostileStore.h lists the kinds).
// --log appends one JSON object per request to FILE (method, path, status, raw query, form fields
// in order; a password's value is left out), for tests that check what a program asked the store.

#include "CatalogGenerator.h"
#include "DemoStore.h"
#include "HostileStore.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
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

/** The request as one line of JSON for the --log file. */
juce::String describeRequest (const qvxfixture::LoggedRequest& request, const qvxfixture::Reply& reply)
{
    juce::Array<juce::var> form;

    for (auto& [name, value] : request.form)
    {
        juce::Array<juce::var> pair { name, name == "password" ? juce::String ("(hidden)") : value };
        form.add (pair);
    }

    auto* line = new juce::DynamicObject();
    line->setProperty ("method", request.method);
    line->setProperty ("path", request.path);
    line->setProperty ("status", reply.status);
    line->setProperty ("query", request.query);
    line->setProperty ("form", form);
    return juce::JSON::toString (juce::var (line), true);
}
} // namespace

int main (int argc, char** argv)
{
    int port = 0, numProducts = 0;
    juce::String hostileKind;
    juce::File portFile, logFile, demoFolder = qvxfixture::DemoStore::getDefaultFolder();
    auto generatedFolder = qvxfixture::CatalogGenerator::getDefaultCacheFolder();
    const auto usage = "usage: qvx-demo-store [--port N] [--port-file FILE] [--demo FOLDER] [--products N] [--hostile "
        + qvxfixture::HostileStore::getKinds().joinIntoString ("|") + "] [--generated-in FOLDER] [--log FILE]";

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
        else if (option == "--log" && hasValue)
            logFile = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[++i]));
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

    // Made before the store, so it outlives the store's threads that write to it.
    std::unique_ptr<juce::FileOutputStream> log;

    if (logFile != juce::File())
    {
        log = std::make_unique<juce::FileOutputStream> (logFile);

        if (! log->openedOk())
            return fail ("cannot write " + logFile.getFullPathName());
    }

    std::mutex logLock;

    auto server = std::make_unique<qvxfixture::FixtureStore> (port);
    auto& store = *server;

    if (! store.isRunning())
        return fail ("cannot listen on 127.0.0.1:" + juce::String (port));

    qvxfixture::DemoStore demo (store, demoFolder);

    // The store's threads answer through demo: the store stops (and joins them) before demo goes,
    // however main ends. A request in flight at a stop signal used demo while it was destroyed.
    struct StopStoreFirst
    {
        std::unique_ptr<qvxfixture::FixtureStore>& server;
        ~StopStoreFirst() { server.reset(); }
    } stopStoreFirst { server };

    if (demo.getError().isNotEmpty())
        return fail (demo.getError());

    if (hostileKind.isNotEmpty())
        demo.alterReply = qvxfixture::HostileStore::makeReplyFilter (hostileKind);

    demo.onRequest = [&log, &logLock] (const qvxfixture::LoggedRequest& request, const qvxfixture::Reply& reply) {
        std::printf ("%s %s -> %d\n", request.method.toRawUTF8(), request.path.toRawUTF8(), reply.status);
        std::fflush (stdout);

        if (log != nullptr)
        {
            // The store answers on several threads; each line goes out whole.
            const std::lock_guard<std::mutex> lock (logLock);
            *log << describeRequest (request, reply) << "\n";
            log->flush();
        }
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
