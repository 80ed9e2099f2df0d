// What a car of the World sounds and looks like on the real engine: horn and siren, the crash
// sound's tiers, suspension thumps over a bump, tyre marks while braking and only near the
// player, and the crash effect's size.
#include <memory>

#include "content/Player/PlayerBuilder.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Physics/WheelCollider.h"
#include "engine/Rendering/TrailRenderer.h"
#include "game/Vehicles/SuspensionImpactReporter.h"
#include "game/Vehicles/VehicleCrashAudio.h"
#include "game/Vehicles/VehicleHorn.h"
#include "game/Vehicles/VehicleImpactReporter.h"
#include "game/Vehicles/VehicleImpactVfx.h"
#include "game/Vehicles/VehicleSkidEffects.h"

#include "CarTestWorld.h"

namespace {

using engine::Vec3;
using game::VehicleHorn;

// Adds nothing to the shared world; each test makes its own cars with the settings it needs.
class CarEffectsTest : public car_test::CarTestWorld {};

TEST_F(CarEffectsTest, AReleasedHornFinishesItsPlayUnlessToldToCutIt) {
    for (bool playOnce : {true, false}) {
        SCOPED_TRACE(playOnce ? "plays once" : "cut");
        auto* horn = MakeCar({playOnce ? 0.0f : 10.0f, 0, 0})->GetComponent<VehicleHorn>();
        horn->minHornPlayOnce = playOnce;
        // The first argument says the button is held, the second that it went down in this call.
        horn->HandleHornInput(true, true);
        ASSERT_TRUE(horn->IsHornPlaying());
        EXPECT_TRUE(horn->hornSource->Loop());
        horn->HandleHornInput(false, false);
        EXPECT_FALSE(horn->IsHornHeld());
        EXPECT_EQ(horn->IsHornPlaying(), playOnce);
        if (playOnce) {
            // With looping off the clip runs to its end and stops by itself, which is how a short
            // tap still gives a whole honk.
            EXPECT_FALSE(horn->hornSource->Loop());
        }
    }
}

TEST_F(CarEffectsTest, ThePoliceCarsHornButtonTogglesTheSirenAndHoldingDoesNothing) {
    auto* horn = MakeCar({0, 0, 0}, 0.0f, content::CarModel::Police)->GetComponent<VehicleHorn>();
    ASSERT_EQ(horn->Mode(), VehicleHorn::HornMode::SirenToggle);
    horn->HandleHornInput(true, true);
    EXPECT_TRUE(horn->IsSirenActive());
    EXPECT_TRUE(horn->sirenSource->IsPlaying());
    // Without a new press the siren must keep its state, or it would flip on every frame the
    // button is held.
    horn->HandleHornInput(true, false);  // still held
    EXPECT_TRUE(horn->IsSirenActive());
    EXPECT_FALSE(horn->IsHornPlaying());
    horn->HandleHornInput(false, false);
    horn->HandleHornInput(true, true);
    EXPECT_FALSE(horn->IsSirenActive());
    EXPECT_FALSE(horn->sirenSource->IsPlaying());
    // Switched on directly, without the button, so that StopAll has a running siren to silence and
    // a flag to clear.
    horn->SetSirenActive(true);
    horn->StopAll();
    EXPECT_FALSE(horn->IsSirenActive());
    EXPECT_FALSE(horn->sirenSource->IsPlaying());
}

TEST_F(CarEffectsTest, ACrashSoundsLikeItsSpeedAndFallsThroughToTiersWithClips) {
    game::VehicleController_Wheel* car = MakeCar({0, 0, 0});
    auto* audio = car->GetComponent<game::VehicleCrashAudio>();
    auto* reporter = car->GetComponent<game::VehicleImpactReporter>();
    game::VehicleImpact impact;
    impact.speed = 10.0f;
    impact.relativeSpeed = 20.0f;
    // The result lies 35% of the way from the car's own speed to the relative speed: 10 + 0.35 x
    // (20 - 10) = 13.5.
    EXPECT_FLOAT_EQ(audio->EffectiveSpeed(impact), 13.5f);
    // Raising the reporter's event stands in for a crash and also proves that the audio listens to
    // it.
    reporter->Impacted.Raise(impact);
    EXPECT_EQ(audio->LastTier(), 1);
    EXPECT_FLOAT_EQ(audio->LastVolume(), 0.7f);

    // The clips are removed from a copy, because the original data is held through a shared
    // pointer and may serve other cars.
    auto noHeavy = std::make_shared<game::VehicleImpactData>(*audio->impactData);
    noHeavy->heavyClips.clear();
    audio->impactData = noHeavy;
    // A speed for the heavy tier, which now has no clips, so the sound falls to tier 1 instead of
    // staying silent.
    audio->PlayImpact(20.0f);
    EXPECT_EQ(audio->LastTier(), 1);
    const int played = audio->PlayedCount();
    audio->PlayImpact(2.0f);  // below every tier
    EXPECT_EQ(audio->PlayedCount(), played);
}

TEST_F(CarEffectsTest, OneBumpThumpsOnceAndTheSmoothRoadAfterItStaysQuiet) {
    engine::Object* bump = Create("Bump");
    bump->SetLayer(content::GameLayers::Ground);
    // The box is 0.08 m thick and centred at 0.04 m, so it rests on the road and rises 8 cm above
    // it.
    bump->GetTransform().SetPosition({0.0f, 0.04f, 12.0f});
    bump->AddComponent<engine::BoxCollider>(Vec3(6.0f, 0.08f, 0.5f));
    game::VehicleController_Wheel* car = MakeCar({0, 0, 0});
    auto* thumps = car->GetComponent<game::SuspensionImpactReporter>();
    Step(30);
    ASSERT_EQ(thumps->ThumpCount(), 0);
    auto drive = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            // Only the forward speed is overwritten. The vertical part is kept, since the springs'
            // answer to the bump is what the test listens for.
            Vec3 v = car->Body()->Velocity();
            v.z = 8.0f;
            car->Body()->SetVelocity(v);
            Step();
        }
    };
    // 2.2 s at 8 m/s is 17.6 m, enough to carry the whole car past the bump at 12 m.
    drive(2.2f);  // both axles over the bump
    const int afterBump = thumps->ThumpCount();
    EXPECT_GE(afterBump, 1);
    EXPECT_LE(afterBump, 8);
    drive(1.5f);
    EXPECT_EQ(thumps->ThumpCount(), afterBump);
}

TEST_F(CarEffectsTest, ASmoothRoadIsQuietFromTheStartAndALandingThumps) {
    struct Case {
        const char* what;
        float dropHeight;  // above the resting height
        float speed;       // m/s, from the first step at rest or in the air
        bool thumps;
    } cases[] = {
        {"rolling off from rest on a smooth road", 0.0f, 8.0f, false},
        {"rolling off slowly, then fast", 0.0f, 1.0f, false},
        {"landing at speed", 0.6f, 8.0f, true},
    };
    float x = -60.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::VehicleController_Wheel* car = MakeCar({x += 20.0f, 0, 0});
        auto* thumps = car->GetComponent<game::SuspensionImpactReporter>();
        Step(40);  // settled on its springs
        ASSERT_EQ(thumps->ThumpCount(), 0);
        if (c.dropHeight > 0.0f) {
            // Lifted and stepped once before the launch, so the car is already in the air when it
            // gets its speed.
            car->Body()->MovePosition(car->Body()->Position() + Vec3(0, c.dropHeight, 0));
            Step(1);
        }
        Launch(*car, c.speed);
        Step(30);
        // The slow case gets a second launch, so that passing the least speed is itself shown to
        // cause no thump.
        if (c.speed < 5.0f) {
            Launch(*car, 8.0f);  // past the thumps' least speed, still on the smooth road
            Step(30);
        }
        EXPECT_EQ(thumps->ThumpCount() > 0, c.thumps) << thumps->ThumpCount() << " thumps";
    }
}

TEST_F(CarEffectsTest, BrakingHardMarksTheRoadOnlyNearThePlayer) {
    struct Case {
        float playerDistance;
        bool marks;
    } cases[] = {{5.0f, true}, {15.0f, false}};
    // One player serves both cases; the cars are placed 5 m and 15 m to the side, so only the
    // distance differs.
    content::BuildPlayer(GetScene(), {-40.0f, 0.05f, -20.0f}, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playerDistance);
        game::VehicleController_Wheel* car = MakeCar({-40.0f + c.playerDistance, 0, -20.0f});
        auto* skid = car->GetComponent<game::VehicleSkidEffects>();
        Step(30);
        // The braking input is given before the launch, so the car is braking from its first step
        // at 30 km/h.
        car->SetAIControl(true);
        car->SetAIInputs(0.0f, 0.0f, true);
        Launch(*car, 30.0f / 3.6f);
        // Eight steps are about 0.13 s, so the marks are checked while the car is still moving
        // fast.
        Step(8);
        EXPECT_EQ(skid->MaxIntensity() >= 0.25f, c.marks);
        bool emitting = false;
        for (const auto& w : skid->wheels) emitting |= w.trail->emitting;
        EXPECT_EQ(emitting, c.marks);
        engine::Destroy(&car->GetObject());
        Step();
    }
}

TEST_F(CarEffectsTest, TheCrashEffectGrowsWithSpeedAndAnEmptySpeedRangeKeepsItSmallest) {
    auto* vfx = MakeCar({0, 0, 0})->GetComponent<game::VehicleImpactVfx>();
    EXPECT_FLOAT_EQ(vfx->ScaleFor(2.5f), 0.6f);
    EXPECT_FLOAT_EQ(vfx->ScaleFor(14.0f), 1.6f);
    EXPECT_FLOAT_EQ(vfx->ScaleFor(50.0f), 1.6f);
    // With equal limits a plain interpolation would divide by zero; the effect has to fall back to
    // its smallest size of 0.6.
    vfx->maxSpeed = vfx->minSpeed;
    EXPECT_FLOAT_EQ(vfx->ScaleFor(10.0f), 0.6f);
}

}  // namespace
