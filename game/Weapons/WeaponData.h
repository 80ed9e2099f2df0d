#pragma once
// One weapon's definition: a tuning asset built once by the content and never changed while the
// game runs. Everything that carries or fires a weapon holds it as a shared, const WeaponData
// plus a mutable WeaponRuntimeState (the rounds). Templates are the engine's named factories
// (process-wide identity), clips and sprites are shared.
//
// Units: damage in hit points per pellet or blow, fireRate in shots per second, range in metres,
// spread in degrees per axis, hitForce in newton-seconds, times in seconds, recoil in degrees.
// Fields keep what the content wrote; the readers below clamp them and turn non-finite numbers
// into the defaults, so a bad asset never produces a non-finite shot or an overflowing count.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Core/Math.h"
#include "game/Weapons/FireMode.h"
#include "game/Weapons/WeaponType.h"

namespace engine {
class Material;
class Sprite;
class Template;
}  // namespace engine

namespace game {

struct WeaponData {
    // Hard bounds of the counts, whatever an asset or a save says.
    static constexpr int MaxMagazineSize = 1000;
    static constexpr int ReserveLimit = 9999;
    static constexpr int MaxPellets = 64;

    // The definition's name: what saves keep to find the weapon again ("Fist", "Bat", "Pistol",
    // "Shotgun", "TommyGun" for ours; stable, since saves hold them). Never shown.
    std::string id;
    // Shown (and translated) on the HUD, shops and pickups.
    std::string displayName = "Weapon";
    WeaponType weaponType = WeaponType::Fist;
    const engine::Template* weaponPrefab = nullptr;
    const engine::Template* playerWeaponPrefab = nullptr;
    const engine::Template* npcWeaponPrefab = nullptr;
    const engine::Template* dropWeaponPrefab = nullptr;
    float dropLifetimeSeconds = 60.0f;
    std::shared_ptr<engine::Sprite> hudIcon;
    UpperBodyPose upperBodyPose = UpperBodyPose::Unarmed;
    UpperBodyAttackType upperBodyAttack = UpperBodyAttackType::None;
    bool isRanged = true;
    FireMode fireMode = FireMode::Semi;
    float damage = 10.0f;
    float fireRate = 8.0f;
    float range = 100.0f;
    float spread = 0.0f;
    int pellets = 1;
    float hitForce = 5.0f;
    float adsSpreadMultiplier = 0.7f;
    float crouchSpreadMultiplier = 0.85f;
    int magazineSize = 8;
    float reloadTime = 1.3f;
    int startingReserve = 24;  // 0 or less: three magazines
    int maxReserve = 120;      // 0 or less: see ReserveCap
    int hitMask = ~0;
    const engine::Template* muzzleFlashPrefab = nullptr;
    const engine::Template* impactPrefab = nullptr;
    std::vector<const engine::Template*> smokePrefabs;
    float smokeLifetime = 2.0f;
    float smokeStartDelay = 0.15f;
    float smokeStopDelay = 0.2f;
    float smokeMaxInterval = 0.5f;
    float smokeMinInterval = 0.15f;
    float smokeRampTime = 1.5f;
    float smokeSpawnDistance = 10.0f;
    const engine::Template* shellPrefab = nullptr;
    std::shared_ptr<engine::Material> shellMaterial;
    engine::Vec3 shellScaleMultiplier{1.0f, 1.0f, 1.0f};
    float shellLifeTime = 15.0f;
    float shellMass = 0.05f;
    float shellLinearDrag = 3.0f;
    float shellAngularDrag = 2.0f;
    engine::Vec2 shellEjectSideImpulse{0.08f, 0.18f};  // (minimum, maximum)
    engine::Vec2 shellEjectUpImpulse{0.1f, 0.15f};
    engine::Vec2 shellEjectTorque{0.5f, 1.1f};
    bool shellUsePooling = true;
    int shellMaxActive = 20;
    float shellSpawnDistance = 2.0f;
    float shellCullDistance = 3.0f;
    float shellCullCheckInterval = 0.5f;
    engine::AudioClipPtr fireSfx;
    engine::AudioClipPtr reloadSfx;
    engine::AudioClipPtr emptySfx;
    engine::AudioClipPtr impactSfx;
    float impactSfxVolume = 0.85f;
    float recoilCamUp = 0.6f;
    float recoilCamSide = 0.25f;
    float recoilReturn = 18.0f;
    float recoilSnappiness = 22.0f;
    float adsRecoilMultiplier = 0.6f;
    bool useTracer = false;
    bool tracerPerPellet = false;
    engine::Color tracerColor{1.0f, 1.0f, 1.0f, 0.25f};
    float tracerWidth = 0.025f;
    float tracerDuration = 0.06f;

    // The player's view template or the NPC one; the shared one when that is not set.
    const engine::Template* GetViewPrefab(bool isPlayer) const;

    // --- clamped readers ---
    // magazineSize within 1..MaxMagazineSize.
    int MagazineSize() const;
    // Spare rounds a newly obtained weapon starts with: startingReserve, or three magazines
    // when that is 0 or less; at most ReserveLimit.
    int StartingReserve() const;
    // The one cap on spare rounds. maxReserve when it is set (> 0); otherwise the larger of the
    // starting reserve, three magazines and `atLeast` (an ammunition pickup may bring more than
    // that). Never above ReserveLimit.
    int ReserveCap(std::int64_t atLeast = 0) const;
    int PelletCount() const;         // pellets, 1..MaxPellets
    float FireInterval() const;      // 1 / max(fireRate, 0.01) seconds
    float Range() const;             // 0..100000 m
    float Spread() const;            // 0..90 degrees
    float Damage() const;            // >= 0
    float HitForce() const;          // >= 0
    float ReloadTime() const;        // 0..60 s

    // The value when finite, else the fallback (content numbers are read through this).
    static float FiniteOr(float v, float fallback) { return engine::IsFinite(v) ? v : fallback; }
};

using WeaponDataPtr = std::shared_ptr<const WeaponData>;

}  // namespace game
