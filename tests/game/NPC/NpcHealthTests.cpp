/*
 * Checks what a hit on an NPC leads to: scaled damage, attack stimuli, being knocked over, kill
 * and crime reports, removal of the body and the health bar. A test usually builds an unarmed
 * body, subscribes to events and sends a hit through ApplyDamage, whose callbacks run before it
 * returns. Steps are needed for what depends on time or frames, such as cooldowns, removal and the
 * bar following the camera. Handlers capture locals by reference, so one on a shared event must be
 * gone before those locals are.
 */
#include <cmath>
#include <string>
#include <vector>

#include "NpcTestSupport.h"
#include "engine/Core/Time.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/MeshRenderer.h"
#include "game/Core/Damage/RagdollDamageRelay.h"
#include "game/NPC/INpcRagdoll.h"
#include "game/NPC/NpcHealthDisplay.h"
#include "game/Core/CrimeEvent.h"

using namespace game;
using engine::Vec3;

namespace {

// A ragdoll that only records what it is asked to do.
class FakeRagdoll : public engine::Component, public INpcRagdoll {
public:
    // A limp body is immune to further hits, and the health code learns that it is limp through
    // this answer.
    bool IsRagdoll() const override { return limp; }
    bool IsGettingUp() const override { return gettingUp; }
    // The body stays limp until ResetRagdoll, however much time passes, so a test can hit it a
    // second time in that state. The hit is copied for later comparison.
    void EnableRagdoll(const DamageInfo& info, bool isDeath) override {
        limp = true;
        calls.push_back(isDeath ? "death" : "knock");
        lastPush = info;
    }
    // Leaves the limp flag alone, since this is the way to die without going limp.
    void StopOnDeathNoRagdoll() override { calls.push_back("stop"); }
    void ResetRagdoll() override {
        limp = gettingUp = false;
        calls.push_back("reset");
    }
    bool limp = false;
    bool gettingUp = false;
    std::vector<std::string> calls;
    DamageInfo lastPush;
};

class NpcHealthTest : public testing_support::NpcFixture {
protected:
    // An unarmed NPC: health 100 and NPC health (with a fake ragdoll when asked).
    struct Body {
        // The scene owns these objects, so the pointers dangle once the root is destroyed and a
        // step has run. Tests that look at the body later hold an engine::Ref instead.
        engine::Object* root = nullptr;
        NpcHealth* health = nullptr;
        FakeRagdoll* ragdoll = nullptr;
        engine::Animator* animator = nullptr;
    };
    Body MakeBody(bool withRagdoll, Vec3 at = {3, 0, 4}) {
        Body b;
        b.root = Create("Body");
        // The root stays inactive while it is put together, so that its components start with the
        // health, the ragdoll and the model already in place.
        b.root->SetActive(false);
        b.root->GetTransform().SetPosition(at);
        b.root->AddComponent<Health>();
        if (withRagdoll) b.ragdoll = b.root->AddComponent<FakeRagdoll>();
        b.health = b.root->AddComponent<NpcHealth>();
        b.animator = Create("Model", &b.root->GetTransform())
                         ->AddComponent<engine::Animator>(TestAnimatorController());
        b.root->SetActive(true);
        return b;
    }
    // The default point is 1 m above the feet of a default body, and with an impulse of 0 the hit
    // hurts without knocking over.
    static DamageInfo Hit(float amount, DamageType type = DamageType::Bullet, float impulse = 0.0f,
                          Vec3 at = {3, 1, 4}) {
        DamageInfo d;
        d.amount = amount;
        d.type = type;
        d.hitPoint = at;
        d.hitNormal = {0, 0, 1};
        d.impulse = impulse;
        return d;
    }
};

TEST_F(NpcHealthTest, TheDamageProfileScalesEachTypeAndNothingHappensBelowOne) {
    DamageProfile profile;
    profile.bullet = 2.0f;
    profile.melee = 0.5f;
    profile.collision = 0.0f;
    profile.explosion = 1.5f;
    // A negative factor would turn a hit of 10 into -10. It has to count as no damage, not as
    // healing.
    profile.fall = -1.0f;
    struct Case {
        DamageType type;
        float lost;  // of a hit of 10
    };
    for (const Case& c :
         {Case{DamageType::Bullet, 20}, Case{DamageType::Melee, 5}, Case{DamageType::Collision, 0},
          Case{DamageType::Explosion, 15}, Case{DamageType::Fall, 0}}) {
        Body b = MakeBody(false);
        b.health->profile = profile;
        int damaged = 0;
        // The start value of -1 cannot be mistaken for a reported amount, not even for 0.
        float applied = -1.0f;
        b.health->Damaged.Subscribe([&](const DamageInfo&, float a, float) {
            ++damaged;
            applied = a;
        });
        // The list is shared by the cases, so what an earlier body sent out is dropped before the
        // hit.
        stimuli.clear();
        b.health->ApplyDamage(Hit(10.0f, c.type));
        EXPECT_FLOAT_EQ(b.health->CurrentHealth(), 100.0f - c.lost) << static_cast<int>(c.type);
        EXPECT_EQ(damaged, c.lost > 0 ? 1 : 0) << static_cast<int>(c.type);
        if (c.lost > 0) {
            EXPECT_FLOAT_EQ(applied, c.lost);
        }
        // A hit scaled down to nothing is silent as well: no Damaged event and no attack stimulus.
        EXPECT_EQ(CountStimuli(StimulusType::Attack), c.lost > 0 ? 1 : 0) << static_cast<int>(c.type);
        engine::Destroy(b.root);
        Step();
    }
}

TEST_F(NpcHealthTest, TheDeathChainRunsInOrderAndRemovesTheBodyAfterTheDelay) {
    Npc npc = MakeNpc({2, 0, 6}, 0.0f, Loadout(Fists(), {Gun()}));
    npc.health->deathDespawnDelay = 2.0f;
    Step();
    // The reference reads as null once the body is removed, which a plain pointer could not show.
    engine::Ref<engine::Object> body = npc.root;
    const DamageInfo killing = Hit(500.0f, DamageType::Bullet, 5.0f, {2, 1.2f, 6});

    std::vector<std::string> order;
    // Each handler adds its name to the same list, so the list records the order across events of
    // different objects.
    npc.health->Died.Subscribe([&](const DamageInfo& last) {
        order.push_back("died");
        EXPECT_FLOAT_EQ(npc.health->LastDamage().amount, 500.0f);  // stored before health fell
        EXPECT_FLOAT_EQ(last.amount, 500.0f);
        EXPECT_TRUE(npc.health->IsDead());
    });
    // These two events belong to the class and not to one NPC, so the handler is told whose death
    // it is.
    NpcHealth::MoneyDropRequested().Subscribe(
        [&](NpcHealth&, const DamageInfo&) { order.push_back("money"); });
    NpcHealth::NpcKilled().Subscribe([&](const NpcKillNotice& n) {
        order.push_back("rewards");
        EXPECT_EQ(n.victim.Get(), body.Get());
    });
    std::vector<CrimeEvent> reports;
    events::Crimes().Subscribe([&](const CrimeEvent& r) {
        order.push_back("kill report");
        reports.push_back(r);
        EXPECT_FALSE(npc.animator->GetBool("IsDead"));  // the body goes down after the report
        EXPECT_EQ(Count<NpcDroppedWeapon>(), 0);
    });
    // The line's name goes straight into the list, which is where the entry "Death" comes from.
    npc.health->VoiceEvent.Subscribe([&](const char* line) { order.push_back(line); });
    npc.health->Damaged.Subscribe([&](const DamageInfo&, float, float) {
        order.push_back("damaged");
        // By now the whole chain ran: dead pose, drop, removal pending.
        EXPECT_TRUE(npc.animator->GetBool("IsDead"));
        EXPECT_FALSE(
            npc.root->GetComponent<engine::CharacterController>()->Enabled());  // lying, not standing
        EXPECT_EQ(Count<NpcDroppedWeapon>(), 1);
        EXPECT_TRUE(npc.health->IsDespawnPending());
    });

    // The whole sequence happens inside this one call, with no step before the check. Damaged
    // comes last, so its listeners already see the finished death.
    npc.health->ApplyDamage(killing);
    EXPECT_EQ((std::vector<std::string>{"died", "money", "rewards", "Death", "kill report", "damaged"}),
              order);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].type, CrimeType::NpcKill);
    EXPECT_EQ(reports[0].victim.Get(), body.Get());
    EXPECT_EQ(reports[0].position, killing.hitPoint);
    EXPECT_FALSE(npc.brain->BoundRangedWeapon());

    // The delay is 2 s: at 1.9 s the body must still lie there, and at 2.1 s it must be gone.
    StepSeconds(1.9f);
    EXPECT_TRUE(body.Get());
    StepSeconds(0.2f);
    EXPECT_FALSE(body.Get());
}

TEST_F(NpcHealthTest, TheBodyIsNeverRemovedInsideTheLethalHit) {
    // A delay of zero or below means as soon as possible, but not within the call, because code
    // further up still uses the body after the hit.
    for (float delay : {0.0f, -3.0f}) {
        Body b = MakeBody(false);
        b.health->deathDespawnDelay = delay;
        engine::Ref<engine::Object> body = b.root;
        bool aliveInChain = false;
        // Damaged is the last event of the chain, so a body still present here was present for the
        // earlier listeners too.
        b.health->Damaged.Subscribe([&](const DamageInfo&, float, float) {
            aliveInChain = body.Get() && !body->IsDestroyRequested();
        });
        b.health->ApplyDamage(Hit(500.0f));
        EXPECT_TRUE(aliveInChain) << delay;
        EXPECT_FALSE(body->IsDestroyRequested()) << delay;
        // Later frames carry out the removal, once the call that killed the NPC has returned.
        Step(2);
        EXPECT_FALSE(body.Get()) << delay;
    }
}

TEST_F(NpcHealthTest, AHitOnADeadNpcChangesNothing) {
    Body b = MakeBody(false);
    b.health->despawnOnDeath = false;
    b.health->ApplyDamage(Hit(500.0f));
    ASSERT_TRUE(b.health->IsDead());
    StepSeconds(0.5f);  // past the stimulus cooldown
    int events = 0;
    // The handlers are added after the killing hit, so its own events are not counted.
    b.health->Damaged.Subscribe([&](const DamageInfo&, float, float) { ++events; });
    b.health->HealthChanged.Subscribe([&](float, float) { ++events; });
    b.health->Died.Subscribe([&](const DamageInfo&) { ++events; });
    stimuli.clear();

    // Straight or relayed by a limb, as a limp body's bones would.
    auto* relay = Create("Limb", &b.root->GetTransform())->AddComponent<RagdollDamageRelay>();
    // The relay passes a limb's hits on to this health component, so both ways in must be closed
    // by the same check for death.
    relay->SetTarget(b.health);
    b.health->ApplyDamage(Hit(30.0f, DamageType::Melee, 20.0f, {1, 1, 1}));
    relay->ApplyDamage(Hit(30.0f, DamageType::Explosion, 20.0f, {1, 1, 1}));
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(stimuli.empty());
    // The last damage still describes the killing hit; a later hit on the body must not overwrite
    // it.
    EXPECT_FLOAT_EQ(b.health->LastDamage().amount, 500.0f);
    EXPECT_FLOAT_EQ(b.health->CurrentHealth(), 0.0f);
}

TEST_F(NpcHealthTest, KillsAreReportedByHowTheyHappened) {
    // A collision counts as a vehicle kill and a fall is not reported. For the fall the crime
    // value is a filler that is not compared.
    struct Case {
        DamageType type;
        bool reported;
        CrimeType crime;
    };
    for (const Case& c : {Case{DamageType::Bullet, true, CrimeType::NpcKill},
                          Case{DamageType::Melee, true, CrimeType::NpcKill},
                          Case{DamageType::Explosion, true, CrimeType::NpcKill},
                          Case{DamageType::Collision, true, CrimeType::VehicleKill},
                          Case{DamageType::Fall, false, CrimeType::NpcKill}}) {
        Body b = MakeBody(false);
        std::vector<CrimeEvent> reports;
        auto handle =
            events::Crimes().Subscribe([&](const CrimeEvent& r) { reports.push_back(r); });
        // A hit at the origin is reported where the NPC stands.
        b.health->ApplyDamage(Hit(500.0f, c.type, 0.0f, {0, 0, 0}));
        ASSERT_EQ(reports.size(), c.reported ? 1u : 0u) << static_cast<int>(c.type);
        if (c.reported) {
            EXPECT_EQ(reports[0].type, c.crime);
            EXPECT_EQ(reports[0].position, Vec3(3, 0, 4));
        }
        // The crime event outlives this round, while the handler writes into a vector that ends
        // with it. Without this line the next kill would write into a dead vector.
        events::Crimes().Unsubscribe(handle);
        engine::Destroy(b.root);
        Step();
    }
}

TEST_F(NpcHealthTest, HeavyHitsKnockOverByTypeAndThresholdAndALimpNpcCannotBeHurt) {
    struct Case {
        const char* what;
        DamageType type;
        float impulse;
        bool attackHitsKnock;  // ragdollOnAttackHit
        bool collisionKnocks;  // ragdollOnCollision
        bool knocked;
        bool stimulus;
    };
    // A bullet needs an impulse of 12 and a collision 8, and the limit itself is enough: 12 knocks
    // over, 11.9 does not. Switching off attack hits also silences the stimulus of a bullet, but
    // an explosion still knocks over. Switching off collisions leaves their stimulus in place.
    const Case cases[] = {
        {"a pistol hit of impulse 12", DamageType::Bullet, 12.0f, true, true, true, true},
        {"a pistol hit just below", DamageType::Bullet, 11.9f, true, true, false, true},
        {"attack hits switched off", DamageType::Bullet, 12.0f, false, true, false, false},
        {"a car hit of impulse 8", DamageType::Collision, 8.0f, true, true, true, true},
        {"collisions switched off", DamageType::Collision, 50.0f, true, false, false, true},
        {"an explosion", DamageType::Explosion, 12.0f, false, true, true, true},
    };
    for (const Case& c : cases) {
        Body b = MakeBody(true);
        b.health->ragdollOnAttackHit = c.attackHitsKnock;
        b.health->ragdollOnCollision = c.collisionKnocks;
        stimuli.clear();
        b.health->ApplyDamage(Hit(10.0f, c.type, c.impulse));
        EXPECT_EQ(b.ragdoll->limp, c.knocked) << c.what;
        EXPECT_EQ(CountStimuli(StimulusType::Attack), c.stimulus ? 1 : 0) << c.what;
        EXPECT_FLOAT_EQ(b.health->CurrentHealth(), 90.0f) << c.what;
        if (c.knocked) {
            // The same hit again would bring the health down to 80; while the body is limp it has
            // to stay at 90.
            b.health->ApplyDamage(Hit(10.0f, c.type, c.impulse));
            EXPECT_FLOAT_EQ(b.health->CurrentHealth(), 90.0f) << c.what << ": hit while limp";
        }
        engine::Destroy(b.root);
        Step();
    }

    // At death the body goes limp pushed by the killing hit, instead of the dead pose.
    Body b = MakeBody(true);
    // An impulse of 3 is far below the limit of 12, so this shows that death makes the body go
    // limp without asking for a heavy hit.
    b.health->ApplyDamage(Hit(500.0f, DamageType::Bullet, 3.0f));
    ASSERT_FALSE(b.ragdoll->calls.empty());
    EXPECT_EQ(b.ragdoll->calls.back(), "death");
    EXPECT_FLOAT_EQ(b.ragdoll->lastPush.amount, 500.0f);
    EXPECT_FALSE(b.animator->GetBool("IsDead"));
}

// Hits come at 0, 0.1 and 0.2 s, and the second sends no stimulus. The third does, so the cooldown
// lies between 0.1 and 0.2 s and a suppressed hit does not restart it.
TEST_F(NpcHealthTest, DamageStimuliKeepTheirCooldown) {
    Body b = MakeBody(false);
    b.health->damageStimulusRadius = 9.0f;
    b.health->ApplyDamage(Hit(5.0f));
    StepSeconds(0.1f);
    b.health->ApplyDamage(Hit(5.0f));
    EXPECT_EQ(CountStimuli(StimulusType::Attack), 1);
    StepSeconds(0.1f);
    b.health->ApplyDamage(Hit(5.0f, DamageType::Bullet, 0.0f, {0, 0, 0}));
    ASSERT_EQ(CountStimuli(StimulusType::Attack), 2);
    const StimulusEvent& e = stimuli.back();
    EXPECT_EQ(e.Position, Vec3(3, 0, 4));  // the NPC's own position for a hit at the origin
    EXPECT_FLOAT_EQ(e.Radius, 9.0f);
    EXPECT_EQ(e.SourceRef.Get(), b.root);  // a hit without a source: the NPC itself
}

TEST_F(NpcHealthTest, TheHealthBarShrinksTowardItsLeftEndAndHidesAtDeath) {
    Body b = MakeBody(false);
    engine::Object* barObject = Create("HealthBar", &b.root->GetTransform());
    auto* bar = barObject->AddComponent<NpcHealthDisplay>();
    Step(2);
    b.health->ApplyDamage(Hit(70.0f));
    EXPECT_NEAR(bar->FillRatio(), 0.3f, 1e-5f);
    engine::Transform& fill = bar->barFill->GetTransform();
    // The full bar is 0.6 wide, so 30 percent is 0.18. Its left end stays at -0.3, which puts the
    // centre at -0.3 + 0.09 = -0.21.
    EXPECT_NEAR(fill.LocalScale().x, 0.18f, 1e-5f);
    EXPECT_NEAR(fill.LocalPosition().x, -0.21f, 1e-5f);
    EXPECT_TRUE(bar->barRoot->ActiveSelf());

    b.health->despawnOnDeath = false;
    // The body has 30 health left and is hit for 70: the ratio must stop at 0, and the bar hides
    // within the call without waiting for a frame.
    b.health->ApplyDamage(Hit(70.0f));
    EXPECT_FALSE(bar->barRoot->ActiveSelf());
    EXPECT_NEAR(bar->FillRatio(), 0.0f, 1e-6f);
    b.health->ResetToFull();
    // Coming back into view takes a frame, unlike hiding.
    Step();
    EXPECT_TRUE(bar->barRoot->ActiveSelf());
    EXPECT_NEAR(bar->FillRatio(), 1.0f, 1e-6f);
}

// A camera looks at an NPC from a distance; the bar's drawn width is measured on the screen.
struct BarViewCase {
    float distance;   // from the camera to the NPC, horizontally
    // When this is false the opacity limits are not looked at.
    bool shown;
    float minOpacity, maxOpacity;
};

TEST_F(NpcHealthTest, TheHealthBarKeepsAReadableSizeFadesWithRangeAndNeverCoversTheView) {
    Body b = MakeBody(false, {0, 0, 0});
    engine::Object* barObject = Create("HealthBar", &b.root->GetTransform());
    auto* bar = barObject->AddComponent<NpcHealthDisplay>();
    engine::Object* eye = Create("MainCamera");
    auto* cam = eye->AddComponent<engine::Camera>();
    // Nothing hands this camera to the bar, so it has to be marked as the main one to be found.
    cam->isMain = true;
    // With 60 of 100 health left, the fill is 0.36 wide and the background 0.24.
    b.health->ApplyDamage(Hit(40.0f));  // a bar with both pieces showing

    const BarViewCase cases[] = {
        {0.5f, false, 0, 0}, {1.4f, false, 0, 0},    // in the face: no bar at all
        {1.6f, true, 1, 1},  {3.0f, true, 1, 1},     {6.0f, true, 1, 1}, {12.0f, true, 1, 1},
        {25.0f, true, 1, 1}, {35.0f, true, 0.3f, 0.7f},  // fading out towards the range
        {39.5f, true, 0.0f, 0.1f}, {41.0f, false, 0, 0}, {300.0f, false, 0, 0},
    };
    const float screenHeight = engine::Camera::ScreenSize().y;
    for (const BarViewCase& c : cases) {
        // Eye height, looking level at the NPC from the south.
        eye->GetTransform().SetPositionAndRotation({0.0f, 1.7f, -c.distance}, engine::QuatIdentity());
        // The bar adapts to the camera once per frame, so a moved camera takes effect only after a
        // step.
        Step();
        EXPECT_EQ(bar->barRoot->ActiveSelf(), c.shown) << "at " << c.distance << " m";
        if (!c.shown) continue;
        EXPECT_GE(bar->Opacity(), c.minOpacity) << "at " << c.distance << " m";
        EXPECT_LE(bar->Opacity(), c.maxOpacity) << "at " << c.distance << " m";
        // The opacity has to reach the alpha of the material that is drawn, not just the getter.
        EXPECT_NEAR(bar->barFill->SharedMaterial()->MainColor().a, bar->Opacity(), 1e-4f);
        // Both ends of the whole bar (background and fill side by side) as the camera draws them.
        const engine::Transform& root = bar->barRoot->GetTransform();
        // The ends are taken in the bar's own space and then transformed, so whatever scale the
        // bar gave itself for this distance is part of the measurement.
        const Vec3 left = cam->WorldToScreenPoint(root.TransformPoint({-0.3f, 0.0f, 0.0f}));
        const Vec3 right = cam->WorldToScreenPoint(root.TransformPoint({0.3f, 0.0f, 0.0f}));
        // The width is compared with the screen height, so the limits hold at different
        // resolutions: on a screen 1000 pixels high the bar must be 50 to 100 pixels wide.
        const float share = std::fabs(right.x - left.x) / screenHeight;
        EXPECT_GE(share, 0.05f - 1e-3f) << "at " << c.distance << " m";
        EXPECT_LE(share, 0.10f + 1e-3f) << "at " << c.distance << " m";
    }
    // The two pieces never overlap: the background holds only what the fill leaves.
    const engine::Transform& fill = bar->barFill->GetTransform();
    const engine::Transform& back = bar->barBack->GetTransform();
    // The right end of the fill must be the left end of the background: at 60 percent both lie at
    // 0.06.
    EXPECT_NEAR(fill.LocalPosition().x + fill.LocalScale().x * 0.5f, back.LocalPosition().x - back.LocalScale().x * 0.5f, 1e-5f);
    EXPECT_NEAR(fill.LocalScale().x + back.LocalScale().x, 0.6f, 1e-5f);

    // A dead NPC's bar stays hidden at any distance.
    b.health->despawnOnDeath = false;
    b.health->ApplyDamage(Hit(100.0f));
    // At 6 m a living NPC's bar is fully visible, so the distance cannot be what hides it here.
    eye->GetTransform().SetPosition({0.0f, 1.7f, -6.0f});
    Step();
    EXPECT_FALSE(bar->barRoot->ActiveSelf());
}

}  // namespace
