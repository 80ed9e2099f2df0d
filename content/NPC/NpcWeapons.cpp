#include "content/NPC/NpcWeapons.h"

#include <array>
#include <memory>
#include <string>

#include "content/Weapons/WeaponDefinitions.h"
#include "content/Weapons/WeaponModelBuilder.h"
#include "content/World/GameLayers.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "game/NPC/NpcDroppedWeapon.h"
#include "game/Weapons/MeleeWeapon.h"
#include "game/Weapons/WeaponVisual.h"

namespace content {

namespace {

using game::WeaponType;

// A weapon that deals 10 damage in its base definition deals 6 here.
constexpr float NpcDamageFactor = 0.6f;

WeaponModel ModelOf(WeaponType type) {
    switch (type) {
        case WeaponType::Fist:
            return WeaponModel::Fists;
        case WeaponType::Bat:
            return WeaponModel::Bat;
        case WeaponType::Pistol:
            return WeaponModel::Pistol;
        case WeaponType::Shotgun:
            return WeaponModel::Shotgun;
        case WeaponType::TommyGun:
            return WeaponModel::TommyGun;
    }
    // Reached only by a value outside the enum, for example from a cast integer.
    return WeaponModel::Fists;
}

// The world model in an NPC's hand with the melee weapon on it. An NPC aims his blow at the
// target's chest, so a narrower sweep than the player's keeps walls beside it out of reach;
// a punch alarms the street around it.
const engine::Template& MeleeHandTemplate(WeaponType type) {
    const WeaponModel model = ModelOf(type);
    return engine::TemplateRegistry::Register(
        std::string("Npc.Weapon.") + WeaponModelName(model), [model](engine::Scene& scene) {
            engine::Object* o = BuildWeaponModel(scene, model, WeaponModelKind::World);
            o->AddComponent<game::WeaponVisual>();
            auto* melee = o->AddComponent<game::MeleeWeapon>();
            melee->hitRadius = 0.35f;
            melee->directHitStimulusRadius = 8.0f;
            return o;
        });
}

}  // namespace

// The pickup component sits on an unrotated root and the model hangs below it, so laying the model
// on its side does not tilt the pickup itself.
const engine::Template& NpcWeaponDropTemplate(WeaponType type) {
    const WeaponModel model = ModelOf(type);
    return engine::TemplateRegistry::Register(
        std::string("Npc.Drop.") + WeaponModelName(model), [model](engine::Scene& scene) {
            engine::Object* root = scene.CreateObject(std::string("WeaponDrop.") + WeaponModelName(model));
            root->SetLayer(GameLayers::Pickup);
            engine::Object* m = BuildWeaponModel(scene, model, WeaponModelKind::World, &root->GetTransform());
            // Lying on its side a hand's width above the ground, centred on the pickup.
            m->GetTransform().SetLocalPose({0.0f, 0.06f, -0.1f}, engine::Euler(0.0f, 0.0f, 90.0f));
            // The model has its own objects, and setting the layer on the root alone would not
            // change theirs.
            m->SetLayerRecursively(GameLayers::Pickup);
            root->AddComponent<game::NpcDroppedWeapon>();
            return root;
        });
}

const game::WeaponDataPtr& NpcWeaponDefinition(WeaponType type) {
    static const std::array<game::WeaponDataPtr, game::WeaponTypeCount> all = [] {
        std::array<game::WeaponDataPtr, game::WeaponTypeCount> out;
        for (int i = 0; i < game::WeaponTypeCount; ++i) {
            const auto t = static_cast<WeaponType>(i);
            // A copy, so the changes below leave the base definition as it is. The pointer is
            // dereferenced unchecked: each weapon type needs a definition.
            auto d = std::make_shared<game::WeaponData>(*WeaponDefinition(t));
            // An NPC's hits hurt less than the player's, so a gunfight gives him time to act.
            d->damage = d->Damage() * NpcDamageFactor;
            // Bare hands cannot be dropped, so they get no drop template here.
            if (t != WeaponType::Fist) d->dropWeaponPrefab = &NpcWeaponDropTemplate(t);
            // Ranged weapons keep whatever hand prefab their base definition has.
            if (!d->isRanged) d->npcWeaponPrefab = &MeleeHandTemplate(t);
            out[static_cast<size_t>(i)] = d;
        }
        return out;
    }();
    const int i = static_cast<int>(type);
    // An out-of-range type falls back to the first entry, so the index stays inside the array.
    return all[i >= 0 && i < game::WeaponTypeCount ? static_cast<size_t>(i) : 0];
}

}  // namespace content
