// Cars of the World taking damage on the real engine: the damage thresholds and their signals,
// burning, the explosion and the wreck's removal, the wheels thrown as debris, crashes between
// two cars, the hitbox that hits people, and the street props a car knocks over.
#include <cmath>
#include <memory>
#include <vector>

#include "content/World/KnockableProps.h"
#include "engine/Core/Random.h"
#include "engine/Physics/CapsuleCollider.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/SphereCollider.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/MeshRenderer.h"
#include "game/Core/Damage/DamageReceiver.h"
#include "game/Core/Damage/Health.h"
#include "game/Core/Explosion/ExplosionSystem.h"
#include "game/Core/IDamageable.h"
#include "game/Core/Physics/IImpulseReceiver.h"
#include "game/Vehicles/VehicleDestruction.h"
#include "game/Vehicles/VehicleEffectsController.h"
#include "game/Vehicles/VehicleHitboxTrigger.h"
#include "game/Vehicles/VehicleStatus.h"
#include "game/World/Props/KnockableProp.h"
#include "CarTestWorld.h"

namespace {

using engine::Vec3;
using game::VehicleState;

// A person standing in the road: what hits it and how hard it is pushed.
class Victim : public engine::Component, public game::IDamageable, public game::IImpulseReceiver {
public:
    // Both calls only record what arrives. There is no health and no reaction, so the length of
    // each list is the number of hits and pushes the person received.
    void ApplyDamage(const game::DamageInfo& info) override { damage.push_back(info); }
    void ApplyImpulse(const game::ImpulseInfo& info) override { pushes.push_back(info); }
    std::vector<game::DamageInfo> damage;
    std::vector<game::ImpulseInfo> pushes;
};

// Every test starts with one settled car at z = -300. Tests that need more cars place them well
// away from it, so the fixture's car takes no part in those crashes.
class CarDamageTest : public car_test::CarTestWorld {
protected:
    void SetUp() override {
        CarTestWorld::SetUp();
        // Seeded before the car is made, so draws from the global generator during building and
        // afterwards come in the same sequence on each run.
        engine::Random::Global().Seed(1234);
        car = MakeCar({0, 0, -300});
        // Half a second for the car to settle on its wheels before a test reads or changes
        // anything.
        Step(30);
        destruction = car->GetComponent<game::VehicleDestruction>();
        status = car->GetComponent<game::VehicleStatus>();
        health = car->GetComponent<game::Health>();
        receiver = car->GetComponent<game::DamageReceiver>();
        // The counters start after the settling steps, so they hold only the signals that the test
        // itself causes.
        destruction->DriveDisabled.Subscribe([this] { ++driveDisabled; });
        status->EngineBroken.Subscribe([this] { ++engineBroken; });
    }
    // Takes the car down to this fraction of its health through its damage receiver.
    void HurtTo(float fraction) {
        game::DamageInfo info;
        // The amount is worked out from the present health: with a maximum of 100 and 35 left, a
        // fraction of 0.3 sends 5. A fraction above the present one would give a negative amount,
        // so successive calls must go downwards unless the car is healed in between.
        info.amount = health->CurrentHealth() - health->MaxHealth() * fraction;
        info.type = game::DamageType::Bullet;
        receiver->ApplyDamage(info);
    }
    // A person the car's body passes through, as it does a character on his own capsule: only
    // the hitbox meets him.
    engine::Object* PersonAt(const Vec3& at, Victim** out, int extraColliders = 0,
                             game::VehicleController_Wheel* through = nullptr) {
        engine::Object* o = Create("Person");
        o->SetLayer(content::GameLayers::Character);
        o->GetTransform().SetPosition(at);
        // Centred at half its height, so the capsule's feet are at the object's origin and the
        // person can be placed by ground position.
        o->AddComponent<engine::CapsuleCollider>(0.3f, 1.8f, engine::CapsuleCollider::Y, Vec3(0, 0.9f, 0));
        // The limbs are child objects with their own colliders, at heights of 0.6 m, 1.0 m and so
        // on, while the Victim sits only on the root. A hit on a limb therefore has to be traced
        // back to the person.
        for (int i = 0; i < extraColliders; ++i) {
            engine::Object* limb = Create("Limb", &o->GetTransform());
            limb->SetLayer(content::GameLayers::Character);
            limb->GetTransform().SetLocalPosition(Vec3(0.0f, 0.6f + 0.4f * i, 0.0f));
            limb->AddComponent<engine::SphereCollider>(0.2f);
        }
        *out = o->AddComponent<Victim>();
        // Collisions are ignored only against this one car, so a test that uses another car must
        // pass it in, or that car's body would bump into the person.
        game::VehicleController_Wheel* c = through ? through : car;
        // Runs after the limbs are added, because only colliders that exist now are paired. The
        // car's triggers are left out, otherwise the hitbox might no longer notice the person.
        for (engine::Collider* mine : o->GetComponentsInChildren<engine::Collider>(true)) {
            for (engine::Collider* theirs : c->GetComponentsInChildren<engine::Collider>(true)) {
                if (!theirs->IsTrigger()) engine::Physics::IgnoreCollision(*mine, *theirs, true);
            }
        }
        return o;
    }

    // Plain pointers into the car's object, which the scene removes some time after the explosion.
    // A test that runs that long must hold a Ref and stop using these.
    game::VehicleController_Wheel* car = nullptr;
    game::VehicleDestruction* destruction = nullptr;
    game::VehicleStatus* status = nullptr;
    game::Health* health = nullptr;
    game::DamageReceiver* receiver = nullptr;
    int driveDisabled = 0;
    int engineBroken = 0;
};

TEST_F(CarDamageTest, SmokeThenADeadEngineSignalledOnceAndReArmedByARepair) {
    auto* fx = car->GetComponent<game::VehicleEffectsController>();
    HurtTo(0.35f);
    // No smoke at 35% and smoke at exactly 30% place the threshold between the two, with 30%
    // itself already smoking.
    EXPECT_EQ(fx->SmokeInstance(), nullptr);
    HurtTo(0.3f);
    EXPECT_NE(fx->SmokeInstance(), nullptr);
    EXPECT_TRUE(status->CanDrive());
    EXPECT_EQ(driveDisabled, 0);

    HurtTo(0.1f);
    EXPECT_FALSE(status->CanDrive());
    EXPECT_FALSE(car->DrivingEnabled());
    // A further drop while the engine is already dead must not signal again, so both counters stay
    // at 1.
    HurtTo(0.05f);
    EXPECT_EQ(driveDisabled, 1);
    EXPECT_EQ(engineBroken, 1);

    health->Heal(health->MaxHealth() * 0.2f);  // back above the stop-drive threshold
    EXPECT_TRUE(status->CanDrive());
    // The heal took the car from 5% to 25%, so falling to 8% crosses the stop-drive threshold a
    // second time and each signal is raised once more.
    HurtTo(0.08f);
    EXPECT_EQ(driveDisabled, 2);
    EXPECT_EQ(engineBroken, 2);
    // Health never reached zero here, so a dead engine alone does not start the fire.
    EXPECT_EQ(destruction->State(), VehicleState::Alive);
}

TEST_F(CarDamageTest, AWreckBurnsExplodesThrowsItsWheelsAndIsRemoved) {
    HurtTo(0.0f);
    ASSERT_EQ(destruction->State(), VehicleState::Burning);
    auto* fx = car->GetComponent<game::VehicleEffectsController>();
    EXPECT_NE(fx->FlameInstance(), nullptr);
    EXPECT_FALSE(status->CanDrive());

    // The content's config: 3 to 8 seconds of fire.
    StepSeconds(2.9f);
    EXPECT_EQ(destruction->State(), VehicleState::Burning);
    // The explosion count is shared by the whole program, so the test compares it with the value
    // just before the blast and not with zero.
    const int blastsBefore = game::ExplosionSystem::ExplosionCount();
    float burnt = 2.9f;
    // Steps frame by frame to find the moment of the blast. The 9 second limit ends the loop if
    // the car never explodes, and the state check after it then fails.
    while (destruction->State() == VehicleState::Burning && burnt < 9.0f) {
        Step();
        burnt += FrameTime;
    }
    ASSERT_EQ(destruction->State(), VehicleState::Exploded);
    // The extra 0.05 s is three frames of room for whole steps and for rounding in the running
    // sum.
    EXPECT_LE(burnt, 8.05f);
    EXPECT_EQ(game::ExplosionSystem::ExplosionCount(), blastsBefore + 1);
    EXPECT_EQ(fx->FlameInstance(), nullptr);
    EXPECT_EQ(StimuliOf(game::StimulusType::Explosion), 1);
    EXPECT_FALSE(car->Enabled());

    // The wheels fly off: four visible copies that pass through the wreck at first.
    const std::vector<engine::Object*> debris = destruction->WheelDebris();
    ASSERT_EQ(debris.size(), 4u);
    // Gathered once and used again after the wheels have flown clear, so both checks look at the
    // same collider of the wreck.
    std::vector<engine::Collider*> carColliders = car->GetComponentsInChildren<engine::Collider>(true);
    for (engine::Object* d : debris) {
        EXPECT_TRUE(d->ActiveInHierarchy());
        ASSERT_NE(d->GetComponent<engine::MeshRenderer>(), nullptr);
        EXPECT_TRUE(d->GetComponent<engine::MeshRenderer>()->Enabled());
        EXPECT_TRUE(engine::Physics::GetIgnoreCollision(*d->GetComponent<engine::Collider>(), *carColliders.front()));
    }
    // The paint is burnt black.
    const engine::Object* paint = car->GetObject().FindChild("Body/Geo_Body");
    ASSERT_NE(paint, nullptr);
    EXPECT_LT(paint->GetComponent<engine::MeshRenderer>()->SharedMaterial()->MainColor().r, 0.1f);

    // By now the wheels must collide with the wreck again; the ignored pairs last only for the
    // start of their flight.
    StepSeconds(0.3f);
    for (engine::Object* d : destruction->WheelDebris()) {
        EXPECT_FALSE(engine::Physics::GetIgnoreCollision(*d->GetComponent<engine::Collider>(), *carColliders.front()));
    }
    // A second explosion does nothing.
    destruction->Explode();
    EXPECT_EQ(game::ExplosionSystem::ExplosionCount(), blastsBefore + 1);

    // The Ref turns false once the object is destroyed, which a plain pointer could not show.
    engine::Ref<engine::Object> wreck = &car->GetObject();
    // With the 0.3 s above this makes 9.8 s since the blast, just short of the earliest removal.
    // The 5.4 s below bring it to 15.2 s, just past the latest.
    StepSeconds(9.5f);  // 10 to 15 s after the blast
    ASSERT_TRUE(wreck);
    StepSeconds(5.4f);
    EXPECT_FALSE(wreck);
}

TEST_F(CarDamageTest, WithoutAConfigTheFireBurnsFiveToTenSeconds) {
    // Dropped before the car is hurt, so the fire starts with no config to read. The two waits end
    // at 4.9 s and 10.1 s, just outside both ends of the range.
    destruction->damageConfig.reset();
    HurtTo(0.0f);
    StepSeconds(4.9f);
    EXPECT_EQ(destruction->State(), VehicleState::Burning);
    StepSeconds(5.2f);
    EXPECT_EQ(destruction->State(), VehicleState::Exploded);
}

TEST_F(CarDamageTest, TwoCarsCrashingBothTakeTheirDamageAndTheCrimeGoesOutOnce) {
    // Whichever of the two was made first, each takes the same damage and the pair reports once.
    std::vector<std::pair<float, float>> losses;
    // The earlier pair stays in the world, so each round clears the records and uses its own
    // stretch of road, at z = -100 and then at z = 100.
    for (bool movingFirst : {true, false}) {
        SCOPED_TRACE(movingFirst ? "the moving car made first" : "the parked car made first");
        crimes.clear();
        stimuli.clear();
        const float z = movingFirst ? -100.0f : 100.0f;
        // Only the order of creation differs between rounds: a is always the moving car and b the
        // parked one 12 m ahead. When a is left null here it is made after b.
        game::VehicleController_Wheel* a = movingFirst ? MakeCar({0, 0, z}) : nullptr;
        game::VehicleController_Wheel* b = MakeCar({0, 0, z + 12.0f});
        if (!a) a = MakeCar({0, 0, z});
        Step(30);
        Launch(*a, 12.0f);
        StepSeconds(1.5f);
        auto* ha = a->GetComponent<game::Health>();
        auto* hb = b->GetComponent<game::Health>();
        EXPECT_LT(ha->CurrentHealth(), ha->MaxHealth());
        EXPECT_LT(hb->CurrentHealth(), hb->MaxHealth());
        EXPECT_EQ(CrimesOf(game::CrimeType::VehicleHit), 1);
        EXPECT_EQ(StimuliOf(game::StimulusType::Impact), 1);
        // The moving car's loss comes first and the parked car's second in both rounds, so the
        // comparison below matches like with like.
        losses.emplace_back(ha->MaxHealth() - ha->CurrentHealth(), hb->MaxHealth() - hb->CurrentHealth());
    }
    EXPECT_FLOAT_EQ(losses[0].first, losses[1].first);
    EXPECT_FLOAT_EQ(losses[0].second, losses[1].second);
}

// At 10 m/s the push is about 10 x 5.5 = 55, inside the 52 to 56 window. At 60 m/s it would be
// 330, so the cap of 290 applies and the window closes to that one value.
TEST_F(CarDamageTest, TheHitboxThrowsAPersonByTheSpeedOfTheHit) {
    struct Case {
        float speed;
        float damage;
        float impulseMin, impulseMax;
    } cases[] = {
        {10.0f, 15.0f, 52.0f, 56.0f},    // 5.5 per m/s
        {60.0f, 35.0f, 290.0f, 290.0f},  // capped
    };
    float z = -250.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        crimes.clear();
        game::VehicleController_Wheel* runner = MakeCar({20, 0, z});
        Step(30);
        Victim* v = nullptr;
        PersonAt({20, 0, z + 8.0f}, &v, 0, runner);
        auto* body = runner->Body();
        // With gravity off and the velocity set again before each step, the car reaches the person
        // at the speed of the case, which the narrow impulse window depends on.
        body->SetUseGravity(false);
        Launch(*runner, c.speed);
        for (int i = 0; i < 40 && v->damage.empty(); ++i) {
            body->SetVelocity(runner->GetTransform().Forward() * c.speed);
            Step();
        }
        ASSERT_EQ(v->damage.size(), 1u);
        EXPECT_FLOAT_EQ(v->damage[0].amount, c.damage);
        EXPECT_EQ(v->damage[0].type, game::DamageType::Collision);
        EXPECT_GE(v->damage[0].impulse, c.impulseMin);
        EXPECT_LE(v->damage[0].impulse, c.impulseMax);
        ASSERT_EQ(v->pushes.size(), 1u);
        EXPECT_GT(v->pushes[0].direction.y, 0.5f);  // thrown mostly upward
        EXPECT_EQ(CrimesOf(game::CrimeType::VehicleHit), 1);
        engine::Destroy(&runner->GetObject());  // it would hit the person again after the cooldown
        z += 100.0f;
    }
}

TEST_F(CarDamageTest, APersonOfSeveralCollidersIsHitOnceAndNotAgainWithinTheCooldown) {
    Victim* v = nullptr;
    // The capsule and two limbs give the three colliders that enter the hitbox.
    PersonAt({0, 0, -300.0f + 4.0f}, &v, 2);
    auto* hitbox = car->GetComponent<game::VehicleHitboxTrigger>();
    ASSERT_NE(hitbox->Hitbox(), nullptr);
    car->Body()->SetUseGravity(false);
    auto drive = [this] {
        car->Body()->SetVelocity(car->GetTransform().Forward() * 6.0f);
        Step();
    };
    for (int i = 0; i < 60 && v->damage.empty(); ++i) drive();
    EXPECT_EQ(v->damage.size(), 1u);  // three colliders in the box, one hit
    for (int i = 0; i < 12; ++i) drive();  // 0.2 s more pressing through him
    EXPECT_EQ(v->damage.size(), 1u);
    // These frames bring the time since the first hit to 18 steps, or 0.3 s, so the cooldown has
    // to end between 0.2 s and 0.3 s.
    for (int i = 0; i < 6; ++i) drive();  // past the cooldown, still in the box
    EXPECT_EQ(v->damage.size(), 2u);
}

TEST_F(CarDamageTest, WithoutTargetLayersTheHitboxHurtsNobodyButStillKnocksProps) {
    auto* hitbox = car->GetComponent<game::VehicleHitboxTrigger>();
    hitbox->targetMask = 0;
    Victim* v = nullptr;
    // The person and the bin stand side by side, 1.2 m either side of the car's line, so a single
    // pass sweeps over both and only the mask tells them apart.
    PersonAt({-1.2f, 0, -300.0f + 5.0f}, &v);
    engine::Object* bin = Create("Bin");
    bin->SetLayer(content::GameLayers::Props);
    bin->GetTransform().SetPosition({1.2f, 0.0f, -300.0f + 5.0f});
    bin->AddComponent<engine::BoxCollider>(Vec3(0.5f, 0.9f, 0.5f), Vec3(0, 0.45f, 0));
    content::MakeKnockable(*bin, content::PropKind::Bin);
    car->Body()->SetUseGravity(false);
    for (int i = 0; i < 40; ++i) {
        car->Body()->SetVelocity(car->GetTransform().Forward() * 9.0f);
        Step();
    }
    EXPECT_TRUE(v->damage.empty());
    EXPECT_TRUE(bin->GetComponent<game::KnockableProp>()->IsKnocked());
}

TEST_F(CarDamageTest, APropFallsFromSixMetresPerSecondAndIsGoneEightSecondsLater) {
    engine::Object* lamp = Create("Lamp");
    lamp->SetLayer(content::GameLayers::Props);
    lamp->GetTransform().SetPosition({30.0f, 0.0f, 0.0f});
    lamp->AddComponent<engine::BoxCollider>(Vec3(0.3f, 4.0f, 0.3f), Vec3(0, 2.0f, 0));
    content::MakeKnockable(*lamp, content::PropKind::Lamp);
    auto* prop = lamp->GetComponent<game::KnockableProp>();
    // The prop stays kinematic until it is knocked, so it stands still without being simulated.
    ASSERT_TRUE(prop->Body()->IsKinematic());
    auto* hitbox = car->GetComponent<game::VehicleHitboxTrigger>()->Hitbox();
    const Vec3 at = lamp->GetTransform().Position() + Vec3(0, 1, 0);

    // Calls the prop directly with a chosen velocity, so the limit is tested exactly: 5 m/s is
    // refused and 6 m/s is enough.
    EXPECT_FALSE(prop->TryKnockFromVehicle(*hitbox, car->Body(), at, Vec3(0, 0, 5.0f)));
    EXPECT_FALSE(prop->IsKnocked());
    EXPECT_TRUE(prop->TryKnockFromVehicle(*hitbox, car->Body(), at, Vec3(0, 0, 6.0f)));
    EXPECT_FALSE(prop->Body()->IsKinematic());
    EXPECT_EQ(lamp->Layer(), content::GameLayers::PropsAfterHit);
    // A prop that is already down refuses another knock however fast the car is, so it is counted
    // once.
    EXPECT_FALSE(prop->TryKnockFromVehicle(*hitbox, car->Body(), at, Vec3(0, 0, 20.0f)));
    EXPECT_EQ(game::KnockableProp::KnockedCount(), 1);

    engine::Ref<engine::Object> ref = lamp;
    // The two waits end at 7.8 s and 8.2 s, either side of the eight seconds.
    StepSeconds(7.8f);
    EXPECT_TRUE(ref);
    StepSeconds(0.4f);
    EXPECT_FALSE(ref);
}

TEST_F(CarDamageTest, ACarDrivenIntoABenchKnocksItOver) {
    engine::Object* bench = Create("Bench");
    bench->SetLayer(content::GameLayers::Props);
    bench->GetTransform().SetPosition({0.0f, 0.0f, -300.0f + 7.0f});
    bench->AddComponent<engine::BoxCollider>(Vec3(1.6f, 0.9f, 0.6f), Vec3(0, 0.45f, 0));
    content::MakeKnockable(*bench, content::PropKind::Bench);
    // The car is launched once and then left to the physics, so the knock has to come from real
    // contact. At 9 m/s the bench 7 m ahead is reached well within the 1.5 s.
    Launch(*car, 9.0f);
    StepSeconds(1.5f);
    auto* prop = bench->GetComponent<game::KnockableProp>();
    EXPECT_TRUE(prop->IsKnocked());
    EXPECT_FALSE(prop->Body()->IsKinematic());
    EXPECT_EQ(bench->Layer(), content::GameLayers::PropsAfterHit);
}

}  // namespace
