#pragma once
// A small item that comes back: a health pack, an armor vest or a box of rounds for one weapon
// type. Used with interact, it heals, adds armor or adds spare rounds, then is hidden (and its
// collider off) for respawnTime seconds. A box of rounds for weapons the player does not carry,
// or whose reserve is full, is not used up; health and armor are, even when full.
// Hit points, rounds, game seconds.
#include <cstdint>
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/Core/IInteractable.h"
#include "game/Weapons/WeaponType.h"

namespace engine {
class Collider;
class Object;
}  // namespace engine

namespace game {

enum class PickupType : std::int32_t { Health = 0, Armor = 1, Ammo = 2 };

class LootPickup : public engine::Component, public IInteractable {
public:
    PickupType type = PickupType::Health;
    int amount = 20;  // 0..100000
    WeaponType ammoFor = WeaponType::Pistol;
    float respawnTime = 10.0f;  // 0..3600 s
    // What is shown and hidden; the pickup's own object when not set.
    engine::Ref<engine::Object> visuals;
    engine::Ref<engine::Collider> col;

    bool IsAvailable() const { return available_; }
    int Amount() const;

    std::string GetPrompt() override;
    void Interact(engine::Object& interactor) override;

    void Awake() override;

private:
    void Hide();
    void Show();
    void SetShown(bool shown);
    engine::Routine RespawnRoutine(float seconds);

    bool available_ = true;
};

}  // namespace game
