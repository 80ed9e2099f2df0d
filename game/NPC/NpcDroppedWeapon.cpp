/*
 * Turns a weapon lying in the world into a pickup that a nearby player collects by walking up to
 * it. ConfigureDrop must supply the weapon first, since until then the object only spins. Update
 * then finds the player, tests the distance and hands over to TryGiveTo, which a refusal leaves
 * free to try again next frame.
 */
#include "game/NPC/NpcDroppedWeapon.h"

#include <algorithm>

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Time.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Player/PlayerWeaponInventory.h"

namespace game {

void NpcDroppedWeapon::ConfigureDrop(WeaponDataPtr weapon, int magazine, int reserve, float lifetimeSeconds) {
    weapon_ = std::move(weapon);
    magazine_ = std::max(magazine, 0);
    reserve_ = std::max(reserve, 0);
    lifetime_ = WeaponData::FiniteOr(lifetimeSeconds, 60.0f);
    // A lifetime of zero or less schedules no removal, so the drop stays until taken.
    if (lifetime_ > 0.0f) engine::Destroy(&GetObject(), lifetime_);
}

bool NpcDroppedWeapon::TryGiveTo(PlayerState& player) {
    if (taken_ || !weapon_ || !player.CanUseWeapons()) return false;
    PlayerWeaponController* controller = player.GetComponent<PlayerWeaponController>();
    PlayerWeaponInventory* inventory = controller ? controller->inventory.Get() : nullptr;
    if (!inventory) return false;

    const WeaponType type = weapon_->weaponType;
    // For a weapon type already carried, both counts merge: 7 in the magazine and 21 in reserve
    // add 28 rounds.
    if (inventory->FindByType(type)) {
        // Rounds only; a melee weapon he has already brings nothing.
        if (!inventory->AddAmmo(type, magazine_ + reserve_)) return false;
        controller->RefreshHUD();
    } else {
        WeaponDataPtr own = weapon_;
        for (const WeaponDataPtr& w : controller->catalog) {
            if (w && w->weaponType == type) {
                own = w;
                break;
            }
        }
        inventory->AddWithoutEquip(own);
        // The dropped counts are stored before equipping, so the weapon comes up with them.
        inventory->SetRuntimeState(own, magazine_, reserve_);
        controller->AddAndEquipAnimated(own);
    }
    // Blocks a second handover should another call come before the object is gone.
    taken_ = true;
    engine::Destroy(&GetObject());
    return true;
}

void NpcDroppedWeapon::Update() {
    const float dt = engine::Time::DeltaTime();
    const float spin = WeaponData::FiniteOr(spinDegreesPerSecond, 0.0f);
    if (spin != 0.0f) {
        engine::Transform& t = GetTransform();
        t.SetRotation(engine::AngleAxis(spin * dt, engine::Vec3Up()) * t.Rotation());
    }
    if (taken_ || !weapon_) return;

    if (!player_) {
        const float now = engine::Time::GameTime();
        if (now < nextPlayerSearch_) return;
        // Without a player, the scene search runs at most once per half second.
        nextPlayerSearch_ = now + 0.5f;
        player_ = GetScene().FindObjectOfType<PlayerState>();
    }
    PlayerState* p = player_.Get();
    if (!p) return;
    const float radius = std::clamp(WeaponData::FiniteOr(pickupRadius, 1.2f), 0.1f, 5.0f);
    const engine::Vec3 d = p->GetTransform().Position() - GetTransform().Position();
    if (glm::length(engine::Horizontal(d)) <= radius && std::abs(d.y) <= 2.0f) TryGiveTo(*p);
}

}  // namespace game
