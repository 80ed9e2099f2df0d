#include "content/Systems/WantedContent.h"

#include <memory>
#include <string>

#include "content/NPC/NpcTemplates.h"
#include "engine/Core/Log.h"
#include "game/NPC/Cops/CopProfile.h"
#include "game/NPC/NpcLoadoutProfile.h"
#include "game/Systems/Wanted/WantedSystem.h"

namespace content {

using game::CrimeType;
using game::WantedLevel;
using game::WeaponType;

namespace {

// Bare hands and one service gun (the officers' slower, less precise versions), held from the start.
game::NpcLoadoutProfilePtr PursuitLoadout(const char* name, WeaponType gun) {
    auto l = std::make_shared<game::NpcLoadoutProfile>();
    l->name = name;
    l->fistData = OfficerWeaponDefinition(WeaponType::Fist);
    l->weapons = {OfficerWeaponDefinition(gun)};
    l->defaultWeapon = l->weapons.front();
    return l;
}

game::EliminateTierSettings Tier(WantedLevel level, game::NpcLoadoutProfilePtr loadout, int maxActive,
                                 float accuracy, float cooldown) {
    game::EliminateTierSettings t;
    t.level = level;
    t.loadoutOverride = std::move(loadout);
    t.maxActive = maxActive;
    t.accuracyMultiplier = accuracy;  // spread multiplier: lower shoots straighter
    t.spawnCooldown = cooldown;
    return t;
}

}  // namespace

game::WantedProfilePtr MakeWantedProfile() {
    auto p = std::make_shared<game::WantedProfile>();
    p->rules = {
        {CrimeType::MeleeHit, WantedLevel::Arrest},
        {CrimeType::Gunshot, WantedLevel::Arrest},
        {CrimeType::GunshotHit, WantedLevel::Arrest},
        {CrimeType::VehicleHit, WantedLevel::Arrest},
        {CrimeType::MeleeHitCopVisible, WantedLevel::Arrest},
        {CrimeType::VehicleTheftCopVisible, WantedLevel::Arrest},
        {CrimeType::VehicleKill, WantedLevel::Eliminate},
        {CrimeType::NpcKill, WantedLevel::Eliminate},
    };

    // Officers on foot come in behind the player from the first eliminate star, better armed
    // and more of them with every further star.
    game::PursuitSpawnSettings& ps = p->pursuitSpawn;
    const NpcKind* cop = FindNpcKind("cop");
    ps.copProfile = cop ? std::dynamic_pointer_cast<const game::CopProfile>(cop->profile) : nullptr;
    ps.enabled = ps.copProfile != nullptr;
    if (!ps.enabled)
        engine::Log::Warning("WantedContent",
                             "The \"cop\" kind has no officer profile: no pursuit officers.");
    ps.minWantedLevel = WantedLevel::Eliminate;
    ps.defaultMaxActive = 2;
    ps.spawnCooldown = 8.0f;
    p->eliminateTiers = {
        Tier(WantedLevel::Eliminate, PursuitLoadout("PursuitPistol", WeaponType::Pistol), 2, 1.4f, 8.0f),
        Tier(WantedLevel::Eliminate2, PursuitLoadout("PursuitShotgun", WeaponType::Shotgun), 3, 1.2f, 6.0f),
        Tier(WantedLevel::Eliminate3, PursuitLoadout("PursuitTommyGun", WeaponType::TommyGun), 4, 1.0f, 5.0f),
    };

    // Officers already on the streets are radioed to the player's killings.
    game::RadioDispatchSettings& rd = p->radioDispatch;
    rd.enabled = true;
    rd.copsToDispatch = 3;
    rd.dispatchRadius = 45.0f;
    rd.dispatchCooldown = 5.0f;
    rd.dispatchDuration = 8.0f;
    return p;
}

game::WantedSystem* AddWantedSystem(engine::Scene& scene) {
    engine::Object* o = scene.CreateObject("WantedSystem");
    auto* w = o->AddComponent<game::WantedSystem>();
    w->profile = MakeWantedProfile();
    return w;
}

}  // namespace content
