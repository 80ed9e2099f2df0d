#include <chrono>
#include <functional>
#include <thread>

#include "support/SceneFixture.h"
#include "engine/Core/Component.h"
#include "engine/Core/FrameZones.h"
#include "engine/Core/StateDump.h"

using namespace engine;

namespace {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Runs a function in Update (inside the frame's brains phase).
class Busy : public Component {
public:
    std::function<void()> work;
    void Update() override {
        if (work) work();
    }
};

class FrameZonesTest : public testing_support::SceneFixture {
protected:
    Busy& AddBusy() { return *Create("Busy")->AddComponent<Busy>(); }
};

// A navigation query made from a brain is counted for navigation alone: the brain's phase gets
// only its own time, so the phases of a frame never add up to more than the frame.
TEST_F(FrameZonesTest, ANestedZoneCountsForItsOwnPhaseOnly) {
    Busy& busy = AddBusy();
    busy.work = [] {
        SleepMs(2);
        FrameZone nav(FramePhase::Navigation);
        SleepMs(10);
    };
    Step(1);
    busy.work = nullptr;
    const auto brains = FrameZones::Of(FramePhase::Brains);
    const auto nav = FrameZones::Of(FramePhase::Navigation);
    EXPECT_GE(nav.lastMs, 10.0);
    EXPECT_GE(brains.lastMs, 2.0);
    EXPECT_LT(brains.lastMs, nav.lastMs) << "the navigation zone's time was counted for the brain too";
    EXPECT_LT(FrameZones::Of(FramePhase::Animation).lastMs, 1.0);
}

// One slow frame among quiet ones: the worst remembers it, the median does not move to it.
TEST_F(FrameZonesTest, MedianAndWorstOverTheFrames) {
    Busy& busy = AddBusy();
    FrameZones::Reset();
    for (int i = 0; i < 5; ++i) {
        busy.work = i == 2 ? std::function<void()>([] { SleepMs(20); }) : nullptr;
        Step(1);
    }
    const auto brains = FrameZones::Of(FramePhase::Brains);
    EXPECT_EQ(FrameZones::Frames(), 5);
    EXPECT_GE(brains.worstMs, 20.0);
    EXPECT_LT(brains.medianMs, 5.0);
    EXPECT_LT(brains.lastMs, 5.0);
}

// A zone left open is closed at the end of the frame, a Leave outside every zone is ignored,
// and zones nested past the stack's depth leave the stack as they found it.
TEST_F(FrameZonesTest, UnbalancedZonesDoNotCorruptTheFigures) {
    Busy& busy = AddBusy();
    busy.work = [] {
        FrameZones::Enter(FramePhase::Animation);
        SleepMs(3);
    };
    Step(1);
    EXPECT_GE(FrameZones::Of(FramePhase::Animation).lastMs, 3.0);
    busy.work = [] {
        for (int i = 0; i < 100; ++i) FrameZones::Enter(FramePhase::UI);
        for (int i = 0; i < 100; ++i) FrameZones::Leave();
        SleepMs(3);
    };
    FrameZones::Leave();
    Step(1);
    EXPECT_LT(FrameZones::Of(FramePhase::Animation).lastMs, 1.0);
    EXPECT_LT(FrameZones::Of(FramePhase::UI).lastMs, 1.0);
    EXPECT_GE(FrameZones::Of(FramePhase::Brains).lastMs, 3.0) << "time after the deep nesting is the brain's";
}

TEST_F(FrameZonesTest, TheDumpHasEveryPhase) {
    Step(3);
    DumpValue out;
    FrameZones::Fill(out);
    const auto* phases = out.AsObject();
    ASSERT_NE(phases, nullptr);
    EXPECT_EQ(phases->size(), 8u);
    for (const char* name : {"input", "physics", "navigation", "brains", "animation", "renderPrep", "ui", "navQueries"}) {
        ASSERT_TRUE(phases->count(name)) << name;
        const auto* p = phases->at(name).AsObject();
        ASSERT_NE(p, nullptr);
        for (const char* figure : {"medianMs", "p95Ms", "worstMs"}) {
            ASSERT_TRUE(p->count(figure)) << name << "." << figure;
            EXPECT_GE(*p->at(figure).AsNumber(), 0.0);
        }
    }
}

}  // namespace
