#pragma once
// Shows the touch controls that fit what the player is doing: the on-foot group while he walks
// (or when there is no player), the driving group while he drives, neither (nor the map button)
// during a death or arrest sequence. The main-menu button is always shown. Hiding a group
// deactivates its objects, so every widget in it lets go of what it held.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace game {

class IPlayerStatus;

class MobileControlsVisibility : public engine::Component {
public:
    engine::Ref<IPlayerStatus> playerState;  // the first in the scene when unset
    std::vector<engine::Ref<engine::Object>> onFootOnly;
    std::vector<engine::Ref<engine::Object>> vehicleOnly;
    engine::Ref<engine::Object> mapButton;              // direct child "MapButton" when unset
    engine::Ref<engine::Object> enterToMainMenuButton;  // direct child "EnterToMainMenu" when unset

    bool OnFootShown() const { return onFootShown_; }
    bool VehicleShown() const { return vehicleShown_; }

    void Awake() override;
    void Update() override;
    // Applies the rule for the player's current state at once.
    void Refresh();

private:
    bool onFootShown_ = false;
    bool vehicleShown_ = false;
};

}  // namespace game
