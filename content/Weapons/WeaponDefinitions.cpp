/*
 * Builds the shared data records that describe the weapons. The first call for a definition runs
 * Build, which gets each record from Common and then overwrites the numbers that set that weapon
 * apart. Common also registers two model templates per weapon, one for the player's view and one
 * for the world, and stores their addresses in the record. WeaponDefinition looks records up by
 * the enum's numeric value, so the list Build returns must stay in WeaponType order.
 */
#include "content/Weapons/WeaponDefinitions.h"

#include <memory>
#include <string>

#include "content/Weapons/WeaponEffects.h"
#include "content/Weapons/WeaponModelBuilder.h"
#include "content/World/GameLayers.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Physics/LayerMask.h"
#include "content/UI/HudSprites.h"
#include "game/Weapons/MeleeWeapon.h"
#include "game/Weapons/RangedWeapon.h"
#include "game/Weapons/WeaponVisual.h"

namespace content {

using game::WeaponData;
using game::WeaponType;

namespace {

// The switch has no default, so a compiler can warn when a new weapon type is left out. The return
// after it covers values outside the enum, which get the fists model.
WeaponModel ModelOf(WeaponType type) {
    switch (type) {
        case WeaponType::Fist: return WeaponModel::Fists;
        case WeaponType::Bat: return WeaponModel::Bat;
        case WeaponType::Pistol: return WeaponModel::Pistol;
        case WeaponType::Shotgun: return WeaponModel::Shotgun;
        case WeaponType::TommyGun: return WeaponModel::TommyGun;
    }
    return WeaponModel::Fists;
}

// The model with its marker component and, for guns, the ranged weapon component.
const engine::Template& ModelTemplate(WeaponType type, WeaponModelKind kind, bool ranged) {
    const WeaponModel model = ModelOf(type);
    // The kind is part of the name, so a weapon's view and world models are registered as two
    // separate templates: "Weapon.", the model's name, then ".View" or ".World".
    const std::string name =
        std::string("Weapon.") + WeaponModelName(model) + (kind == WeaponModelKind::View ? ".View" : ".World");
    // The factory captures copies of its inputs, so it does not depend on this call's locals still
    // existing when a scene runs it.
    return engine::TemplateRegistry::Register(name, [model, kind, ranged](engine::Scene& scene) {
        engine::Object* o = BuildWeaponModel(scene, model, kind);
        o->AddComponent<game::WeaponVisual>();
        if (ranged) {
            // A shot that strikes someone sends the people around him running.
            o->AddComponent<game::RangedWeapon>()->directHitStimulusRadius = 10.0f;
        } else {
            auto* melee = o->AddComponent<game::MeleeWeapon>();
            // A punch or a swing that lands on someone alarms the street around him.
            melee->directHitStimulusRadius = 8.0f;
        }
        return o;
    });
}

// What shots and blows can hit: everything solid except cases, debris and the ignore layer.
int HitMask() {
    using L = GameLayers;
    // The four layers become bits that are cleared from the full mask. BuildShell puts its cases
    // on the Shell layer, so ejected brass does not stop a shot; UI is excluded too.
    return engine::LayerMask::AllLayers & ~L::Mask({L::IgnoreRaycast, L::Shell, L::Debris, L::UI});
}

// Fills in what a weapon's group shares. Callers set their own values afterwards, so anything
// assigned here is a default that Build may replace, and fields set in neither place keep
// WeaponData's defaults.
std::shared_ptr<WeaponData> Common(WeaponType type, const char* displayName, bool ranged) {
    auto d = std::make_shared<WeaponData>();
    d->id = game::WeaponTypeName(type);
    d->displayName = displayName;
    d->weaponType = type;
    d->isRanged = ranged;
    d->hitMask = HitMask();
    // The record keeps plain pointers and does not own the templates, so the registered templates
    // have to outlive it.
    d->playerWeaponPrefab = &ModelTemplate(type, WeaponModelKind::View, ranged);
    d->weaponPrefab = &ModelTemplate(type, WeaponModelKind::World, ranged);
    // NPCs hold the same world model, so it is not registered a second time.
    d->npcWeaponPrefab = d->weaponPrefab;
    if (ranged) {
        d->muzzleFlashPrefab = &MuzzleFlashTemplate();
        d->impactPrefab = &ImpactEffectTemplate();
        d->smokePrefabs = {&BarrelSmokeTemplate()};
        d->useTracer = true;
        d->tracerColor = {1.0f, 0.92f, 0.7f, 0.5f};
        d->tracerWidth = 0.03f;
        d->tracerDuration = 0.05f;
        d->emptySfx = GetWeaponSounds().dryFire;
        d->impactSfx = GetWeaponSounds().impact;
    } else {
        // Melee weapons carry no ammunition, so the defaults of WeaponData are zeroed rather than
        // left in place.
        d->magazineSize = 0;
        d->startingReserve = 0;
        d->maxReserve = 0;
        d->fireSfx = GetWeaponSounds().swing;
        // Any melee type other than the bat gets the punch sound, so a new one needs its own case
        // here.
        d->impactSfx = type == WeaponType::Bat ? GetWeaponSounds().batHit : GetWeaponSounds().punch;
        d->recoilCamUp = 0.0f;
        d->recoilCamSide = 0.0f;
    }
    return d;
}

std::vector<game::WeaponDataPtr> Build() {
    const WeaponSounds& sfx = GetWeaponSounds();

    const HudSprites& icons = GetHudSprites();

    auto fists = Common(WeaponType::Fist, "Fists", false);
    fists->hudIcon = icons.fists;
    fists->upperBodyPose = game::UpperBodyPose::Fists;
    fists->upperBodyAttack = game::UpperBodyAttackType::Fists;
    fists->damage = 8.0f;
    fists->fireRate = 2.5f;
    fists->range = 1.6f;
    fists->hitForce = 4.0f;

    auto bat = Common(WeaponType::Bat, "Bat", false);
    bat->hudIcon = icons.bat;
    bat->upperBodyPose = game::UpperBodyPose::Bat;
    bat->upperBodyAttack = game::UpperBodyAttackType::Bat;
    bat->damage = 24.0f;
    bat->fireRate = 1.4f;
    bat->range = 2.1f;
    bat->hitForce = 10.0f;

    auto pistol = Common(WeaponType::Pistol, "Pistol", true);
    pistol->hudIcon = icons.pistol;
    pistol->upperBodyPose = game::UpperBodyPose::Pistol;
    pistol->fireMode = game::FireMode::Semi;
    pistol->damage = 25.0f;
    pistol->fireRate = 5.0f;
    pistol->range = 90.0f;
    pistol->spread = 1.2f;
    pistol->hitForce = 12.0f;
    pistol->adsSpreadMultiplier = 0.5f;
    pistol->magazineSize = 8;
    // Taken from the model's "Reload" motion, so the reload lasts as long as the animation does.
    pistol->reloadTime = WeaponReloadSeconds(WeaponModel::Pistol);
    // Three magazines of 8 to start with and room for twelve (96). The shotgun has three of 6 and
    // up to eight; the tommy gun two of 50 and up to five.
    pistol->startingReserve = 24;
    pistol->maxReserve = 96;
    pistol->shellPrefab = &ShellTemplate(ShellKind::Pistol);
    pistol->fireSfx = sfx.pistolShot;
    pistol->reloadSfx = sfx.pistolReload;
    pistol->recoilCamUp = 1.4f;
    pistol->recoilCamSide = 0.45f;
    pistol->recoilReturn = 16.0f;
    pistol->recoilSnappiness = 24.0f;

    auto shotgun = Common(WeaponType::Shotgun, "Shotgun", true);
    shotgun->hudIcon = icons.shotgun;
    // The shotgun shares the tommy gun's upper body pose.
    shotgun->upperBodyPose = game::UpperBodyPose::Tommy;
    shotgun->fireMode = game::FireMode::Semi;
    shotgun->damage = 11.0f;
    shotgun->pellets = 8;
    shotgun->fireRate = 1.1f;
    shotgun->range = 45.0f;
    shotgun->spread = 4.5f;
    shotgun->hitForce = 5.0f;
    shotgun->adsSpreadMultiplier = 0.8f;
    shotgun->magazineSize = 6;
    shotgun->reloadTime = WeaponReloadSeconds(WeaponModel::Shotgun);
    shotgun->startingReserve = 18;
    shotgun->maxReserve = 48;
    shotgun->shellPrefab = &ShellTemplate(ShellKind::Shotgun);
    shotgun->fireSfx = sfx.shotgunShot;
    shotgun->reloadSfx = sfx.shotgunReload;
    shotgun->recoilCamUp = 3.2f;
    shotgun->recoilCamSide = 1.0f;
    shotgun->recoilReturn = 10.0f;
    shotgun->recoilSnappiness = 20.0f;
    shotgun->tracerPerPellet = true;
    // Replaces the tracer colour from Common with a fainter one, alpha 0.35 instead of 0.5,
    // because one shot draws a tracer for each of its eight pellets.
    shotgun->tracerColor = {1.0f, 0.9f, 0.7f, 0.35f};

    auto tommy = Common(WeaponType::TommyGun, "Tommy Gun", true);
    tommy->hudIcon = icons.tommyGun;
    tommy->upperBodyPose = game::UpperBodyPose::Tommy;
    tommy->fireMode = game::FireMode::Auto;
    tommy->damage = 14.0f;
    tommy->fireRate = 11.0f;
    tommy->range = 75.0f;
    tommy->spread = 2.4f;
    tommy->hitForce = 7.0f;
    tommy->adsSpreadMultiplier = 0.6f;
    tommy->magazineSize = 50;
    tommy->reloadTime = WeaponReloadSeconds(WeaponModel::TommyGun);
    tommy->startingReserve = 100;
    tommy->maxReserve = 250;
    // The tommy gun ejects the Rifle kind of case.
    tommy->shellPrefab = &ShellTemplate(ShellKind::Rifle);
    tommy->fireSfx = sfx.tommyShot;
    tommy->reloadSfx = sfx.tommyReload;
    tommy->recoilCamUp = 0.55f;
    tommy->recoilCamSide = 0.4f;
    tommy->recoilReturn = 14.0f;
    tommy->recoilSnappiness = 26.0f;
    tommy->smokeMinInterval = 0.12f;

    // WeaponDefinition uses the enum value as an index into this list, so a new weapon must be
    // inserted at the position its WeaponType value gives.
    return {fists, bat, pistol, shotgun, tommy};
}

}  // namespace

// The local static is filled on the first call, and C++ guarantees a single initialisation even if
// threads race. The returned reference stays valid until the program shuts down.
const std::vector<game::WeaponDataPtr>& AllWeaponDefinitions() {
    static const std::vector<game::WeaponDataPtr> all = Build();
    return all;
}

// A value outside the list falls back to element 0, the fists: with five entries, both -1 and 5
// give fists. The sign is tested before the cast to size_t, which would turn -1 into a huge index.
const game::WeaponDataPtr& WeaponDefinition(WeaponType type) {
    const auto& all = AllWeaponDefinitions();
    const int i = static_cast<int>(type);
    return all[i >= 0 && i < static_cast<int>(all.size()) ? static_cast<size_t>(i) : 0];
}

}  // namespace content
