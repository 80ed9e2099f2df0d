/*
 * Gives NPC tests a scene with known shared state and helpers that build what they need in it.
 * Weapon data goes into a loadout, the loadout into a profile, and MakeNpc hands the profile to
 * the brain before spawning it, since spawning arms the NPC from there. SetUp clears state that
 * outlives a single test before it subscribes to stimuli, and TearDown clears the shared events
 * before the scene goes down.
 */
#pragma once
// A headless scene for NPC tests: an armed NPC (capsule, health, NPC health, inventory, weapon
// view, a small brain over the combat controller), targets that record the hits they take,
// walls, and weapons whose view templates carry a plain gun, the melee weapon or a drop.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/Animation/Animator.h"
#include "engine/Animation/AnimatorController.h"
#include "engine/Core/Template.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Platform/SettingsStore.h"
#include "game/Core/Damage/Health.h"
#include "game/Core/IDamageable.h"
#include "game/NPC/NpcCombatControllerBase.h"
#include "game/NPC/NpcDroppedWeapon.h"
#include "game/NPC/NpcHealth.h"
#include "game/Weapons/MeleeWeapon.h"
#include "game/NPC/NpcWeaponInventory.h"
#include "game/Core/StimulusBus.h"
#include "game/Weapons/RangedWeapon.h"
#include "game/Weapons/WeaponView.h"
#include "game/Weapons/WeaponVisual.h"
#include "support/HitRecorder.h"
#include "support/SceneFixture.h"
#include "support/SolidBox.h"

namespace testing_support {

// The smallest brain over the combat controller: it only keeps its profile and notes the hooks.
class TestBrain : public game::NpcCombatControllerBase {
public:
    // Null until Initialize has run; the brain keeps ownership.
    const game::NpcProfile* Profile() const override { return profile_.get(); }
    // The common setup runs before the new profile is stored, so Profile() still gives the old one
    // during that call. The behavior profile is ignored, which is why MakeNpc may pass null.
    void Initialize(game::NpcProfilePtr profile, game::NpcBehaviorProfilePtr) override {
        OnInitializeCommon();
        profile_ = std::move(profile);
    }
    // Grows over the brain's whole life and is not cleared by a respawn, so a test reads the
    // newest entry from the back.
    std::vector<std::string> hooks;
    int weaponChanges = 0;

protected:
    void OnSpawnedStateReset() override { hooks.push_back("reset"); }
    void OnSpawnedEnterIdle() override { hooks.push_back("idle"); }
    void OnDespawnedStateReset() override { hooks.push_back("despawned"); }
    void OnWeaponChanged() override { ++weaponChanges; }

private:
    game::NpcProfilePtr profile_;
};

class NpcFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // These are shared by the whole process, so what an earlier test left behind would
        // otherwise leak into this one.
        game::RangedWeapon::ResetRuntimeState();
        game::events::Crimes().Clear();
        game::StimulusBus::ResetDomainState();
        game::NpcHealth::ResetDomainState();
        // The process id and the test name keep test processes that run side by side from using
        // the same settings file.
        settingsFile_ = std::filesystem::temp_directory_path() /
                        ("h_npc_settings_" + std::to_string(::getpid()) + "_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        // A file left by an earlier run with the same process id would bring its settings along; a
        // missing file is no error here.
        std::filesystem::remove(settingsFile_);
        engine::SettingsStore::SetInstanceForTests(std::make_unique<engine::SettingsStore>(settingsFile_));
        // The subscription comes after the reset of the bus above, which would otherwise wipe it.
        // The handler captures this fixture, so TearDown resets the bus before the fixture goes.
        stimulusHandle_ =
            game::StimulusBus::Subscribe([this](const game::StimulusEvent& e) { stimuli.push_back(e); });
    }
    // The test body has returned by now, so handlers it subscribed refer to dead locals. The
    // shared events are therefore cleared first, and only then is the scene taken down, which
    // might still raise some.
    void TearDown() override {
        game::StimulusBus::ResetDomainState();
        game::NpcHealth::ResetDomainState();
        game::events::Crimes().Clear();
        SceneFixture::TearDown();
        game::RangedWeapon::ResetRuntimeState();
        // The test's settings store is given up before its file is deleted.
        engine::SettingsStore::ResetInstanceForTests();
        std::filesystem::remove(settingsFile_);
    }

    // Weapon data stores the address of the returned template, so it has to stay valid for as long
    // as that data is used. Repeated calls register under the same name.
    static const engine::Template& GunTemplate() {
        return engine::TemplateRegistry::Register("NpcTests.Gun", [](engine::Scene& scene) {
            engine::Object* o = scene.CreateObject("Gun");
            o->AddComponent<game::WeaponVisual>();
            o->AddComponent<game::RangedWeapon>();
            return o;
        });
    }
    static const engine::Template& FistsTemplate() {
        return engine::TemplateRegistry::Register("NpcTests.Fists", [](engine::Scene& scene) {
            engine::Object* o = scene.CreateObject("Fists");
            o->AddComponent<game::MeleeWeapon>();
            return o;
        });
    }
    static const engine::Template& DropTemplate() {
        return engine::TemplateRegistry::Register("NpcTests.Drop", [](engine::Scene& scene) {
            engine::Object* o = scene.CreateObject("Drop");
            o->AddComponent<game::NpcDroppedWeapon>();
            return o;
        });
    }

    // A gun without effects or spread: 8 rounds, 16 spare, 10 shots a second, reload 0.5 s.
    static std::shared_ptr<game::WeaponData> Gun(const char* name = "Pistol") {
        // Each call makes a new data object. Ammo is looked up by its address, so two guns of the
        // same name still have separate rounds.
        auto d = std::make_shared<game::WeaponData>();
        d->displayName = name;
        d->weaponType = game::WeaponType::Pistol;
        d->upperBodyPose = game::UpperBodyPose::Pistol;
        d->isRanged = true;
        d->fireRate = 10.0f;
        d->range = 60.0f;
        d->damage = 10.0f;
        d->magazineSize = 8;
        d->startingReserve = 16;
        d->maxReserve = 120;
        d->reloadTime = 0.5f;
        d->npcWeaponPrefab = &GunTemplate();
        d->dropWeaponPrefab = &DropTemplate();
        return d;
    }
    static std::shared_ptr<game::WeaponData> Fists() {
        auto d = std::make_shared<game::WeaponData>();
        d->displayName = "Fists";
        d->weaponType = game::WeaponType::Fist;
        d->upperBodyPose = game::UpperBodyPose::Fists;
        d->upperBodyAttack = game::UpperBodyAttackType::Fists;
        d->isRanged = false;
        d->range = 1.6f;
        // Two blows a second: a new one can start 0.5 s after the last.
        d->fireRate = 2.0f;
        d->damage = 8.0f;
        d->npcWeaponPrefab = &FistsTemplate();
        d->dropWeaponPrefab = &DropTemplate();  // the fists are never dropped all the same
        return d;
    }
    static game::NpcLoadoutProfilePtr Loadout(game::WeaponDataPtr fists,
                                              std::vector<game::WeaponDataPtr> weapons,
                                              game::WeaponDataPtr defaultWeapon = nullptr) {
        auto l = std::make_shared<game::NpcLoadoutProfile>();
        l->fistData = std::move(fists);
        l->weapons = std::move(weapons);
        // Without an explicit default the first weapon of the list is used, and an empty list
        // leaves no default at all.
        l->defaultWeapon =
            defaultWeapon ? defaultWeapon : (l->weapons.empty() ? nullptr : l->weapons.front());
        return l;
    }
    static game::NpcProfilePtr Profile(game::NpcLoadoutProfilePtr loadout) {
        auto p = std::make_shared<game::NpcProfile>();
        p->name = "TestProfile";
        p->loadoutProfile = std::move(loadout);
        return p;
    }

    // The animator graph the NPC tests need: the dead flag, the upper-body pose, the blow
    // trigger and the two upper-body layers.
    static std::shared_ptr<const engine::AnimatorController> TestAnimatorController() {
        // Built on the first call and then shared by the NPCs of later tests; it is handed out as
        // const so that none of them can change it for the others.
        static std::shared_ptr<const engine::AnimatorController> c = [] {
            auto a = std::make_shared<engine::AnimatorController>("NpcTest");
            a->AddFloat("Speed");
            a->AddBool("IsDead");
            a->AddInt("UpperBodyPose");
            a->AddTrigger("UpperBodyAttack_Fists");
            a->AddLayer("Base Layer").AddState("Idle");
            // Both upper-body layers start at weight 0, so a test that reads 1 knows the brain
            // raised it.
            a->AddLayer("Upper Body Layer", 0.0f).AddState("Empty");
            a->AddLayer("Upper Body Layer Pistol", 0.0f).AddState("Empty");
            a->Compile();
            return std::shared_ptr<const engine::AnimatorController>(a);
        }();
        return c;
    }

    struct Npc {
        engine::Object* root = nullptr;
        TestBrain* brain = nullptr;
        game::NpcHealth* health = nullptr;
        game::NpcWeaponInventory* inventory = nullptr;
        engine::Animator* animator = nullptr;
    };
    // An NPC standing at `at` facing yaw, eye 1.6 m up, armed from the loadout and spawned.
    Npc MakeNpc(engine::Vec3 at, float yaw, game::NpcLoadoutProfilePtr loadout, const char* name = "Npc") {
        Npc n;
        n.root = Create(name);
        // Activation waits until the components, the model and the hand are in place, so that
        // nothing starts half built.
        n.root->SetActive(false);
        n.root->GetTransform().SetPositionAndRotation(at, engine::Euler(0.0f, yaw, 0.0f));
        auto* capsule = n.root->AddComponent<engine::CharacterController>();
        capsule->height = 1.8f;
        capsule->radius = 0.3f;
        // The centre is half the height, which puts the feet at the root's position.
        capsule->center = {0.0f, 0.9f, 0.0f};
        // Without an agent a spawn stops before arming; off the navmesh it just stands.
        n.root->AddComponent<engine::NavMeshAgent>();
        n.root->AddComponent<game::Health>();
        n.health = n.root->AddComponent<game::NpcHealth>();
        n.inventory = n.root->AddComponent<game::NpcWeaponInventory>();
        n.root->AddComponent<game::WeaponView>();
        engine::Object* model = Create("Model", &n.root->GetTransform());
        n.animator = model->AddComponent<engine::Animator>(TestAnimatorController());
        engine::Object* hand = Create("Hand", &n.root->GetTransform());
        hand->GetTransform().SetLocalPosition({0.3f, 1.3f, 0.3f});
        n.brain = n.root->AddComponent<TestBrain>();
        // The weapon holder is set before activation and spawning, because spawning needs a place
        // for the weapon.
        n.brain->weaponHolder = hand;
        n.brain->logDeathDrops = false;
        n.root->SetActive(true);
        // The profile has to be there before OnSpawned, which takes the loadout from it.
        n.brain->Initialize(Profile(std::move(loadout)), nullptr);
        n.brain->OnSpawned();
        return n;
    }

    struct Target {
        engine::Object* root = nullptr;
        HitRecorder* hits = nullptr;
    };
    // A character-sized target standing at `at` (capsule 1.8 m, centre 0.9 m up).
    Target MakeTarget(engine::Vec3 at, const char* name = "Target") {
        Target t;
        t.root = Create(name);
        t.root->GetTransform().SetPosition(at);
        auto* capsule = t.root->AddComponent<engine::CharacterController>();
        capsule->height = 1.8f;
        capsule->radius = 0.35f;
        capsule->center = {0.0f, 0.9f, 0.0f};
        // The recorder sits on the same object as the capsule, so a shot that meets the capsule is
        // noted here.
        t.hits = t.root->AddComponent<HitRecorder>();
        return t;
    }
    engine::Object* Wall(const char* name, engine::Vec3 center, engine::Vec3 size,
                         engine::Transform* parent = nullptr) {
        return SolidBox(GetScene(), name, center, size, parent);
    }

    template <typename T>
    int Count() {
        // Looks through the scene at the moment of the call, so objects awaiting removal may need
        // a step before they drop out of the count.
        return static_cast<int>(GetScene().FindObjectsOfType<T>().size());
    }
    // Counts what arrived since the test last cleared the list, not since the latest hit.
    int CountStimuli(game::StimulusType type) const {
        int n = 0;
        for (const auto& e : stimuli) n += e.Type == type ? 1 : 0;
        return n;
    }

    // Filled by the handler from SetUp in order of arrival, so the newest stimulus is at the back.
    std::vector<game::StimulusEvent> stimuli;

private:
    std::filesystem::path settingsFile_;
    engine::EventHandle stimulusHandle_ = 0;
};

}  // namespace testing_support
