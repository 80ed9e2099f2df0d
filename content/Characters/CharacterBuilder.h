#pragma once
// Humanoid characters of simple shapes. A character is a root object (standing on its origin,
// facing +z) with a child "Model" that carries the Animator (playing HumanoidAnimatorController)
// and the HumanoidRig; the bones are the Model's children ("mixamorig:Hips" first) and every
// shape hangs off the bone it moves with. Looks come from the role and a seed, always the same
// for the same pair: civilians vary in build, skin, hair and clothes; police wear dark blue with
// a cap and badges; gang members wear the gang colour with a bandana over the face.
//
// Ragdoll parts (when asked for): eleven bones carry a rigid body and a collider, joined to
// their parent part; while animated the bodies are kinematic and the colliders off.
// The right hand holds a "WeaponHolder" point whose +z runs along the fingers (where a held
// weapon points) and whose +y is the back of the hand.
#include <cstdint>
#include <string>

#include "content/World/GameLayers.h"
#include "engine/Animation/HumanoidRig.h"
#include "engine/Core/Math.h"

namespace engine {
class Object;
class Scene;
class Transform;
}  // namespace engine

namespace content {

enum class CharacterRole { Civilian, Police, Gang };

// The colour every gang member wears.
inline constexpr engine::Color GangColor{0.46f, 0.12f, 0.58f, 1.0f};
inline constexpr engine::Color PoliceBlue{0.09f, 0.13f, 0.32f, 1.0f};

struct CharacterLook {
    enum class Hair { Bald, Buzz, Short, Long };

    engine::HumanoidProportions body;
    float bulk = 1.0f;  // girth of torso and limbs, 0.8 .. 1.35
    engine::Color skin{0.89f, 0.68f, 0.55f, 1.0f};
    engine::Color hairColor{0.22f, 0.14f, 0.08f, 1.0f};
    engine::Color shirt{0.8f, 0.2f, 0.2f, 1.0f};
    engine::Color pants{0.2f, 0.27f, 0.45f, 1.0f};
    engine::Color shoes{0.1f, 0.1f, 0.1f, 1.0f};
    engine::Color accent{0.85f, 0.7f, 0.2f, 1.0f};  // badges, bandana, beanie
    Hair hair = Hair::Short;
    bool shortSleeves = false;
    bool cap = false;      // police cap
    bool badge = false;    // police badges
    bool bandana = false;  // over the lower face
    bool beanie = false;
};

// The look of a character of `role` for `seed` (the same pair always gives the same look).
CharacterLook MakeCharacterLook(CharacterRole role, std::uint32_t seed);

struct CharacterBuildOptions {
    bool ragdoll = true;  // rigid bodies, colliders and joints on the bones
    int layer = GameLayers::Character;
    float variation = 0.0f;  // handed to the animator (small differences in idle and gait)
};

// A character of the role and seed under `parent` (or at the scene root).
engine::Object* BuildCharacter(engine::Scene& scene, CharacterRole role, std::uint32_t seed,
                               engine::Transform* parent = nullptr);
engine::Object* BuildCharacter(engine::Scene& scene, const CharacterLook& look,
                               const CharacterBuildOptions& options, std::string name,
                               engine::Transform* parent = nullptr);

const char* CharacterRoleName(CharacterRole role);

// The "WeaponHolder" in the character's right hand, or null.
engine::Transform* FindWeaponHolder(engine::Object& character);

}  // namespace content
