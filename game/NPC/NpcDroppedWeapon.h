#pragma once
// A weapon left on the ground by a dead NPC, until the shared weapon pickups exist: it spins
// in place, lies there for its lifetime and goes to the player who walks over it on foot. The
// player gets his own definition of the same weapon type (from his weapon controller's
// catalogue, so a dropped pistol never lists a second pistol) with the dropped rounds; a
// weapon he already carries gives its rounds to his reserve instead, and stays on the ground
// when his reserve is full.
#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/Weapons/WeaponData.h"

namespace game {

class PlayerState;

class NpcDroppedWeapon : public engine::Component {
public:
    float pickupRadius = 1.2f;  // metres, horizontal, clamped to 0.1..5
    float spinDegreesPerSecond = 90.0f;

    // The weapon, its rounds and how long it lies there (0 or less: until picked up).
    void ConfigureDrop(WeaponDataPtr weapon, int magazine, int reserve, float lifetimeSeconds);
    const WeaponDataPtr& Weapon() const { return weapon_; }
    int Magazine() const { return magazine_; }
    int Reserve() const { return reserve_; }
    float LifetimeSeconds() const { return lifetime_; }

    // Hands the weapon to the player; true (and the drop is removed) when he took it.
    bool TryGiveTo(PlayerState& player);

    void Update() override;

private:
    WeaponDataPtr weapon_;
    int magazine_ = 0;
    int reserve_ = 0;
    float lifetime_ = 0.0f;
    bool taken_ = false;
    engine::Ref<PlayerState> player_;
    float nextPlayerSearch_ = 0.0f;
};

}  // namespace game
