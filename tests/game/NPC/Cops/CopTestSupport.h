#pragma once
// A headless scene for the officer tests (and the gang members' beside them): flat walkable
// ground with a navmesh, a wanted system, a player (capsule and PlayerState) and officers built
// like the game's (capsule, agent, health, NPC health, inventory, weapon view, a hand for the
// gun) with the officer brain, spawned and watching the player.
#include <memory>
#include <string>
#include <vector>

#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Navigation/NavMeshSource.h"
#include "engine/Navigation/NavMeshSurface.h"
#include "game/NPC/Cops/CopBehaviorProfile.h"
#include "game/NPC/Cops/CopController.h"
#include "game/NPC/Cops/CopProfile.h"
#include "game/NPC/NpcTestSupport.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/Pursuit/WantedPursuit.h"
#include "game/Systems/Wanted/WantedSystem.h"

namespace coptest {

using engine::Vec3;

class CopScene : public testing_support::NpcFixture {
protected:
    void SetUp() override {
        NpcFixture::SetUp();
        engine::Random::Global().Seed(11);
    }

    // A square of walkable ground `size` metres wide, centred on the origin, with its navmesh.
    void BuildGround(float size = 100.0f) {
        Create("Ground")->AddComponent<engine::NavMeshSource>()->SetBox({0, -0.1f, 0}, {size, 0.2f, size}, 0);
        auto* surface = Create("Nav")->AddComponent<engine::NavMeshSurface>();
        surface->settings.tileSize = 16.0f;
        surface->settings.threads = 2;
        Step();
    }

    game::WantedSystem* AddWantedSystem() {
        auto profile = std::make_shared<game::WantedProfile>();
        profile->rules = {{game::CrimeType::Gunshot, game::WantedLevel::Arrest},
                          {game::CrimeType::NpcKill, game::WantedLevel::Eliminate}};
        auto* w = Create("WantedSystem")->AddComponent<game::WantedSystem>();
        w->profile = profile;
        w->GetObject().AddComponent<game::WantedPursuit>();  // radio dispatch to the player's crimes
        return w;
    }

    struct Player {
        engine::Object* root = nullptr;
        game::PlayerState* state = nullptr;
    };
    Player AddPlayer(Vec3 at) {
        Target t = MakeTarget(at, "Player");
        return {t.root, t.root->AddComponent<game::PlayerState>()};
    }

    // Officer tuning with the defaults, and the kind (Police) it belongs to.
    static std::shared_ptr<game::CopBehaviorProfile> Behavior() {
        return std::make_shared<game::CopBehaviorProfile>();
    }
    static std::shared_ptr<game::CopProfile> Kind(game::NpcLoadoutProfilePtr loadout) {
        auto p = std::make_shared<game::CopProfile>();
        p->name = "TestCop";
        p->loadoutProfile = std::move(loadout);
        return p;
    }
    // A pistol that cannot kill the player in a test: rate `fireRate`, 30 rounds, no spread.
    static std::shared_ptr<game::WeaponData> Pistol(float fireRate = 4.0f) {
        auto g = Gun("Pistol");
        g->fireRate = fireRate;
        g->damage = 0.5f;
        g->magazineSize = 30;
        g->startingReserve = 60;
        return g;
    }

    // Rounds left in the magazine of the inventory's current gun (-1 without one).
    static int MagazineRounds(const game::NpcWeaponInventory& inventory) {
        const game::WeaponDataPtr w = inventory.Current();
        const game::WeaponRuntimeStatePtr s = w ? inventory.GetRuntimeState(w.get()) : nullptr;
        return s ? s->ammoInMag : -1;
    }

    struct Cop {
        engine::Object* root = nullptr;
        game::CopController* brain = nullptr;
        game::NpcHealth* health = nullptr;
        game::NpcWeaponInventory* inventory = nullptr;
        engine::NavMeshAgent* agent = nullptr;
        std::vector<std::string> voice;
        // Rounds left in the held gun's magazine (-1 without one).
        int Ammo() const { return MagazineRounds(*inventory); }
    };

    // The parts of an armed NPC built like the game's (capsule, agent, health, NPC health,
    // inventory, weapon view, model with the test animator, a hand for the gun) with the brain
    // TBrain, left inactive so the caller finishes wiring it before it wakes.
    template <typename TBrain>
    struct Armed {
        engine::Object* root = nullptr;
        TBrain* brain = nullptr;
        game::NpcHealth* health = nullptr;
        game::NpcWeaponInventory* inventory = nullptr;
        engine::NavMeshAgent* agent = nullptr;
    };
    template <typename TBrain>
    Armed<TBrain> BuildArmed(Vec3 at, float yaw, const char* name) {
        engine::Object* root = Create(name);
        root->SetActive(false);
        root->GetTransform().SetPositionAndRotation(at, engine::Euler(0.0f, yaw, 0.0f));
        auto* capsule = root->AddComponent<engine::CharacterController>();
        capsule->height = 1.8f;
        capsule->radius = 0.3f;
        capsule->center = {0.0f, 0.9f, 0.0f};
        auto* agent = root->AddComponent<engine::NavMeshAgent>();
        agent->SetAngularSpeed(720.0f);
        agent->SetAcceleration(20.0f);
        root->AddComponent<game::Health>();
        auto* health = root->AddComponent<game::NpcHealth>();
        health->despawnOnDeath = false;
        auto* inventory = root->AddComponent<game::NpcWeaponInventory>();
        root->AddComponent<game::WeaponView>();
        engine::Object* model = Create("Model", &root->GetTransform());
        model->AddComponent<engine::Animator>(TestAnimatorController());
        engine::Object* hand = Create("Hand", &root->GetTransform());
        hand->GetTransform().SetLocalPosition({0.3f, 1.3f, 0.3f});
        TBrain* brain = root->template AddComponent<TBrain>();
        brain->weaponHolder = hand;
        brain->logDeathDrops = false;
        return {root, brain, health, inventory, agent};
    }

    // An officer standing at `at` facing yaw, armed with the gun, watching `target`, spawned
    // (Idle). Its voice lines are collected in Cop::voice.
    std::unique_ptr<Cop> MakeCop(Vec3 at, float yaw, engine::Object* target,
                                 std::shared_ptr<const game::CopBehaviorProfile> behavior = Behavior(),
                                 std::shared_ptr<game::CopProfile> kind = nullptr,
                                 game::WeaponDataPtr gun = Pistol(), const char* name = "Cop") {
        auto c = std::make_unique<Cop>();
        const Armed<game::CopController> parts = BuildArmed<game::CopController>(at, yaw, name);
        c->root = parts.root;
        c->brain = parts.brain;
        c->health = parts.health;
        c->inventory = parts.inventory;
        c->agent = parts.agent;
        c->root->SetActive(true);
        if (!kind) kind = Kind(Loadout(Fists(), {gun}));
        c->brain->SetTarget(target ? &target->GetTransform() : nullptr);
        c->brain->Initialize(kind, std::move(behavior));
        c->brain->OnSpawned();
        Cop* raw = c.get();
        c->brain->VoiceEvent.Subscribe([raw](const char* line) { raw->voice.emplace_back(line); });
        return c;
    }

    static int CountLines(const Cop& c, const char* line) {
        int n = 0;
        for (const std::string& s : c.voice) n += s == line ? 1 : 0;
        return n;
    }
    // The feet of a point `distance` metres from `from` at `degrees` to the right of +z.
    static Vec3 AtBearing(Vec3 from, float degrees, float distance) {
        const float a = degrees * engine::Deg2Rad;
        return from + Vec3(std::sin(a), 0.0f, std::cos(a)) * distance;
    }
    static float HorizontalDistance(Vec3 a, Vec3 b) { return glm::length(engine::Horizontal(a - b)); }
};

}  // namespace coptest
