#pragma once
// A headless scene for the gang-member tests: the officers' scene (flat ground with a navmesh,
// a player, officers) plus gang members built the same way with the gang brain and a ragdoll
// stand-in that the test knocks down and lets up by hand.
#include <memory>
#include <string>
#include <vector>

#include "../Cops/CopTestSupport.h"
#include "game/NPC/Gangsters/GangsterBehaviorProfile.h"
#include "game/NPC/Gangsters/GangsterController.h"
#include "game/NPC/Gangsters/GangsterProfile.h"
#include "game/NPC/INpcRagdoll.h"

namespace gangtest {

using engine::Vec3;

// Limp while the test says so; the spawn and despawn resets stand it up again.
class LimpSwitch : public engine::Component, public game::INpcRagdoll {
public:
    bool IsRagdoll() const override { return limp; }
    bool IsGettingUp() const override { return false; }
    void EnableRagdoll(const game::DamageInfo&, bool) override { limp = true; }
    void StopOnDeathNoRagdoll() override {}
    void ResetRagdoll() override { limp = false; }
    bool limp = false;
};

class GangScene : public coptest::CopScene {
protected:
    static std::shared_ptr<game::GangsterBehaviorProfile> GangBehavior() {
        return std::make_shared<game::GangsterBehaviorProfile>();
    }
    static std::shared_ptr<game::GangsterProfile> GangKind(game::NpcLoadoutProfilePtr loadout, float speed = 1.2f) {
        auto p = std::make_shared<game::GangsterProfile>();
        p->name = "TestGangster";
        p->loadoutProfile = std::move(loadout);
        p->walkSpeed = speed;
        p->runSpeed = speed;
        return p;
    }
    // A gang member that never moves from where it stands.
    static std::shared_ptr<game::GangsterBehaviorProfile> StandingBehavior() {
        auto b = GangBehavior();
        b->combatSpeed = 0.0f;
        return b;
    }

    struct Gangster {
        engine::Object* root = nullptr;
        game::GangsterController* brain = nullptr;
        game::NpcHealth* health = nullptr;
        game::NpcWeaponInventory* inventory = nullptr;
        engine::NavMeshAgent* agent = nullptr;
        LimpSwitch* ragdoll = nullptr;
        std::vector<std::string> voice;
        // Rounds left in the held gun's magazine (-1 without one).
        int Ammo() const { return MagazineRounds(*inventory); }
    };

    // A gang member at `at` facing yaw, armed from the kind (a standing pistol gang member by
    // default), spawned (Idle).
    std::unique_ptr<Gangster> MakeGangster(Vec3 at, float yaw,
                                           std::shared_ptr<const game::GangsterBehaviorProfile> behavior = StandingBehavior(),
                                           std::shared_ptr<game::GangsterProfile> kind = nullptr,
                                           const char* name = "Gangster") {
        auto g = std::make_unique<Gangster>();
        const Armed<game::GangsterController> parts = BuildArmed<game::GangsterController>(at, yaw, name);
        g->root = parts.root;
        g->brain = parts.brain;
        g->health = parts.health;
        g->inventory = parts.inventory;
        g->agent = parts.agent;
        g->ragdoll = g->root->AddComponent<LimpSwitch>();
        g->root->SetActive(true);
        if (!kind) kind = GangKind(Loadout(Fists(), {Pistol()}), 0.0f);
        g->brain->Initialize(kind, std::move(behavior));
        g->brain->OnSpawned();
        Gangster* raw = g.get();
        g->brain->VoiceEvent.Subscribe([raw](const char* line) { raw->voice.emplace_back(line); });
        return g;
    }

    // An officer that stands where it is put, for the gang to shoot at.
    std::unique_ptr<Cop> StandingCop(Vec3 at, engine::Object* watching, const char* name = "Cop") {
        auto b = Behavior();
        b->chaseSpeed = 0.0f;
        b->patrolSpeed = 0.0f;
        auto k = Kind(Loadout(Fists(), {Pistol()}));
        k->walkSpeed = 0.0f;
        k->runSpeed = 0.0f;
        return MakeCop(at, 180.0f, watching, b, k, Pistol(), name);
    }

    static void Raise(game::StimulusType type, Vec3 at, engine::Transform* source = nullptr) {
        game::StimulusBus::Raise(game::StimulusEvent(type, at, 20.0f, source));
    }
    static void Kill(game::NpcHealth& health) {
        game::DamageInfo lethal;
        lethal.amount = 10000.0f;
        health.ApplyDamage(lethal);
    }
};

}  // namespace gangtest
