#include "content/Systems/WantedContent.h"

#include <memory>
#include <string>

#include "content/NPC/NpcTemplates.h"
#include "engine/Audio/Synth.h"
#include "engine/Core/Log.h"
#include "game/NPC/Cops/CopProfile.h"
#include "game/NPC/NpcLoadoutProfile.h"
#include "game/Systems/Pursuit/WantedPursuit.h"
#include "game/Systems/Wanted/WantedSystem.h"

namespace content {

using game::CrimeType;
using game::WantedLevel;
using game::WeaponType;

namespace {

// Bare hands and one service gun (the officers' slower, less precise versions), held from the start.
game::NpcLoadoutProfilePtr PursuitLoadout(const char* name, WeaponType gun) {
    // Each call makes a new loadout, so a change to one tier's weapons leaves the others alone.
    // The default weapon is the same definition as the single entry in the list, not a second
    // copy.
    auto l = std::make_shared<game::NpcLoadoutProfile>();
    l->name = name;
    l->fistData = OfficerWeaponDefinition(WeaponType::Fist);
    l->weapons = {OfficerWeaponDefinition(gun)};
    l->defaultWeapon = l->weapons.front();
    return l;
}

// The settings of one star. Cooldown is the wait between spawns, so a higher tier takes a larger
// maxActive and a smaller cooldown.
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

// Two rising square-wave blips over a soft siren sweep: the sting when the player's stars rise.
engine::AudioClipPtr LevelUpSting() {
    using engine::Synth;
    using engine::Wave;
    Synth::Adsr blip{0.005f, 0.05f, 0.6f, 0.06f};
    Wave low = Synth::Tone(Synth::Shape::Square, 660.0f, 0.14f, 0.5f);
    Wave high = Synth::Tone(Synth::Shape::Square, 880.0f, 0.2f, 0.5f);
    Synth::Envelope(low, blip);
    Synth::Envelope(high, blip);
    // The notes last 0.14 + 0.04 + 0.2 = 0.38 seconds, the short silence keeping the two blips
    // apart.
    Wave notes = Synth::Concat({low, Synth::Silence(0.04f), high});
    Synth::LowPass(notes, 3500.0f);
    // Takes its length from the finished notes, so the sweep still ends with them if the blips are
    // retimed.
    Wave siren = Synth::Sweep(Synth::Shape::Sine, 500.0f, 900.0f, notes.Duration(), 0.35f);
    Synth::Fade(siren, 0.05f, 0.12f);
    Wave sting = Synth::Mix(notes, siren);
    // Done after the mix, because adding two waves changes the peak level.
    Synth::Normalize(sting, 0.8f);
    return Synth::ToClip(sting, "WantedLevelUp");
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

    // Synthesised once, on the first call, and then shared by every profile made later.
    static const engine::AudioClipPtr sting = LevelUpSting();
    p->wantedLevelUpSfx = sting;
    p->wantedLevelUpVolume = 0.8f;

    // Officers on foot come in behind the player from the first eliminate star, better armed
    // and more of them with every further star.
    game::PursuitSpawnSettings& ps = p->pursuitSpawn;
    const NpcKind* cop = FindNpcKind("cop");
    // Null in two cases: there is no such kind, or its profile is of another type and the cast
    // fails. Both switch the pursuit off with a warning, and the rest of the profile is still
    // filled in.
    ps.copProfile = cop ? std::dynamic_pointer_cast<const game::CopProfile>(cop->profile) : nullptr;
    ps.enabled = ps.copProfile != nullptr;
    if (!ps.enabled)
        engine::Log::Warning("WantedContent",
                             "The \"cop\" kind has no officer profile: no pursuit officers.");
    ps.minWantedLevel = WantedLevel::Eliminate;
    // The same limit and cooldown as the first tier below.
    ps.defaultMaxActive = 2;
    ps.spawnCooldown = 8.0f;
    // Each star changes four things at once: the gun, the number of officers (2, 3, 4), the spread
    // (1.4, 1.2, 1.0) and the cooldown (8, 6, 5).
    p->eliminateTiers = {
        Tier(WantedLevel::Eliminate, PursuitLoadout("PursuitPistol", WeaponType::Pistol), 2, 1.4f, 8.0f),
        Tier(WantedLevel::Eliminate2, PursuitLoadout("PursuitShotgun", WeaponType::Shotgun), 3, 1.2f, 6.0f),
        Tier(WantedLevel::Eliminate3, PursuitLoadout("PursuitTommyGun", WeaponType::TommyGun), 4, 1.0f, 5.0f),
    };

    // Officers already on the streets are radioed to the player's killings.
    game::RadioDispatchSettings& rd = p->radioDispatch;
    // Does not depend on the pursuit setting above, so dispatch stays on even when the officer
    // profile is missing.
    rd.enabled = true;
    rd.copsToDispatch = 3;
    rd.dispatchRadius = 45.0f;
    rd.dispatchCooldown = 5.0f;
    rd.dispatchDuration = 8.0f;
    return p;
}

game::WantedSystem* AddWantedSystem(engine::Scene& scene, const game::MissionProfileHandOff& missions) {
    engine::Object* o = scene.CreateObject("WantedSystem");
    // Woken with its profile in place: at creation it hands the mission profiles on.
    o->SetActive(false);
    auto* w = o->AddComponent<game::WantedSystem>();
    auto profile = std::make_shared<game::WantedProfile>(*MakeWantedProfile());
    profile->combatRewardProfile = missions.combatRewardProfile;
    profile->gangsterSpawnProgressionProfile = missions.gangsterSpawnProgressionProfile;
    w->profile = std::move(profile);
    o->AddComponent<game::WantedPursuit>();
    o->SetActive(true);
    return w;
}

}  // namespace content
