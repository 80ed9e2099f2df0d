/*
 * Polls the player every frame and switches groups of touch controls to match. Refresh derives two
 * flags from the player's state, and the SetShown helpers pass them to objects whose own active
 * flag differs, so an unchanged state causes no SetActive calls.
 */
#include "game/UI/Mobile/MobileControlsVisibility.h"

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "game/Core/IPlayerStatus.h"

namespace game {

namespace {

void SetShown(const std::vector<engine::Ref<engine::Object>>& group, bool shown) {
    for (const auto& ref : group) {
        engine::Object* o = ref.Get();
        if (o && o->ActiveSelf() != shown) o->SetActive(shown);
    }
}

void SetShown(const engine::Ref<engine::Object>& ref, bool shown) {
    engine::Object* o = ref.Get();
    if (o && o->ActiveSelf() != shown) o->SetActive(shown);
}

engine::Object* DirectChild(engine::Object& parent, const char* name) {
    engine::Transform& t = parent.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) {
        engine::Object& child = t.GetChild(i)->GetObject();
        if (child.Name() == name) return &child;
    }
    return nullptr;
}

}  // namespace

void MobileControlsVisibility::Awake() {
    if (!playerState.IsSet()) playerState = GetScene().FindObjectOfType<IPlayerStatus>();
    // If no such child exists, the ref is given null and SetShown skips it.
    if (!mapButton.IsSet()) mapButton = DirectChild(GetObject(), "MapButton");
    if (!enterToMainMenuButton.IsSet()) enterToMainMenuButton = DirectChild(GetObject(), "EnterToMainMenu");
    Refresh();
}

void MobileControlsVisibility::Update() { Refresh(); }

void MobileControlsVisibility::Refresh() {
    const IPlayerStatus* player = playerState.Get();
    const bool recovering = player && player->IsRecoveryFlowActive();
    // Without a player, recovering is false, so on foot comes out true and driving false. A player
    // who is neither on foot nor driving gets neither group.
    onFootShown_ = !recovering && (!player || player->IsOnFoot());
    vehicleShown_ = !recovering && player && player->IsDriving();
    SetShown(onFootOnly, onFootShown_);
    SetShown(vehicleOnly, vehicleShown_);
    SetShown(mapButton, !recovering);
    SetShown(enterToMainMenuButton, true);
}

}  // namespace game
