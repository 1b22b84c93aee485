/*
 * Checks that an event calls its handlers in the order they were added, and that a handler may add
 * or remove handlers, itself included, while a raise is running.
 */
#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <vector>

namespace oob {
namespace {

TEST(Event, HandlersRunInOrderAddedAndRemovalByHandle) {
    Event<int> event;
    std::vector<int> seen;
    event.Raise(1);  // no handler: nothing happens
    auto a = event.Add([&](int v) { seen.push_back(v * 10 + 1); });
    event.Add([&](int v) { seen.push_back(v * 10 + 2); });
    event.Raise(1);
    event.Remove(a);
    event.Raise(2);
    // Raise(1) reaches both handlers and gives 11 and 12; after the first is removed, Raise(2)
    // gives only 22.
    EXPECT_EQ(seen, (std::vector<int>{11, 12, 22}));
    EXPECT_EQ(event.HandlerCount(), 1u);
}

TEST(Event, AddingAndRemovingDuringARaiseIsSafe) {
    Event<> event;
    std::vector<char> seen;
    EventHandle b = 0, late = 0;
    event.Add([&] {
        seen.push_back('a');
        event.Remove(b);  // b has not run yet in this raise: it must not run
        // The handle guards against adding twice. The new handler is first called by the next
        // raise, hence {a, c} and then {a, n}.
        if (!late) late = event.Add([&] { seen.push_back('n'); });
    });
    b = event.Add([&] { seen.push_back('b'); });
    EventHandle self = 0;
    self = event.Add([&] {
        seen.push_back('c');
        event.Remove(self);  // removing oneself
    });
    event.Raise();
    EXPECT_EQ(seen, (std::vector<char>{'a', 'c'}));
    seen.clear();
    event.Raise();
    EXPECT_EQ(seen, (std::vector<char>{'a', 'n'}));
}

}  // namespace
}  // namespace oob
