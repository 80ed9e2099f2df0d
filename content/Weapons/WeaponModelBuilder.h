#pragma once
// Weapon models of simple shapes for fists, bat, pistol, shotgun and tommy gun, in two kinds:
// the first-person view model (with the hands that hold it) and the world model (what an NPC
// holds or what lies on the ground). A model's origin is the grip, +z points along the barrel
// (or the bat), +y is up. Its children: "Body" (every shape; the part the animator kicks and
// swings), "MuzzlePoint" (the barrel's end, +z out of the barrel) and "ShellEjectPoint" (the
// ejection port, +z the way cases fly). The Animator on the root has the triggers "Fire" and
// "Reload"; its states are "Idle", "Fire" and "Reload".
#include <memory>

namespace engine {
class AnimatorController;
class Object;
class Scene;
class Transform;
}  // namespace engine

namespace content {

enum class WeaponModel { Fists, Bat, Pistol, Shotgun, TommyGun };
enum class WeaponModelKind { View, World };

engine::Object* BuildWeaponModel(engine::Scene& scene, WeaponModel weapon, WeaponModelKind kind,
                                 engine::Transform* parent = nullptr);

// The shared animator graph of a weapon (the same for its view and world models).
const std::shared_ptr<const engine::AnimatorController>& WeaponAnimatorController(WeaponModel weapon);

const char* WeaponModelName(WeaponModel weapon);

// Seconds of the "Fire" and "Reload" motions.
float WeaponFireSeconds(WeaponModel weapon);
float WeaponReloadSeconds(WeaponModel weapon);

}  // namespace content
