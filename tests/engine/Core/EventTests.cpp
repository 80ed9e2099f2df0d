/*
 * Pins down how an event delivers to its listeners when they change the event during delivery:
 * removing, adding, clearing or raising again. Listeners append to local vectors or counters
 * captured by reference, and the tests compare the resulting order and counts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Core/Event.h"

using engine::Event;
using engine::EventHandle;

TEST(EventTest, ListenersRunInSubscriptionOrder) {
    Event<int> e;
    std::vector<int> order;
    e.Subscribe([&](int v) { order.push_back(v * 1); });
    e.Subscribe([&](int v) { order.push_back(v * 2); });
    e.Raise(3);
    EXPECT_EQ(order, (std::vector<int>{3, 6}));
}

TEST(EventTest, ListenerRemovedDuringDeliveryIsNotCalled) {
    Event<> e;
    std::vector<int> calls;
    // Declared ahead of both listeners so that the first can capture it by reference; it holds the
    // real handle by the time of Raise.
    EventHandle second = 0;
    e.Subscribe([&] {
        calls.push_back(1);
        e.Unsubscribe(second);
    });
    second = e.Subscribe([&] { calls.push_back(2); });
    e.Raise();
    EXPECT_EQ(calls, (std::vector<int>{1}));
    EXPECT_EQ(e.ListenerCount(), 1u);
}

TEST(EventTest, ListenerThatRemovesItselfRunsOnce) {
    Event<> e;
    int calls = 0;
    EventHandle self = 0;
    self = e.Subscribe([&] {
        ++calls;
        e.Unsubscribe(self);
    });
    e.Raise();
    e.Raise();
    EXPECT_EQ(calls, 1);
    // Unsubscribing a handle that is already gone returns false.
    EXPECT_FALSE(e.Unsubscribe(self));
}

TEST(EventTest, ListenerAddedDuringDeliveryHearsTheNextRaise) {
    Event<> e;
    int late = 0;
    bool added = false;
    e.Subscribe([&] {
        if (!added) {
            added = true;
            e.Subscribe([&] { ++late; });
        }
    });
    e.Raise();
    EXPECT_EQ(late, 0);
    e.Raise();
    EXPECT_EQ(late, 1);
}

TEST(EventTest, ReentrantRaiseDeliversInnerThenFinishesOuter) {
    Event<int> e;
    std::vector<int> seen;
    e.Subscribe([&](int depth) {
        seen.push_back(depth);
        if (depth < 2) e.Raise(depth + 1);
    });
    e.Subscribe([&](int depth) { seen.push_back(100 + depth); });
    e.Raise(0);
    // The first listener raises depths 1 and 2 before the second has heard anything, so the second
    // hears them innermost first: 102, 101, 100.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 102, 101, 100}));
}

TEST(EventTest, ClearDuringDeliveryStopsTheRest) {
    Event<> e;
    int calls = 0;
    e.Subscribe([&] {
        ++calls;
        e.Clear();
    });
    e.Subscribe([&] { ++calls; });
    e.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(e.ListenerCount(), 0u);
}
