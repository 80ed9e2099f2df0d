/*
 * Checks how the stimulus bus delivers events: listeners get events of differing types and
 * distances and do their own filtering, and one may unsubscribe another in mid-delivery. The
 * subscriptions are static state, so the fixture clears them after each test.
 */
#include <vector>

#include "support/SceneFixture.h"
#include "game/Core/StimulusBus.h"

using namespace game;

namespace {

class StimulusBusTest : public testing_support::SceneFixture {
protected:
    void TearDown() override {
        StimulusBus::ResetDomainState();
        SceneFixture::TearDown();
    }
};

TEST_F(StimulusBusTest, ListenersFilterByTypeAndRadiusThemselves) {
    struct Listener {
        engine::Vec3 pos;
        float alertRadius;
        int heard = 0;
    };
    std::vector<Listener> listeners{{{0, 0, 0}, 5}, {{15, 0, 0}, 5}, {{40, 0, 0}, 5}};
    for (auto& l : listeners) {
        StimulusBus::Subscribe([&l](const StimulusEvent& e) {
            if (e.Type != StimulusType::Gunshot) return;
            // The larger radius wins: max(5, 18) = 18, so the listeners at 0 and 15 hear the shot
            // and the one at 40 does not.
            float reach = std::max(l.alertRadius, e.Radius);
            if (glm::distance(l.pos, e.Position) <= reach) ++l.heard;
        });
    }
    StimulusBus::Raise(StimulusEvent(StimulusType::Gunshot, {0, 0, 0}, 18, nullptr));
    // Radius 100 reaches all three listeners, so only their type check keeps the counts unchanged.
    StimulusBus::Raise(StimulusEvent(StimulusType::Impact, {0, 0, 0}, 100, nullptr));
    EXPECT_EQ(listeners[0].heard, 1);
    EXPECT_EQ(listeners[1].heard, 1);
    EXPECT_EQ(listeners[2].heard, 0);
}

TEST_F(StimulusBusTest, ListenerRemovedDuringDeliveryIsNotCalledAndOthersStillHear) {
    std::vector<int> heard;
    // Declared first and captured by reference, because the handle exists only once the second
    // listener has subscribed.
    engine::EventHandle victim = 0;
    StimulusBus::Subscribe([&](const StimulusEvent&) {
        heard.push_back(1);
        StimulusBus::Unsubscribe(victim);  // the hit despawned the next pedestrian
    });
    victim = StimulusBus::Subscribe([&](const StimulusEvent&) { heard.push_back(2); });
    StimulusBus::Subscribe([&](const StimulusEvent&) { heard.push_back(3); });
    engine::Object* shooter = Create("Shooter");
    StimulusEvent e(StimulusType::Attack, {1, 2, 3}, 10, &shooter->GetTransform());
    EXPECT_EQ(e.SourceRef.Get(), shooter);
    EXPECT_FLOAT_EQ(e.Severity, 1);
    StimulusBus::Raise(e);
    EXPECT_EQ(heard, (std::vector<int>{1, 3}));
    EXPECT_EQ(StimulusBus::ListenerCount(), 2u);
}

}  // namespace
