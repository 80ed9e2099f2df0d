#pragma once
// A camera mode of the rig (first person, behind the car). The rig calls Initialize and OnEnter
// when the mode becomes current, OnExit when another takes over, Tick every frame and
// UpdateState after all per-frame work, handing it the camera's current placement to overwrite.
#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/CameraSystem/CameraState.h"

namespace game {

class CameraManager;

class CameraModeBase : public engine::Component {
public:
    CameraManager* Manager() const { return manager_.Get(); }
    bool IsActive() const { return isActive_; }

    virtual void Initialize(CameraManager& manager);
    virtual void OnEnter() { isActive_ = true; }
    virtual void OnExit() { isActive_ = false; }
    virtual void Tick(float deltaTime) {}
    virtual void UpdateState(CameraState& state, float deltaTime) = 0;

protected:
    engine::Ref<CameraManager> manager_;
    bool isActive_ = false;
};

}  // namespace game
