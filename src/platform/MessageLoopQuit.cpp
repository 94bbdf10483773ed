#include "platform/MessageLoopQuit.h"

#include <juce_events/juce_events.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace
{
/** A descriptor in the event loop's poll that nothing reads: once written it stays readable. */
int makeWakeDescriptor()
{
    const auto descriptor = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

    if (descriptor >= 0)
        juce::LinuxEventLoop::registerFdCallback (descriptor, [] (int) {});

    return descriptor;
}
} // namespace

void quitMessageLoop()
{
    juce::JUCEApplicationBase::quit();

    static const int wake = makeWakeDescriptor();

    if (wake >= 0)
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (wake, &one, sizeof (one));
    }
}
