#pragma once
// How weapon code finds the HUD: the first HUDController in its scene, looked up when first
// needed and again (at most once a second of real time) while there is none, so a HUD built
// after the player is still found without walking the scene every frame.
#include "engine/Core/Ref.h"

namespace engine {
class Component;
}

namespace game {

class HUDController;

class WeaponHudLink {
public:
    static constexpr float SearchInterval = 1.0f;

    HUDController* Get(const engine::Component& from);
    void Set(HUDController* hud);

private:
    engine::Ref<HUDController> hud_;
    float nextSearch_ = -1.0f;
};

}  // namespace game
