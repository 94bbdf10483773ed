#include "core/Listeners.h"

#include <gtest/gtest.h>

namespace
{
struct Probe
{
    juce::String name;
    std::function<void()> onCall;
};

// Each row: what the listener named "by" does when it is told, and the order in which the listeners
// are told as a result.
struct WalkCase
{
    const char* description;
    const char* by;
    std::function<void (juce::Array<Probe*>&, Probe&, Probe&, Probe&)> action;
    const char* expectedOrder;
};
} // namespace

TEST (ListenerWalk, TellsLastToFirstAndSurvivesChangesDuringTheWalk)
{
    const std::vector<WalkCase> cases {
        { "nobody changes the list", "", nullptr, "CBA" },
        { "the listener removes itself", "C", [] (auto& l, auto&, auto&, auto& c) { l.removeFirstMatchingValue (&c); },
          "CBA" },
        { "the middle one removes itself", "B",
          [] (auto& l, auto&, auto& b, auto&) { l.removeFirstMatchingValue (&b); }, "CBA" },
        // Clamping, not tracking: when an entry before the current one goes, the walk meets the
        // current listener again, but never the removed one.
        { "the last one removes the one before", "C",
          [] (auto& l, auto&, auto& b, auto&) { l.removeFirstMatchingValue (&b); }, "CCA" },
        { "the last one clears the list", "C", [] (auto& l, auto&, auto&, auto&) { l.clear(); }, "C" },
        { "the middle one removes itself and the last", "B",
          [] (auto& l, auto&, auto& b, auto& c) {
              l.removeFirstMatchingValue (&b);
              l.removeFirstMatchingValue (&c);
          },
          "CBA" },
        { "the last one removes the first", "C",
          [] (auto& l, auto& a, auto&, auto&) { l.removeFirstMatchingValue (&a); }, "CCB" },
        { "an entry added during the walk is not told", "C", [] (auto& l, auto& a, auto&, auto&) { l.add (&a); },
          "CBA" },
    };

    for (auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.description);

        Probe a { "A", {} }, b { "B", {} }, c { "C", {} };
        juce::Array<Probe*> listeners { &a, &b, &c };
        juce::String order;
        bool acted = false;

        for (auto* probe : { &a, &b, &c })
            if (probe->name == testCase.by && testCase.action)
                probe->onCall = [&, probe] {
                    if (! acted)
                    {
                        acted = true;
                        testCase.action (listeners, a, b, c);
                    }
                    juce::ignoreUnused (probe);
                };

        callListenersLastToFirst (listeners, [&] (Probe& p) {
            order << p.name;
            if (p.onCall)
                p.onCall();
        });

        EXPECT_EQ (order, juce::String (testCase.expectedOrder));
    }
}
