// The melee weapon on the real engine: reach, the wind-up and the attack rate, what a blow
// does to people, walls and loose bodies, and the procedural swing's rest pose.
#include <gtest/gtest.h>

#include "WeaponTestSupport.h"
#include "engine/Physics/Rigidbody.h"
#include "game/NPC/Pedestrians/PedestrianController.h"
#include "game/Weapons/MeleeWeapon.h"

namespace {

using namespace testing_support;
using engine::Vec3;
using game::MeleeWeapon;
using game::StimulusType;
using game::CrimeType;

class MeleeWeaponTest : public WeaponFixture {
protected:
    void SetUp() override {
        WeaponFixture::SetUp();
        MeleeWeapon::ResetRuntimeState();
    }

    struct Fighter {
        engine::Object* root = nullptr;
        engine::Camera* camera = nullptr;
        MeleeWeapon* melee = nullptr;
        engine::Object* swing = nullptr;  // what the procedural swing moves
    };
    // An attacker at the origin with a camera at eye height looking along +z and the weapon in
    // his hand; his own body is a capsule-sized box around him.
    Fighter MakeFighter(const std::shared_ptr<game::WeaponData>& data, bool isPlayer = true) {
        Fighter f;
        f.root = Create("Attacker");
        if (isPlayer) f.root->AddComponent<game::PlayerState>();
        f.root->AddComponent<engine::BoxCollider>(Vec3(0.6f, 1.8f, 0.6f), Vec3(0, 0.9f, 0));
        engine::Object* eye = Create("Eye", &f.root->GetTransform());
        eye->GetTransform().SetLocalPosition({0, 1.6f, 0});
        f.camera = eye->AddComponent<engine::Camera>();
        engine::Object* hand = Create("Hand", &eye->GetTransform());
        hand->GetTransform().SetLocalPosition({0.2f, -0.2f, 0.4f});
        f.swing = Create("Body", &hand->GetTransform());
        f.swing->GetTransform().SetLocalPosition({0.0f, 0.02f, 0.05f});
        f.melee = hand->AddComponent<MeleeWeapon>();
        f.melee->useAnimatorSwing = false;
        f.melee->swingTransform = f.swing;
        f.melee->Bind(data, f.camera, &f.root->GetTransform());
        return f;
    }
    static std::shared_ptr<game::WeaponData> Bat(float range = 0.0f, float fireRate = 2.0f) {
        auto d = Melee(game::WeaponType::Bat);
        d->range = range;
        d->fireRate = fireRate;
        d->damage = 20.0f;
        d->hitForce = 6.0f;
        return d;
    }
    // A person to hit: a body-sized box with a damage recorder, its front face at `z`.
    HitRecorder* Person(const char* name, float z, bool pedestrian = false) {
        engine::Object* o = Wall(name, {0, 0.9f, z + 0.3f}, {0.6f, 1.8f, 0.6f});
        if (pedestrian) o->AddComponent<game::PedestrianController>();
        return o->AddComponent<HitRecorder>();
    }
    // Runs an attack and waits past its wind-up.
    void Attack(Fighter& f) {
        f.melee->OnPrimary(true);
        Seconds(0.2f);
    }
};

TEST_F(MeleeWeaponTest, ReachIsTheOverrideElseTheRangeElseTwoMetresPlusTheSphere) {
    struct Case {
        float range, override_, faceAt;
        bool struck;
    } cases[] = {
        {0.0f, 0.0f, 2.7f, true},   // no range: 2 m, and the sphere's 0.8 m beyond it
        {0.0f, 0.0f, 2.95f, false},
        {1.6f, 0.0f, 2.3f, true},
        {1.6f, 0.0f, 2.55f, false},
        {1.6f, 1.0f, 1.7f, true},   // the override wins over the range
        {1.6f, 1.0f, 1.95f, false},
    };
    for (const Case& c : cases) {
        Fighter f = MakeFighter(Bat(c.range));
        f.melee->hitRangeOverride = c.override_;
        HitRecorder* target = Person("Target", c.faceAt);
        Settle();
        Attack(f);
        EXPECT_EQ(target->hits.size(), c.struck ? 1u : 0u)
            << "range " << c.range << " override " << c.override_ << " face at " << c.faceAt;
        engine::Destroy(f.root);
        engine::Destroy(&target->GetObject());
        Step();
    }
}

TEST_F(MeleeWeaponTest, HoldingFireStrikesOncePerIntervalEachAfterTheWindUp) {
    Fighter f = MakeFighter(Bat(1.6f, 2.0f));
    HitRecorder* target = Person("Target", 1.0f);
    Settle();
    const float start = engine::Time::GameTime();
    std::vector<float> hitTimes;
    for (int i = 0; i < 75; ++i) {  // 1.25 s with fire held
        f.melee->OnPrimary(true);
        const size_t before = target->hits.size();
        Frame();
        if (target->hits.size() > before) hitTimes.push_back(engine::Time::GameTime() - start);
    }
    ASSERT_EQ(hitTimes.size(), 3u);  // attacks at 0, 0.5 and 1.0 s
    const float frame = FrameTime * 1.5f;
    EXPECT_NEAR(hitTimes[0], 0.12f, frame);
    EXPECT_NEAR(hitTimes[1], 0.62f, frame);
    EXPECT_NEAR(hitTimes[2], 1.12f, frame);
    for (const auto& hit : target->hits) EXPECT_EQ(hit.type, game::DamageType::Melee);
}

TEST_F(MeleeWeaponTest, AFistOnAPedestrianHurtsHimReportsTheMeleeCrimeAndAlarmsTheStreet) {
    auto fists = Melee(game::WeaponType::Fist);
    fists->range = 1.6f;
    fists->damage = 8.0f;
    Fighter f = MakeFighter(fists);
    f.melee->directHitStimulusRadius = 8.0f;
    HitRecorder* victim = Person("Victim", 1.0f, true);
    Settle();
    Attack(f);

    ASSERT_EQ(victim->hits.size(), 1u);
    EXPECT_FLOAT_EQ(victim->hits[0].amount, 8.0f);
    EXPECT_EQ(victim->hits[0].source.Get(), &f.melee->GetObject());
    ASSERT_EQ(CountCrimes(CrimeType::MeleeHitCopVisible), 1);
    EXPECT_EQ(crimes[0].offender.Get(), f.root);
    EXPECT_EQ(crimes[0].victim.Get(), &victim->GetObject());
    ASSERT_EQ(CountStimuli(StimulusType::Attack), 1);
    EXPECT_FLOAT_EQ(stimuli.back().Radius, 8.0f);
    EXPECT_TRUE(MeleeWeapon::LastPlayerBlow().damaged);
    EXPECT_EQ(MeleeWeapon::LastPlayerBlow().target, "Victim");
}

TEST_F(MeleeWeaponTest, TheAttackersOwnBodyIsSweptPastToTheNextThing) {
    Fighter f = MakeFighter(Bat(1.6f));
    // A shield he carries in front of his face is still his own.
    engine::Object* shield = Create("Shield", &f.root->GetTransform());
    shield->GetTransform().SetLocalPosition({0, 1.6f, 0.5f});
    shield->AddComponent<engine::BoxCollider>(Vec3(1.0f, 1.0f, 0.1f));
    shield->AddComponent<HitRecorder>();
    HitRecorder* target = Person("Target", 1.2f);
    Settle();
    Attack(f);
    EXPECT_EQ(target->hits.size(), 1u);
    EXPECT_TRUE(shield->GetComponent<HitRecorder>()->hits.empty());
}

TEST_F(MeleeWeaponTest, ABlowOnALooseBodyPushesItButIsNoCrime) {
    Fighter f = MakeFighter(Bat(1.6f));
    engine::Rigidbody* crate = Body("Crate", {0, 1.6f, 1.5f}, 2.0f);
    Settle();
    Attack(f);
    EXPECT_GT(crate->Velocity().z, 0.5f);
    EXPECT_TRUE(crimes.empty());
    EXPECT_EQ(CountStimuli(StimulusType::Attack), 0);
    EXPECT_TRUE(MeleeWeapon::LastPlayerBlow().struck);
    EXPECT_FALSE(MeleeWeapon::LastPlayerBlow().damaged);
}

TEST_F(MeleeWeaponTest, FastAttacksNeverWalkTheSwingAwayFromTheBoundRestPose) {
    Fighter f = MakeFighter(Bat(1.6f, 20.0f));  // a new attack every 0.05 s, swings last 0.35 s
    const Vec3 rest = f.swing->GetTransform().LocalPosition();
    const engine::Quat restRot = f.swing->GetTransform().LocalRotation();
    bool moved = false;
    for (int i = 0; i < 40; ++i) {
        f.melee->OnPrimary(true);
        Frame();
        moved = moved || glm::distance(f.swing->GetTransform().LocalPosition(), rest) > 0.01f;
    }
    EXPECT_TRUE(moved);
    Seconds(0.5f);
    EXPECT_LT(glm::distance(f.swing->GetTransform().LocalPosition(), rest), 1e-5f);
    EXPECT_LT(engine::QuatAngle(f.swing->GetTransform().LocalRotation(), restRot), 0.01f);

    // Switching away mid-swing leaves the weapon at rest too.
    f.melee->OnPrimary(true);
    Frame(5);
    f.melee->SetEnabled(false);
    EXPECT_LT(glm::distance(f.swing->GetTransform().LocalPosition(), rest), 1e-5f);
}

TEST_F(MeleeWeaponTest, WithoutAnyCameraTheSwingPlaysButNothingIsStruck) {
    Fighter f = MakeFighter(Bat(1.6f));
    HitRecorder* target = Person("Target", 1.0f);
    engine::Destroy(f.camera);  // no aim camera, and no main camera either
    Settle();
    const Vec3 rest = f.swing->GetTransform().LocalPosition();
    f.melee->OnPrimary(true);
    Frame(6);
    EXPECT_GT(glm::distance(f.swing->GetTransform().LocalPosition(), rest), 0.01f);
    Seconds(0.3f);
    EXPECT_TRUE(target->hits.empty());
    EXPECT_GT(f.melee->NextAttackTime(), 0.0f);
}

TEST(SwingCurveTest, TheDefaultPeaksAtFortyFivePercentAndComesBack) {
    const game::SwingCurve c = game::SwingCurve::Default();
    EXPECT_FLOAT_EQ(c.Evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.45f), 1.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 0.0f);
    EXPECT_NEAR(c.Evaluate(0.225f), 0.5f, 1e-5f);  // flat keys: half way at half time
    EXPECT_LT(c.Evaluate(0.4f), 1.0f);
    EXPECT_GT(c.Evaluate(0.4f), c.Evaluate(0.3f));
}

}  // namespace
