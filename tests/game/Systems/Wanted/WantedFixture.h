#pragma once
// A scene with a wanted system (default profile plus a crime table), a player with a body
// collider, NPC offenders with a brain of a chosen side, and officers that watch through the
// observer registry.
#include <memory>
#include <utility>
#include <vector>

#include "support/SceneFixture.h"
#include "engine/Core/Scene.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Physics.h"
#include "game/NPC/INpcBrain.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/Wanted/WantedSystem.h"

namespace wanted_test {

// Carries a profile and nothing more. The spawn hooks are empty and the behavior profile passed to
// Initialize is ignored, so such an NPC never acts by itself.
class TestBrain : public engine::Component, public game::INpcBrain {
public:
    game::NpcProfilePtr profile;
    const game::NpcProfile* Profile() const override { return profile.get(); }
    void Initialize(game::NpcProfilePtr p, game::NpcBehaviorProfilePtr) override { profile = std::move(p); }
    void OnSpawned() override {}
    void OnDespawned() override {}
};

class TestOfficer : public engine::Component, public game::IWantedObserver {
public:
    bool alive = true;
    float viewDistance = 30.0f;
    float viewAngle = 120.0f;
    int losMask = 0;
    bool chasing = false;
    // Counts the calls to ResetWantedState, so that a test can tell an officer who was reset from
    // one who was not chasing to begin with.
    int resets = 0;
    bool IsObserverAlive() const override { return alive; }
    const engine::Transform& ObserverTransform() const override { return GetTransform(); }
    float ViewDistance() const override { return viewDistance; }
    float ViewAngle() const override { return viewAngle; }
    int LosMask() const override { return losMask; }
    bool IsChasingPlayer() const override { return chasing; }
    void ResetWantedState() override { ++resets, chasing = false; }
    void OnEnable() override { GetScene().GetOrAddSystem<game::WantedObserverRegistry>().Add(this); }
    void OnDisable() override {
        // Unlike OnEnable this does not create the registry: during teardown it may be gone
        // already, and then there is nothing to leave.
        if (auto* r = GetScene().GetSystem<game::WantedObserverRegistry>()) r->Remove(this);
    }
};

class WantedFixture : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        // The base class comes first because Create needs its scene.
        SceneFixture::SetUp();
        auto p = std::make_shared<game::WantedProfile>();
        p->rules = {{game::CrimeType::Gunshot, game::WantedLevel::Arrest},
                    {game::CrimeType::GunshotHit, game::WantedLevel::Arrest},
                    {game::CrimeType::MeleeHitCopVisible, game::WantedLevel::Arrest},
                    {game::CrimeType::NpcKill, game::WantedLevel::Eliminate},
                    {game::CrimeType::VehicleKill, game::WantedLevel::Eliminate}};
        profile = p;
        wanted = Create("WantedSystem")->AddComponent<game::WantedSystem>();
        wanted->profile = profile;
        player = MakeBody("Player", engine::Vec3(0, 0, 0));
        playerState = player->AddComponent<game::PlayerState>();
    }

    engine::Object* MakeBody(const char* name, engine::Vec3 pos) {
        engine::Object* o = Create(name);
        o->GetTransform().SetPosition(pos);
        // The box is 1.8 high with its center at 0.9, so its bottom lies at the object's position
        // and the object stands on the ground.
        o->AddComponent<engine::BoxCollider>(engine::Vec3(0.6f, 1.8f, 0.6f), engine::Vec3(0, 0.9f, 0));
        return o;
    }
    engine::Object* MakeNpc(const char* name, game::NpcFaction side, engine::Vec3 pos = engine::Vec3(5, 0, 0)) {
        engine::Object* o = MakeBody(name, pos);
        auto prof = std::make_shared<game::NpcProfile>();
        prof->faction = side;
        // The profile is assigned directly, without a call to Initialize.
        o->AddComponent<TestBrain>()->profile = prof;
        return o;
    }
    // An officer at pos looking along +z (towards a player further along z).
    TestOfficer* MakeOfficer(engine::Vec3 pos, engine::Vec3 lookAt = engine::Vec3(0, 0, 0)) {
        engine::Object* o = MakeBody("Officer", pos);
        engine::Vec3 d = lookAt - pos;
        // Height is dropped so that the officer stays upright. The length check then skips the
        // rotation when he stands on the target point, where normalizing a zero vector would give
        // NaN.
        d.y = 0;
        if (glm::length(d) > 1e-3f) o->GetTransform().SetRotation(engine::LookRotation(glm::normalize(d)));
        return o->AddComponent<TestOfficer>();
    }
    // Goes straight to this fixture's wanted system and not through the static ReportCrime. A null
    // offender means the player, and the crime is placed where the offender stands.
    void Crime(game::CrimeType t, engine::Object* offender = nullptr, engine::Object* victim = nullptr) {
        if (!offender) offender = player;
        wanted->HandleCrime(game::CrimeEvent(t, offender, victim, offender->GetTransform().Position()));
    }
    game::WantedLevel Level(engine::Object* o = nullptr) { return wanted->GetWantedLevelFor(o ? o : player); }
    // Casting const away is valid because SetUp creates the profile as a non-const object.
    game::WantedProfile& Profile() { return const_cast<game::WantedProfile&>(*profile); }

    game::WantedProfilePtr profile;
    game::WantedSystem* wanted = nullptr;
    engine::Object* player = nullptr;
    game::PlayerState* playerState = nullptr;
};

}  // namespace wanted_test
