/*
 * Gives health, armor or rounds on use, then takes the item away and brings it back after a wait.
 * Interact applies the effect and, unless it returned early, calls Hide, which switches the item
 * off and starts RespawnRoutine, which ends in Show. They share available_: while it is false the
 * prompt is empty and Interact does nothing.
 */
#include "game/Interaction/LootPickup.h"

#include <algorithm>

#include "engine/Core/Object.h"
#include "engine/Physics/Collider.h"
#include "engine/Rendering/MeshRenderer.h"
#include "game/Localization/LocalizationService.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Player/PlayerWeaponInventory.h"

namespace game {

using LS = LocalizationService;

// The prompt and the effect both read this, so the number shown is the number handed over; -5
// becomes 0.
int LootPickup::Amount() const { return std::clamp(amount, 0, 100000); }

void LootPickup::Awake() {
    if (!visuals) visuals = &GetObject();
    if (!col) col = GetComponent<engine::Collider>();
}

std::string LootPickup::GetPrompt() {
    if (!available_) return "";
    switch (type) {
        case PickupType::Ammo: return LS::Format("Ammo ({0}) +{1}", LS::Translate(WeaponTypeName(ammoFor)), Amount());
        case PickupType::Armor: return LS::Format("Armor +{0}", Amount());
        case PickupType::Health: return LS::Format("Heal +{0}", Amount());
    }
    // Reached only when type holds a value outside the enum.
    return LS::Translate("Pick up");
}

void LootPickup::Interact(engine::Object& interactor) {
    if (!available_ || !IsActiveAndEnabled()) return;
    switch (type) {
        case PickupType::Ammo: {
            auto* inventory = interactor.GetComponent<PlayerWeaponInventory>();
            if (!inventory || !inventory->AddAmmo(ammoFor, Amount())) return;  // nothing taken: it stays
            if (auto* controller = interactor.GetComponent<PlayerWeaponController>()) controller->RefreshHUD();
            break;
        }
        case PickupType::Armor:
        case PickupType::Health: {
            auto* player = interactor.GetComponent<PlayerState>();
            if (!player) return;
            if (type == PickupType::Armor) {
                player->AddArmor(static_cast<float>(Amount()));
            } else {
                player->Heal(static_cast<float>(Amount()));
            }
            break;
        }
    }
    Hide();
}

void LootPickup::Hide() {
    // Cleared before the wait starts, so a second use cannot collect the item again.
    available_ = false;
    SetShown(false);
    // A NaN or infinite time falls back to 10 s, as clamp alone would let NaN through; -3 becomes
    // 0.
    const float wait = engine::IsFinite(respawnTime) ? std::clamp(respawnTime, 0.0f, 3600.0f) : 10.0f;
    StartRoutine(RespawnRoutine(wait));
}

void LootPickup::Show() {
    available_ = true;
    SetShown(true);
}

void LootPickup::SetShown(bool shown) {
    if (engine::Collider* c = col.Get()) c->SetEnabled(shown);
    engine::Object* v = visuals.Get();
    if (!v) return;
    // Deactivating our own object (or a parent of it) would stop the respawn timer with it:
    // then only the renderers are switched.
    const bool holdsUs = v == &GetObject() || GetTransform().IsChildOf(&v->GetTransform());
    if (!holdsUs) {
        v->SetActive(shown);
        return;
    }
    for (engine::MeshRenderer* r : v->GetComponentsInChildren<engine::MeshRenderer>(true)) r->SetEnabled(shown);
}

engine::Routine LootPickup::RespawnRoutine(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    Show();
}

}  // namespace game
