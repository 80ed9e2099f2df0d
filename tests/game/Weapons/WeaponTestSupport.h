/*
 * Gives every weapon test clean static state and a record of what the weapons report. SetUp resets
 * the stimulus, crime and ranged weapon statics, points the settings store at a temporary file,
 * then subscribes handlers that append to the fixture's vectors. A test makes data with Gun or
 * Melee, places targets with Wall or Body, and calls MakeShooter followed by Bind, which routes
 * ammo changes into ammoCalls. Targets need a Settle before shots can be expected to find them.
 * TearDown resets the same statics while the vectors still exist, because the handlers capture the
 * fixture.
 */
#pragma once
// A headless scene for weapon tests: walls and bodies to shoot at, a damage recorder, a shooter
// (a root with a camera looking along +z and a gun under it) and input injected frame by frame.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/HitRecorder.h"
#include "support/QueuedInput.h"
#include "support/SceneFixture.h"
#include "support/SolidBox.h"
#include "engine/Core/Template.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Platform/SettingsStore.h"
#include "engine/Rendering/Camera.h"
#include "game/Core/IDamageable.h"
#include "game/Core/StimulusBus.h"
#include "game/Player/PlayerState.h"
#include "game/Weapons/RangedWeapon.h"
#include "game/Weapons/WeaponData.h"
#include "game/Weapons/WeaponVisual.h"

namespace testing_support {

class WeaponFixture : public WithInput<SceneFixture> {
protected:
    void SetUp() override {
        WithInput::SetUp();
        // These statics outlive a single test. Reset them before the subscriptions below, since a
        // later reset could drop the new handlers as well.
        game::RangedWeapon::ResetRuntimeState();
        game::StimulusBus::ResetDomainState();
        game::events::Crimes().Clear();
        // The process id and test name keep test processes running side by side from sharing a
        // settings file.
        settingsFile_ = std::filesystem::temp_directory_path() /
                        ("h_weapons_settings_" + std::to_string(::getpid()) + "_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        // Process ids get reused, so a file may be left from an earlier run. Removing it before
        // the store is built makes the store start without saved settings; a missing file is not
        // an error here.
        std::filesystem::remove(settingsFile_);
        engine::SettingsStore::SetInstanceForTests(std::make_unique<engine::SettingsStore>(settingsFile_));
        stimulusHandle_ = game::StimulusBus::Subscribe([this](const game::StimulusEvent& e) { stimuli.push_back(e); });
        crimeHandle_ = game::events::Crimes().Subscribe(
            [this](const game::CrimeEvent& r) { crimes.push_back(r); });
    }
    void TearDown() override {
        game::StimulusBus::ResetDomainState();
        game::events::Crimes().Clear();
        WithInput::TearDown();
        // Runs after the scene teardown, so anything guns leave in static state while being
        // destroyed is wiped too.
        game::RangedWeapon::ResetRuntimeState();
        // The store goes before its file, so it cannot write the file back after the removal.
        engine::SettingsStore::ResetInstanceForTests();
        std::filesystem::remove(settingsFile_);
    }

    // A gun that does nothing but shoot: no effects, no spread.
    static std::shared_ptr<game::WeaponData> Gun(game::WeaponType type = game::WeaponType::Pistol) {
        auto d = std::make_shared<game::WeaponData>();
        d->displayName = game::WeaponTypeName(type);
        d->weaponType = type;
        d->isRanged = true;
        d->fireRate = 10.0f;
        d->range = 50.0f;
        d->damage = 10.0f;
        d->magazineSize = 8;
        d->startingReserve = 24;
        d->maxReserve = 120;
        return d;
    }
    static std::shared_ptr<game::WeaponData> Melee(game::WeaponType type) {
        auto d = std::make_shared<game::WeaponData>();
        d->displayName = game::WeaponTypeName(type);
        d->weaponType = type;
        d->isRanged = false;
        return d;
    }

    // The default box is thin along z, the axis a shooter looks along, so its broad side faces the
    // shots.
    engine::Object* Wall(const char* name, engine::Vec3 center, engine::Vec3 size = {4, 4, 0.2f}) {
        return SolidBox(GetScene(), name, center, size);
    }
    engine::Rigidbody* Body(const char* name, engine::Vec3 center, float mass) {
        engine::Object* o = Wall(name, center, {1, 1, 1});
        auto* rb = o->AddComponent<engine::Rigidbody>();
        rb->SetMass(mass);
        // Without gravity the body stays at the height it was placed, so any movement comes from
        // the test's own forces.
        rb->SetUseGravity(false);
        return rb;
    }

    // A shooter at the origin: root (optionally the player), camera at eye height looking
    // along +z, and a gun (RangedWeapon + WeaponVisual with muzzle and eject points) under it.
    struct Shooter {
        engine::Object* root = nullptr;
        engine::Camera* camera = nullptr;
        game::RangedWeapon* gun = nullptr;
        engine::Object* muzzle = nullptr;
        engine::Object* eject = nullptr;
    };
    Shooter MakeShooter(bool isPlayer = true, const char* name = "Shooter") {
        Shooter s;
        s.root = Create(name);
        if (isPlayer) s.root->AddComponent<game::PlayerState>();
        engine::Object* eye = Create("Eye", &s.root->GetTransform());
        eye->GetTransform().SetLocalPosition({0, 1.6f, 0});
        s.camera = eye->AddComponent<engine::Camera>();
        engine::Object* gunObject = Create("Gun", &eye->GetTransform());
        gunObject->GetTransform().SetLocalPosition({0.2f, -0.2f, 0.4f});
        s.muzzle = Create("MuzzlePoint", &gunObject->GetTransform());
        // With the root at the origin, the gun sits at (0.2, 1.4, 0.4) and the muzzle at (0.2,
        // 1.45, 0.6).
        s.muzzle->GetTransform().SetLocalPosition({0, 0.05f, 0.2f});
        s.eject = Create("ShellEjectPoint", &gunObject->GetTransform());
        // Forward for the eject point is +x, tilted up by about 17 degrees (0.3 up for 1 across).
        s.eject->GetTransform().SetLocalRotation(engine::LookRotation({1, 0.3f, 0}));
        gunObject->AddComponent<game::WeaponVisual>();
        s.gun = gunObject->AddComponent<game::RangedWeapon>();
        return s;
    }
    // Binds the shooter's gun to the data (a fresh state unless one is given).
    game::WeaponRuntimeStatePtr Bind(Shooter& s, const game::WeaponDataPtr& data,
                                     game::WeaponRuntimeStatePtr state = nullptr) {
        // The data must not be null here, as Fresh dereferences it. Pass a state to keep its ammo
        // across guns, or use the returned one to inspect it.
        if (!state) state = std::make_shared<game::WeaponRuntimeState>(game::WeaponAmmo::Fresh(*data));
        s.gun->Bind(data, s.camera, state, &s.root->GetTransform(), [this](int mag, int reserve) {
            ammoCalls.push_back({mag, reserve});
        });
        return state;
    }
    // Physics sees the colliders made since the last step.
    void Settle() { Step(1); }

    // Counts everything since SetUp, so compare two counts or clear the vector to isolate one
    // action.
    int CountStimuli(game::StimulusType type) const {
        int n = 0;
        for (const auto& e : stimuli) n += e.Type == type ? 1 : 0;
        return n;
    }
    int CountCrimes(game::CrimeType crime) const {
        int n = 0;
        for (const auto& c : crimes) n += c.type == crime ? 1 : 0;
        return n;
    }

    std::vector<game::StimulusEvent> stimuli;
    std::vector<game::CrimeEvent> crimes;
    std::vector<std::pair<int, int>> ammoCalls;

private:
    std::filesystem::path settingsFile_;
    engine::EventHandle stimulusHandle_ = 0;
    engine::EventHandle crimeHandle_ = 0;
};

}  // namespace testing_support
