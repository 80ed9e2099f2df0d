#pragma once
// The shot effects and sounds of the weapons, made in code: a muzzle flash, an impact puff of
// sparks and dust, a barrel smoke puff and the cartridge cases (pistol, shotgun and tommy gun
// cases), registered once as templates; and the synthesised shot, dry-fire, reload, impact and
// switch sounds, built once and shared.
#include "engine/Audio/AudioClip.h"

namespace engine {
class Template;
}

namespace content {

enum class ShellKind { Pistol, Shotgun, Rifle };

const engine::Template& MuzzleFlashTemplate();
const engine::Template& ImpactEffectTemplate();
const engine::Template& BarrelSmokeTemplate();
const engine::Template& ShellTemplate(ShellKind kind);

struct WeaponSounds {
    engine::AudioClipPtr pistolShot, shotgunShot, tommyShot;
    engine::AudioClipPtr dryFire, pistolReload, shotgunReload, tommyReload;
    engine::AudioClipPtr impact, swing, weaponSwitch;
    engine::AudioClipPtr punch, batHit;  // a blow landing
};
const WeaponSounds& GetWeaponSounds();

}  // namespace content
