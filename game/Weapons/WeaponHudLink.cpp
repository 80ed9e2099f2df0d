/*
 * Caches the HUD and limits how often a missing one is searched for.
 */
#include "game/Weapons/WeaponHudLink.h"

#include "engine/Core/Component.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Time.h"
#include "game/UI/HUDController.h"

namespace game {

HUDController* WeaponHudLink::Get(const engine::Component& from) {
    if (HUDController* h = hud_.Get()) return h;
    const float now = engine::Time::RealtimeSinceStartup();
    // The last test handles a clock that went back: with nextSearch_ at 101 and now at 5, it
    // searches at once.
    if (nextSearch_ >= 0.0f && now < nextSearch_ && now + SearchInterval >= nextSearch_) return nullptr;
    nextSearch_ = now + SearchInterval;
    hud_ = from.GetScene().FindObjectOfType<HUDController>();
    return hud_.Get();
}

void WeaponHudLink::Set(HUDController* hud) {
    hud_ = hud;
    nextSearch_ = -1.0f;
}

}  // namespace game
