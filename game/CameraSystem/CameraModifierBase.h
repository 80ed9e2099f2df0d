#pragma once
// An effect the rig layers on top of whatever the current mode produced (recoil, shake). A
// modifier registers itself with the rig when it is enabled, so one added after the rig was set
// up takes part from its next frame. It switches itself on when triggered and off once its
// effect has died away; the rig only applies active, enabled modifiers.
#include "engine/Core/Component.h"
#include "game/CameraSystem/CameraState.h"

namespace game {

class CameraModifierBase : public engine::Component {
public:
    bool IsActive() const { return isActive_; }
    virtual void Apply(CameraState& state, float deltaTime) = 0;

    void OnEnable() override;

protected:
    bool isActive_ = true;
};

}  // namespace game
