// The boot routine's timing, the scene fade, the clean-up of development markers and the
// process-wide routine runner.
#include <gtest/gtest.h>

#include <limits>

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/UiImage.h"
#include "game/Localization/LocalizationService.h"
#include "game/Localization/LocalizationTextAutoTranslator.h"
#include "game/Scene/BootLoader.h"
#include "game/Scene/CoroutineHandler.h"
#include "game/Scene/RemoveSceneObjectsByName.h"
#include "game/UI/SceneFadeOverlay.h"
#include "game/UI/HUDController.h"
#include "support/SceneFixture.h"
#include "support/TempSettings.h"

namespace {

using engine::SceneManager;

// Each test starts with its own settings, a cleared localization state and a registered scene
// "Next". That scene holds only NextMarker, so finding the marker shows that the load really
// happened and was not just requested.
class SceneFlow : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        settings = std::make_unique<testing_support::TempSettings>();
        game::LocalizationService::ResetDomainState();
        SceneManager::Register("Next", [](engine::Scene& s) { s.CreateObject("NextMarker"); });
    }
    void TearDown() override {
        // Tears down in the reverse of SetUp, with the settings last, so they still exist while
        // the localization state is reset and the scene objects go away.
        game::LocalizationService::ResetDomainState();
        SceneFixture::TearDown();
        settings.reset();
    }
    std::unique_ptr<testing_support::TempSettings> settings;
};

// The expected time is the larger of fade in + hold + fade out and a minimum of 1.5 s. The first
// row sums to 0.4 + 0.8 + 0.4 = 1.6 s and wins over the minimum; the second sums to only 0.2 s, so
// 1.5 s applies. Negative and NaN durations must add nothing, which leaves the minimum there too.
TEST_F(SceneFlow, BootWaitsForTheLogoAndNeverLessThanTheMinimum) {
    const struct {
        float in, hold, out;
        bool logo;
        float expectAtLeast, expectBelow;
    } cases[] = {
        {0.4f, 0.8f, 0.4f, true, 1.6f, 1.7f},   // the default show
        {0.1f, 0.0f, 0.1f, true, 1.5f, 1.6f},   // a short logo still lasts the minimum
        {0.4f, 0.8f, 0.4f, false, 1.5f, 1.6f},  // no logo: only the minimum
        {-1.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f, true, 1.5f, 1.6f},  // broken tuning
    };
    for (const auto& c : cases) {
        // Clears the marker and boot object of the previous row, which could otherwise satisfy
        // this row's checks.
        SceneManager::Reset();
        engine::Scene& scene = SceneManager::Active();
        engine::Object* root = scene.CreateObject("Boot");
        // Kept inactive while the logo and the durations are set up, so the boot routine cannot
        // start with half of its tuning in place.
        root->SetActive(false);
        engine::CanvasGroup* group = nullptr;
        if (c.logo) {
            engine::Object* logo = scene.CreateObject("Logo", &root->GetTransform());
            group = logo->AddComponent<engine::CanvasGroup>();
        }
        auto* boot = root->AddComponent<game::BootLoader>();
        boot->nextScene = "Next";
        boot->fadeInDuration = c.in;
        boot->holdDuration = c.hold;
        boot->fadeOutDuration = c.out;
        root->SetActive(true);
        float peak = 0.0f;
        // The 300-frame cap ends the loop if the load is never requested, and the assertion after
        // it then reports that. The peak has to be collected on the way, because the logo is back
        // at alpha 0 by the time the loop ends.
        for (int frame = 0; frame < 300 && !boot->LoadRequested(); ++frame) {
            Step();
            if (group) peak = std::max(peak, group->alpha);
        }
        ASSERT_TRUE(boot->LoadRequested());
        EXPECT_GE(boot->LoadRequestedAfter(), c.expectAtLeast - 1e-4f);
        EXPECT_LT(boot->LoadRequestedAfter(), c.expectBelow);
        if (group) {
            // With a fade-in of zero or less there is no promise that full alpha is seen on some
            // frame, so the peak is checked only for a real fade.
            if (c.in > 0.0f) {
                EXPECT_FLOAT_EQ(peak, 1.0f);
            }
            EXPECT_FLOAT_EQ(group->alpha, 0.0f);
        }
        // Requesting the load and having the new scene active are separate steps; these frames let
        // the switch take place.
        Step(3);
        EXPECT_NE(SceneManager::Active().FindObject("NextMarker"), nullptr);
    }
}

TEST_F(SceneFlow, BootRunsOnRealTimeWhileTheClockIsStopped) {
    engine::Object* root = Create("Boot");
    root->SetActive(false);
    root->AddComponent<game::BootLoader>()->nextScene = "Next";
    root->SetActive(true);
    engine::Time::SetTimeScale(0.0f);
    // There is no logo here, so the 1.5 s minimum applies and 1.7 s leaves a little room. A boot
    // that counted scaled time would make no progress and NextMarker would be missing.
    StepSeconds(1.7f);
    engine::Time::SetTimeScale(1.0f);
    EXPECT_NE(SceneManager::Active().FindObject("NextMarker"), nullptr);
}

// The overlay is attached to the canvas as a sibling of HUDRoot, not below it. It starts opaque
// and is half gone after 0.4 s, which suggests about 0.8 s in total. The stopped second must not
// count; the last 0.5 s then brings game time to 0.9 s, past the end.
TEST_F(SceneFlow, FadeBesideTheHudLiftsOverItsDurationOfGameTime) {
    engine::Object* canvas = Create("HUD");
    engine::EnsureRectTransform(*canvas);
    canvas->AddComponent<engine::Canvas>();
    engine::Object* hudObject = Create("HUDRoot", &canvas->GetTransform());
    engine::EnsureRectTransform(*hudObject);
    auto* hud = hudObject->AddComponent<game::HUDController>();
    game::SceneFadeOverlay* fade = game::SceneFadeOverlay::EnsureForHud(*hud);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(game::SceneFadeOverlay::EnsureForHud(*hud), fade) << "found again, not made twice";
    EXPECT_EQ(fade->GetTransform().Parent(), &canvas->GetTransform());
    EXPECT_EQ(fade->GetObject().Name(), "SceneFade");
    // The veil covers the HUD, so it must not catch pointer input meant for the controls.
    EXPECT_FALSE(fade->overlayImage->raycastTarget);
    EXPECT_FLOAT_EQ(fade->Alpha(), 1.0f);
    StepSeconds(0.4f);
    EXPECT_NEAR(fade->Alpha(), 0.5f, 0.05f);
    engine::Time::SetTimeScale(0.0f);  // game time: a paused world keeps its veil
    StepSeconds(1.0f);
    EXPECT_NEAR(fade->Alpha(), 0.5f, 0.05f);
    engine::Time::SetTimeScale(1.0f);
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(fade->Alpha(), 0.0f);
}

TEST_F(SceneFlow, CleanUpRemovesListedMarkersAfterEveryLoad) {
    game::RemoveSceneObjectsByName::InstallSceneHook();
    game::RemoveSceneObjectsByName::InstallSceneHook();  // once per run
    SceneManager::Register("Markers", [](engine::Scene& s) {
        s.CreateObject("PedestrianCube");
        engine::Object* hidden = s.CreateObject("TrafficNodeCube");
        // Hidden on purpose: the clean-up has to remove inactive markers as well as visible ones.
        hidden->SetActive(false);
        s.CreateObject("Keep");
        // A marker made during the first frame goes at the second pass.
        engine::Object* late = s.CreateObject("Late");
        struct Spawner : engine::Component {
            void Start() override { GetScene().CreateObject("PedTrafficNodeCube"); }
        };
        late->AddComponent<Spawner>();
    });
    ASSERT_TRUE(SceneManager::LoadSceneNow("Markers"));
    Step(3);
    engine::Scene& scene = SceneManager::Active();
    EXPECT_EQ(scene.FindObject("PedestrianCube", true), nullptr);
    EXPECT_EQ(scene.FindObject("TrafficNodeCube", true), nullptr);
    EXPECT_EQ(scene.FindObject("PedTrafficNodeCube", true), nullptr);
    EXPECT_NE(scene.FindObject("Keep"), nullptr);

    // A scene's own list replaces the defaults.
    SceneManager::Register("Own", [](engine::Scene& s) {
        s.CreateObject("PedestrianCube");
        s.CreateObject("Scaffold");
        engine::Object* c = s.CreateObject("Cleaner");
        // The Cleaner is not activated at any point, so its list must take effect while its object
        // is switched off.
        c->SetActive(false);
        c->AddComponent<game::RemoveSceneObjectsByName>()->namesToRemove = {"Scaffold"};
    });
    ASSERT_TRUE(SceneManager::LoadSceneNow("Own"));
    Step(2);
    EXPECT_EQ(SceneManager::Active().FindObject("Scaffold", true), nullptr);
    // PedestrianCube was removed by default in the first half. Its survival here shows that a
    // scene's own list is used instead of the defaults, not added to them.
    EXPECT_NE(SceneManager::Active().FindObject("PedestrianCube"), nullptr);
}

TEST_F(SceneFlow, TheRoutineRunnerIsOneObjectThatOutlivesSceneLoads) {
    int ticks = 0;
    // The lambda captures nothing and takes the counter as a parameter. A coroutine copies its
    // parameters into its frame, while captures would live in the temporary lambda, which is gone
    // before the routine resumes.
    game::CoroutineHandler::StartStaticCoroutine([](int* n) -> engine::Routine {
        for (int i = 0; i < 3; ++i) {
            ++*n;
            co_await engine::NextFrame{};
        }
    }(&ticks));
    ASSERT_TRUE(SceneManager::LoadSceneNow("Next"));
    // One frame more than the three increments need. A routine owned by the unloaded scene would
    // stop short of 3.
    Step(4);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(game::CoroutineHandler::Instance(), game::CoroutineHandler::Instance());
    EXPECT_EQ(SceneManager::Persistent().FindObjectsOfType<game::CoroutineHandler>().size(), 1u);
    // A second runner removes itself.
    SceneManager::Persistent().CreateObject("Another")->AddComponent<game::CoroutineHandler>();
    Step();
    EXPECT_EQ(SceneManager::Persistent().FindObjectsOfType<game::CoroutineHandler>().size(), 1u);
}

}  // namespace
