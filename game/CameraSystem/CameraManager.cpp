/*
 * Keeps one camera rig alive across scene loads and drives the active camera through it. A player
 * registers through EnsureForPlayer, which refreshes the references and ends in SetMode with the
 * first-person mode; EnterVehicle takes the same path with the vehicle mode. Update ticks the
 * current mode, and later in the frame CameraRigSystem calls WriteCamera, where the mode and then
 * the modifiers work on one CameraState before it reaches the camera. SetMode refuses to switch
 * without an active camera, so both paths look for one first.
 */
#include "game/CameraSystem/CameraManager.h"

#include <algorithm>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"
#include "engine/Rendering/Camera.h"
#include "game/CameraSystem/CameraModeBase.h"
#include "game/CameraSystem/CameraModifierBase.h"
#include "game/CameraSystem/FpsCameraMode.h"
#include "game/CameraSystem/VehicleThirdPersonCameraMode.h"
#include "game/CameraSystem/FirstPersonView.h"

namespace game {

namespace {

// Writes the camera once per frame after every LateUpdate of every scene.
class CameraRigSystem : public engine::SceneSystem {
public:
    // The rig is looked up anew each frame because this system does not own it. A disabled rig
    // writes nothing, which leaves the camera to a sequence that moves it.
    void PostLateUpdate(float dt) override {
        CameraManager* rig = CameraManager::Instance();
        if (rig && rig->IsActiveAndEnabled()) rig->WriteCamera(dt);
    }
};

bool IsFinite(const CameraState& s) {
    return engine::IsFinite(s.position) && engine::IsFinite(s.rotation) && engine::IsFinite(s.fov);
}

}  // namespace

CameraManager* CameraManager::EnsureForPlayer(FirstPersonView& controller) {
    CameraManager* rig = Instance();
    // instance_ is set only in Awake, so the scene is searched as well before a new rig is
    // created.
    if (!rig) rig = controller.GetScene().FindObjectOfType<CameraManager>();
    if (!rig) {
        engine::Object* o = controller.GetScene().CreateObject("CameraManager");
        rig = o->AddComponent<CameraManager>();
    }
    if (rig) rig->RegisterController(controller);
    return rig;
}

bool CameraManager::IsFirstPerson() const {
    CameraModeBase* mode = currentMode_.Get();
    return mode && mode == static_cast<CameraModeBase*>(firstPersonMode_.Get());
}

void CameraManager::Awake() {
    if (CameraManager* other = instance_.Get(); other && other != this) {
        // The mark makes OnEnable return early, so the second rig neither persists nor adds a dump
        // provider. instance_ stays with the first rig.
        duplicate_ = true;
        engine::Log::Warning("CameraManager", "A second camera rig destroys its own object.");
        engine::Destroy(&GetObject());
        return;
    }
    if (GetTransform().Parent()) GetTransform().SetParent(nullptr, true);
    instance_ = this;
    RefreshReferences();
}

void CameraManager::OnEnable() {
    if (duplicate_) return;
    // Moved here rather than in Awake so the rig's own update registration moves with it.
    GetObject().DontDestroyOnLoad();
    // Comes after DontDestroyOnLoad so that GetScene() names the scene the rig has moved to.
    GetScene().GetOrAddSystem<CameraRigSystem>();
    // OnEnable runs again each time the rig is switched on, and the id keeps it to one provider.
    // The callback captures this, so OnDestroy has to remove it.
    if (!dumpProvider_) {
        dumpProvider_ = engine::StateDump::AddProvider("camera", [this](engine::DumpValue& root) {
            auto& d = root["camera"];
            d["mode"] = IsFirstPerson() ? "FirstPerson" : (CurrentMode() ? "Vehicle" : "None");
            // Off while a death or arrest sequence moves the camera itself.
            d["enabled"] = Enabled();
            if (FpsCameraMode* fps = FirstPersonMode()) {
                d["yaw"] = fps->Yaw();
                d["pitch"] = fps->Pitch();
            }
            if (engine::Camera* cam = ActiveCamera()) {
                engine::Vec3 p = cam->GetTransform().Position();
                d["position"]["x"] = p.x;
                d["position"]["y"] = p.y;
                d["position"]["z"] = p.z;
                d["fov"] = cam->FieldOfView();
            }
        });
    }
}

// The dump figures stay while the rig is switched off, so they show where the sequence camera is.
void CameraManager::OnDestroy() {
    if (dumpProvider_) engine::StateDump::RemoveProvider(dumpProvider_);
    dumpProvider_ = 0;
    // A second rig being destroyed must not clear the reference to the first.
    if (instance_.Get() == this) instance_.Reset();
}

void CameraManager::RegisterController(FirstPersonView& controller) {
    // A new player (a scene loaded during a death or arrest, whose sequence had switched the
    // rig off) always gets a working rig; re-registering the same one changes nothing here.
    if (currentController_.Get() != &controller) {
        // Stored before RefreshReferences runs, because EnsureActiveCamera asks the current
        // controller for its camera.
        currentController_ = &controller;
        SetEnabled(true);
    }
    RefreshReferences();
    SetFirstPerson();
}

void CameraManager::EnterVehicle(engine::Object& vehicle) {
    RefreshReferences();
    VehicleThirdPersonCameraMode* mode = VehicleMode();
    if (!mode) return;
    // The target is set before the switch so the mode has it on entering. If the mode is already
    // current, SetMode returns early and only the target changes.
    mode->SetTarget(&vehicle);
    SetMode(mode);
}

void CameraManager::SetFirstPerson() {
    EnsureActiveCamera();
    FpsCameraMode* fps = FirstPersonMode();
    if (!fps) return;
    if (FirstPersonView* c = CurrentController()) fps->SetController(c);
    SetMode(fps);
}

void CameraManager::SetMode(CameraModeBase* mode) {
    if (!mode || !ActiveCamera()) return;
    if (mode == CurrentMode()) {
        // A switch to the first-person mode that is already current still takes the player's
        // facing anew: callers switch right after placing the player.
        if (mode == static_cast<CameraModeBase*>(FirstPersonMode())) {
            // Entered again without OnExit, since no other mode has taken over.
            mode->Initialize(*this);
            mode->OnEnter();
        }
        return;
    }
    if (CameraModeBase* old = CurrentMode()) old->OnExit();
    currentMode_ = mode;
    // Initialize passes the rig to the mode before OnEnter, because entering first person asks
    // Manager() for the active camera.
    mode->Initialize(*this);
    mode->OnEnter();
}

void CameraManager::ResyncFirstPerson() {
    if (IsFirstPerson()) FirstPersonMode()->Resync();
}

void CameraManager::RefreshReferences() {
    EnsureActiveCamera();
    engine::Object& o = GetObject();
    if (!firstPersonMode_) {
        FpsCameraMode* fps = o.GetComponent<FpsCameraMode>();
        // An existing component is preferred to a new one, so repeated calls do not pile up modes
        // on the object.
        firstPersonMode_ = fps ? fps : o.AddComponent<FpsCameraMode>();
    }
    if (!vehicleThirdPersonMode_) {
        auto* v = o.GetComponent<VehicleThirdPersonCameraMode>();
        vehicleThirdPersonMode_ = v ? v : o.AddComponent<VehicleThirdPersonCameraMode>();
    }
    modifiers_.clear();
    for (CameraModifierBase* m : o.GetComponents<CameraModifierBase>()) modifiers_.emplace_back(m);
}

void CameraManager::EnsureActiveCamera() {
    // A camera already set is kept, including one from SetActiveCamera. WriteCamera calls this
    // every frame, so a reference that has become empty is filled again.
    if (activeCamera_) return;
    engine::Camera* cam = nullptr;
    if (FirstPersonView* c = CurrentController()) {
        if (engine::Object* camObject = c->PlayerCamera()) cam = camObject->GetComponent<engine::Camera>();
    }
    if (!cam) cam = engine::Camera::Main();
    activeCamera_ = cam;
}

void CameraManager::SetActiveCamera(engine::Camera* camera) { activeCamera_ = camera; }

void CameraManager::RegisterModifier(CameraModifierBase& modifier) {
    // Modifiers register each time they are enabled. Empty references are dropped here, and the
    // search below keeps a modifier from being applied twice in a frame.
    std::erase_if(modifiers_, [](const engine::Ref<CameraModifierBase>& m) { return !m; });
    for (auto& m : modifiers_) {
        if (m.Get() == &modifier) return;
    }
    modifiers_.emplace_back(&modifier);
}

size_t CameraManager::ModifierCount() const {
    return static_cast<size_t>(std::count_if(modifiers_.begin(), modifiers_.end(),
                                             [](const auto& m) { return static_cast<bool>(m); }));
}

void CameraManager::Update() {
    if (CameraModeBase* mode = CurrentMode()) mode->Tick(engine::Time::DeltaTime());
}

void CameraManager::WriteCamera(float deltaTime) {
    EnsureActiveCamera();
    engine::Camera* cam = ActiveCamera();
    CameraModeBase* mode = CurrentMode();
    if (!cam || !mode) return;
    engine::Transform& t = cam->GetTransform();
    // Starting from the camera's present values means that whatever the mode leaves alone is
    // written back unchanged, such as the field of view while weapon aiming controls it.
    CameraState state{t.Position(), t.Rotation(), cam->FieldOfView()};
    mode->UpdateState(state, deltaTime);
    // Walk a copy: a modifier may add or remove components while it runs.
    std::vector<engine::Ref<CameraModifierBase>> modifiers = modifiers_;
    for (auto& ref : modifiers) {
        // Two separate switches: the component must be enabled, and its effect must still be
        // running.
        CameraModifierBase* m = ref.Get();
        if (m && m->IsActiveAndEnabled() && m->IsActive()) m->Apply(state, deltaTime);
    }
    // The camera then keeps its last placement. A NaN written here would be read back as the start
    // of the next frame's state.
    if (!IsFinite(state)) {
        engine::Log::Warning("CameraManager", "Dropped a camera placement that is not finite.");
        return;
    }
    // Modifiers multiply rotations together, so the result is brought back to unit length before
    // it is written.
    t.SetPositionAndRotation(state.position, engine::SafeNormalize(state.rotation));
    cam->fieldOfView = state.fov;
}

}  // namespace game
