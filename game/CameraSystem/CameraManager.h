#pragma once
// The camera rig: one per game, on its own object that survives scene loads. It holds the two
// camera modes (first person and behind the car) and the modifiers layered on top (recoil,
// shake). Every frame the current mode ticks; after all per-frame work (LateUpdate of every
// scene) the mode builds a CameraState from the camera's current placement, each active modifier
// adjusts it in registration order, and the rig writes position, rotation and field of view to
// the active camera.
//
// Invariants: at most one rig is Instance (a second one destroys its own object); the rig is a
// root object; the current mode is one of its own mode components; modifiers are registered as
// they are enabled, so one added later still takes part.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/CameraSystem/CameraState.h"

namespace engine {
class Camera;
class Object;
}  // namespace engine

namespace game {

class CameraModeBase;
class CameraModifierBase;
class FirstPersonView;
class FpsCameraMode;
class VehicleThirdPersonCameraMode;

class CameraManager : public engine::Component {
public:
    static CameraManager* Instance() { return instance_.Get(); }
    // Registers the controller with the existing rig, or creates an object "CameraManager" with a
    // rig in the controller's scene first; returns the rig.
    static CameraManager* EnsureForPlayer(FirstPersonView& controller);

    engine::Camera* ActiveCamera() const { return activeCamera_.Get(); }
    CameraModeBase* CurrentMode() const { return currentMode_.Get(); }
    FpsCameraMode* FirstPersonMode() const { return firstPersonMode_.Get(); }
    VehicleThirdPersonCameraMode* VehicleMode() const { return vehicleThirdPersonMode_.Get(); }
    FirstPersonView* CurrentController() const { return currentController_.Get(); }
    bool IsFirstPerson() const;

    // Remembers the controller, refreshes the references and switches to first person. A
    // controller other than the registered one switches the rig on.
    void RegisterController(FirstPersonView& controller);
    // Follows the vehicle with the behind-the-car mode and makes it current.
    void EnterVehicle(engine::Object& vehicle);
    // Back to first person (car exit, recovery).
    void ExitVehicle() { SetFirstPerson(); }
    void SetFirstPerson();
    // Makes the mode current (OnExit on the old one, Initialize and OnEnter on the new one).
    // Asking for the first-person mode while it is current re-synchronises it with the player,
    // so a teleport or a respawn facing is kept.
    void SetMode(CameraModeBase* mode);
    // Makes sure there is an active camera, finds or adds both modes on the rig's object and
    // rebuilds the modifier list from the rig's modifier components.
    void RefreshReferences();
    // Only when there is none: the camera on the controller's camera object, else the main one.
    void EnsureActiveCamera();
    // Drives this camera from now on (content and tests).
    void SetActiveCamera(engine::Camera* camera);
    // Adds a modifier once; the rig applies modifiers in the order they were registered.
    void RegisterModifier(CameraModifierBase& modifier);
    // Re-synchronises the first-person mode with the player (after a teleport or respawn).
    void ResyncFirstPerson();

    size_t ModifierCount() const;

    // Builds the camera for this frame; called once per frame after all LateUpdate calls.
    void WriteCamera(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool duplicate_ = false;
    int dumpProvider_ = 0;
    engine::Ref<engine::Camera> activeCamera_;
    engine::Ref<FpsCameraMode> firstPersonMode_;
    engine::Ref<VehicleThirdPersonCameraMode> vehicleThirdPersonMode_;
    engine::Ref<CameraModeBase> currentMode_;
    std::vector<engine::Ref<CameraModifierBase>> modifiers_;
    engine::Ref<FirstPersonView> currentController_;

    static inline engine::Ref<CameraManager> instance_{};
};

}  // namespace game
