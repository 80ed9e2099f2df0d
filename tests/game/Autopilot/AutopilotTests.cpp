/*
 * Drives UI widgets with a simulated pointer, and checks the statistics of a long run against
 * figures small enough to work out by hand. A gesture is queued on the pointer, which a service
 * feeds to the input state at the start of each frame, so it advances only while frames are
 * stepped. The widgets therefore react through their ordinary input path, and the tests read the
 * result from their listeners. The run monitor needs no engine: frame times and memory readings
 * are passed straight in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/UI/UiFixture.h"

#include "engine/Core/StateDump.h"
#include "engine/UI/Button.h"
#include "engine/UI/Slider.h"
#include "engine/UI/UiImage.h"
#include "game/Autopilot/AutopilotPointer.h"
#include "game/Autopilot/RunMonitor.h"

using engine::RectTransform;
using engine::Vec2;
using game::AutopilotPointer;
using game::RunMonitor;

namespace {

// The autopilot's pointer, polled at the start of every frame as the app's input service does.
class PointerService : public engine::EngineService {
public:
    explicit PointerService(AutopilotPointer& pointer) : pointer_(pointer) {}
    void BeginFrame() override { engine::Input::State().Update({&pointer_}, 0.0); }

private:
    // Not owned: it is the fixture's pointer, so tests queue gestures on the same object that the
    // service polls.
    AutopilotPointer& pointer_;
};

class AutopilotPointerTest : public testing_support::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        engine_->AddService<PointerService>(pointer_);
    }
    // The limit of 20 frames keeps a gesture that never ends from hanging the test. The extra
    // frame gives the UI time to act on the release.
    void StepUntilIdle() {
        for (int i = 0; i < 20 && pointer_.Busy(); ++i) Step();
        Step();
    }
    // Corners 0 and 2 are diagonally opposite, so their midpoint is the centre.
    static Vec2 CentreOf(RectTransform& rt) {
        const auto c = rt.WorldCorners();
        return Vec2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
    }
    AutopilotPointer pointer_;
};

TEST_F(AutopilotPointerTest, AClickOnAButtonPressesItOnceAndAClickBesideItDoesNot) {
    RectTransform& box = Box("SettingsButton", {300, -200}, {200, 80});
    box.GetObject().AddComponent<engine::UiImage>();
    auto& button = *box.GetObject().AddComponent<engine::Button>();
    int clicks = 0;
    button.onClick.AddListener(nullptr, "OnSettingsPressed", [&] { ++clicks; });
    Step();

    pointer_.Click(CentreOf(box));
    EXPECT_TRUE(pointer_.Busy());
    StepUntilIdle();
    EXPECT_EQ(clicks, 1);

    // Half the box's width of 200 is 100, so an offset of 150 lands outside it. The pointer still
    // counts the click, although the button does not.
    pointer_.Click(CentreOf(box) + Vec2(150.0f, 0.0f));  // beside it
    StepUntilIdle();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(pointer_.Clicks(), 2u);
}

TEST_F(AutopilotPointerTest, ADragAlongASliderLeavesItWhereThePointerLetGo) {
    RectTransform& track = Box("SoundVolume", {0, 0}, {400, 40});
    track.GetObject().AddComponent<engine::UiImage>();
    auto& slider = *track.GetObject().AddComponent<engine::Slider>();
    slider.SetMinValue(0);
    slider.SetMaxValue(100);
    // Set silently and before the listener is added, so the first value heard comes from the drag.
    slider.SetValueWithoutNotify(50);
    std::vector<float> heard;
    slider.onValueChanged.AddListener(nullptr, "OnSoundVolumeChanged", [&](float v) { heard.push_back(v); });
    Step();

    // The track runs from -200 to 200, so -100 is (-100 + 200) / 400 = 0.25 and 100 is 0.75. The
    // press alone moves the slider to 25, which is the first value heard.
    pointer_.Drag(Screen({-100, 0}), Screen({100, 0}));  // a quarter along, to three quarters
    StepUntilIdle();
    EXPECT_NEAR(slider.Value(), 75.0f, 0.5f);
    ASSERT_FALSE(heard.empty());
    EXPECT_NEAR(heard.front(), 25.0f, 0.5f);
}

// The figures of a long run, from a small run with known frames and memory readings.
TEST(RunMonitorTest, MedianWorstSlowFramesAndMemoryGrowth) {
    RunMonitor m;
    for (int i = 0; i < 99; ++i) m.Frame(10.0, false, i, "Wander");
    m.Frame(45.0, false, 50.0, "Drive");
    m.Frame(600.0, true, 1.0, "Menu");  // a scene load: not counted
    EXPECT_EQ(m.FramesCounted(), 100);
    EXPECT_EQ(m.FramesExcluded(), 1);
    EXPECT_NEAR(m.MedianMs(), 10.0, RunMonitor::StepMs);
    EXPECT_DOUBLE_EQ(m.WorstMs(), 45.0);
    // Three times the median is 30 ms, so only the 45 ms frame counts as slow.
    EXPECT_EQ(m.FramesOver(3.0), 1);
    ASSERT_FALSE(m.WorstFrames().empty());
    EXPECT_STREQ(m.WorstFrames().front().doing, "Drive");
    m.Frame(std::nan(""), false);  // not a time: ignored
    EXPECT_EQ(m.FramesCounted(), 100);

    // Readings before the first minute warm up; growth is measured from the first after it.
    const double MiB = 1024.0 * 1024.0;
    struct Reading {
        double seconds, mib;
    };
    for (const Reading r : {Reading{0, 50}, Reading{30, 90}, Reading{60, 100}, Reading{70, 104}, Reading{130, 102}}) {
        m.Memory(r.seconds, static_cast<std::uint64_t>(r.mib * MiB));
    }
    // The base is the 100 MiB read at 60 s and the peak is 104, which gives 4 percent. Starting
    // from the 50 or 90 of the warm-up would report far more.
    EXPECT_NEAR(m.PeakGrowthPercent(), 4.0, 1e-9);
    EXPECT_DOUBLE_EQ(m.NextSampleAt(), 130.0 + RunMonitor::SampleEverySeconds);
    m.Memory(140, 0);  // no reading on this platform: nothing changes
    EXPECT_NEAR(m.PeakGrowthPercent(), 4.0, 1e-9);

    engine::DumpValue d;
    m.Dump(d);
    const std::string json = d.ToJson(0);
    // Each minute keeps its highest reading: 90 of 50 and 90, 104 of 100 and 104, then 102.
    EXPECT_NE(json.find("\"byMinuteMiB\":[90,104,102]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"over3xMedian\":1"), std::string::npos) << json;
}

// Memory triples here, but both readings fall in the warm-up, so there is no base to measure from.
// With no frames either, the median and slow count are zero.
TEST(RunMonitorTest, NoReadingAfterTheFirstMinuteMeansNoGrowth) {
    RunMonitor m;
    m.Memory(0, 100u << 20);
    m.Memory(30, 300u << 20);
    EXPECT_DOUBLE_EQ(m.PeakGrowthPercent(), 0.0);
    EXPECT_DOUBLE_EQ(m.MedianMs(), 0.0);
    EXPECT_EQ(m.FramesOver(3.0), 0);
}

}  // namespace
