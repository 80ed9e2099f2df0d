#include "game/Player/PlayerRecovery.h"

// Death, arrest and the way back, on PlayerState: the sequences, the death camera, the recovery
// choice and the respawn.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Animation/Animator.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Core/Time.h"
#include "engine/Input/Input.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Joint.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/LineRenderer.h"
#include "engine/Rendering/MeshRenderer.h"
#include "engine/Rendering/ParticleSystem.h"
#include "engine/Rendering/TrailRenderer.h"
#include "engine/Rendering/WorldLabel.h"
#include "game/CameraSystem/CameraCollision.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/Core/Physics/RagdollController.h"
#include "game/Player/PlayerInteractor.h"
#include "game/Localization/LocalizationService.h"
#include "game/Player/FirstPersonController.h"
#include "game/Core/IPlayerVehicle.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "game/Systems/PlayerIntentSampler.h"
#include "game/Core/GameEvents.h"
#include "game/Core/IWantedLevels.h"
#include "game/Core/WantedObserver.h"
#include "game/UI/HUDController.h"
#include "game/UI/Notifications/UserNotificationBus.h"

namespace game {

namespace {

using engine::Vec3;

float RecoveryValue(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
// Tuning times and speeds: finite, never negative, at most a minute (or a sane speed).
float Seconds(float v, float fallback) {
    return engine::Clamp(RecoveryValue(v, fallback), 0.0f, 60.0f);
}
float Rate(float v, float fallback) {
    return engine::Clamp(RecoveryValue(v, fallback), 0.0f, 1000.0f);
}
Vec3 RecoveryValue(const Vec3& v, const Vec3& fallback) {
    return engine::IsFinite(v) ? v : fallback;
}

bool IsRenderer(const engine::Component& c) {
    // A dynamic_cast also matches derived classes, so a subclass of one of these types counts as a
    // renderer. GatherRenderers hides what is listed here and IsBehaviour spares it, so a new kind
    // of visual component belongs in this list.
    return dynamic_cast<const engine::MeshRenderer*>(&c) || dynamic_cast<const engine::LineRenderer*>(&c) ||
           dynamic_cast<const engine::TrailRenderer*>(&c) ||
           dynamic_cast<const engine::ParticleSystem*>(&c) || dynamic_cast<const engine::WorldLabel*>(&c);
}

// Behaviours are what a copy switches off: scripts, animators, cameras, sound. What the copy
// is made of (its look and its physical parts) stays as built.
bool IsBehaviour(const engine::Component& c) {
    return !IsRenderer(c) && !dynamic_cast<const engine::Collider*>(&c) &&
           !dynamic_cast<const engine::Rigidbody*>(&c) && !dynamic_cast<const engine::Joint*>(&c);
}

bool IsBlank(const std::string& s) {
    return UserNotificationBus::IsBlank(s);
}

// Depth first in child order, each child tested before its own children.
engine::Object* FindDescendant(engine::Object& root, std::string_view name) {
    // The root itself is never tested. With several objects of the same name the first one in this
    // order wins, and null means that none was found.
    for (engine::Transform* child : root.GetTransform().Children()) {
        engine::Object& o = child->GetObject();
        if (o.Name() == name) return &o;
        if (engine::Object* found = FindDescendant(o, name)) return found;
    }
    return nullptr;
}

float YawOf(const Vec3& forward) {
    // Heading in degrees around the vertical axis: a forward of +Z gives 0 and +X gives 90. A
    // forward that points almost straight up or down has no usable heading, so it gives 0 instead
    // of an angle made from rounding noise.
    const Vec3 flat = engine::Horizontal(forward);
    if (glm::dot(flat, flat) < 1e-8f) return 0.0f;
    return glm::degrees(std::atan2(flat.x, flat.z));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The player

void PlayerRecovery::Awake() {
    state_ = GetComponent<PlayerState>();
    GatherRenderers();
}

void PlayerRecovery::GatherRenderers() {
    cachedRenderers_.clear();
    GetObject().VisitSubtree(true, [this](const engine::Object& o) {
        for (size_t i = 0; i < o.ComponentCount(); ++i) {
            engine::Component* c = o.ComponentAt(i);
            if (c && IsRenderer(*c)) cachedRenderers_.emplace_back(c);
        }
        return true;
    });
}

void PlayerRecovery::SetPlayerVisual(bool visible) {
    for (auto& ref : cachedRenderers_) {
        if (engine::Component* r = ref.Get()) r->SetEnabled(visible);
    }
}

PlayerState& PlayerRecovery::S() const {
    // Beside its PlayerState, which adds it: the state outlives every call into the flow.
    return *state_.Get();
}

bool PlayerRecovery::IsFlowActive() const {
    return flowActive_ || static_cast<bool>(cutsceneTarget_) || waitingForRecoveryChoice_ ||
           pendingRecoveryFlow_ != RecoveryFlowType::None;
}

RecoveryFlowType PlayerRecovery::ShownFlow() const {
    return pendingRecoveryFlow_ != RecoveryFlowType::None ? pendingRecoveryFlow_ : activeFlow_;
}

void PlayerRecovery::BeginArrest(engine::Object* point, bool wasDriving) {
    pendingArrestPoint_ = point;
    BeginArrestSequence(wasDriving);
}

// ---------------------------------------------------------------------------------------------
// Collaborators




void PlayerRecovery::SetPointerFree(bool free) {
    // The recovery decides the pointer itself; the first-person controller refuses to lock it
    // while a flow is active.
    engine::Input::SetCursorVisible(free);
    engine::Input::SetCursorLocked(!free);
}

// ---------------------------------------------------------------------------------------------
// Tuning as the choice reads it



int PlayerRecovery::PriceFor(RecoveryFlowType flow) const {
    return flow == RecoveryFlowType::Arrest ? S().ArrestReleaseCost() : S().HospitalRespawnCost();
}

std::string PlayerRecovery::OverlayTextFor(RecoveryFlowType flow) const {
    const bool arrest = flow == RecoveryFlowType::Arrest;
    const std::string& text = arrest ? S().Recovery().ArrestOverlayText() : S().Recovery().DeathOverlayText();
    return LocalizationService::Translate(IsBlank(text) ? (arrest ? "BUSTED" : "WASTED") : text);
}

std::string PlayerRecovery::PrimaryOptionTextFor(RecoveryFlowType flow) const {
    const bool arrest = flow == RecoveryFlowType::Arrest;
    const std::string& text = arrest ? S().Recovery().ArrestPrimaryOptionText() : S().Recovery().DeathPrimaryOptionText();
    return LocalizationService::Translate(
        IsBlank(text) ? (arrest ? "Release from Custody" : "Respawn in Hospital") : text);
}

std::string PlayerRecovery::SecondaryOptionText() const {
    const std::string& text = S().Recovery().RecoverySecondaryOptionText();
    return LocalizationService::Translate(IsBlank(text) ? "Watch Ad - Free Respawn" : text);
}

void PlayerRecovery::BindRecoveryButtons(HUDController& h) {
    engine::Ref<PlayerRecovery> self(this);
    h.BindRecoveryActions(
        [self] {
            if (PlayerRecovery* r = self.Get()) r->ResolveRecoverySelection(true);
        },
        [self] {
            if (PlayerRecovery* r = self.Get()) r->ResolveRecoverySelection(false);
        });
}

// ---------------------------------------------------------------------------------------------
// Sequences


void PlayerRecovery::BeginDeathSequence(bool wasDriving) {
    flowActive_ = true;
    activeFlow_ = RecoveryFlowType::Death;
    cutsceneTarget_.Reset();
    // No body is thrown out of a car: the camera watches the player where he got out.
    if (wasDriving) {
        LeaveVehicleForSequence();
    } else {
        SpawnDeathRagdoll();
    }
    StartSequenceMusic(S().deathMusic);
    onCutsceneComplete_ = [this] { ShowRecoveryOptions(RecoveryFlowType::Death); };
    engine::Object* target = cutsceneTarget_ ? cutsceneTarget_.Get() : &GetObject();
    BeginCutscene(target, OverlayTextFor(RecoveryFlowType::Death));
}

void PlayerRecovery::BeginArrestSequence(bool wasDriving) {
    flowActive_ = true;
    activeFlow_ = RecoveryFlowType::Arrest;
    cutsceneTarget_.Reset();
    if (wasDriving) LeaveVehicleForSequence();
    SpawnArrestedFigure();
    StartSequenceMusic(S().arrestMusic);
    onCutsceneComplete_ = [this] { ShowRecoveryOptions(RecoveryFlowType::Arrest); };
    engine::Object* target = cutsceneTarget_ ? cutsceneTarget_.Get() : &GetObject();
    BeginCutscene(target, OverlayTextFor(RecoveryFlowType::Arrest));
}

void PlayerRecovery::StartSequenceMusic(const engine::AudioClipPtr& clip) {
    // The background music stops first so the sequence's own music plays alone.
    events::MusicCues().Raise(GetScene(), events::MusicCue::StopImmediate);
    engine::AudioSource* s = S().sequenceMusicSource.Get();
    if (!s) return;
    s->Stop();
    if (!clip) return;
    s->SetClip(clip);
    s->SetLoop(false);
    s->Play();
}

void PlayerRecovery::LeaveVehicleForSequence() {
    // The vehicle's exit may try to set the mode to OnFoot or apply exit damage: a dead player
    // stays Dead (SetMode) and takes nothing (ApplyDamage ignores him during the flow).
    if (IPlayerVehicle* vehicle = GetComponentInParent<IPlayerVehicle>(true)) vehicle->ExitVehicle();
}

engine::Object* PlayerRecovery::SpawnCopy(const engine::Template& tmpl) {
    const engine::Transform& t = GetTransform();
    const engine::Quat rotation = t.Rotation();
    const Vec3 position = t.Position() + rotation * RecoveryValue(S().ragdollSpawnOffset, Vec3(0.0f));
    engine::Object* copy = tmpl.Build(GetScene());
    if (!copy) {
        engine::Log::Warning("PlayerState", engine::Str("Template '{}' built nothing.", tmpl.Name()));
        return nullptr;
    }
    copy->GetTransform().SetPositionAndRotation(position, rotation);
    return copy;
}

void PlayerRecovery::SpawnDeathRagdoll() {
    if (!S().ragdollPrefaba) return;
    engine::Object* copy = SpawnCopy(*S().ragdollPrefaba);
    if (!copy) return;
    RagdollController* ragdoll = copy->GetComponent<RagdollController>();
    if (!ragdoll) ragdoll = copy->GetComponentInChildren<RagdollController>(true);
    if (!ragdoll) {
        engine::Log::Error("PlayerState",
                           "Ragdoll prefab has NO RagdollController: " + S().ragdollPrefaba->Name());
        engine::Destroy(copy);
        return;
    }
    spawnedRagdoll_ = ragdoll;
    spawnedRagdollCopy_ = copy;
    for (size_t i = 0; i < copy->ComponentCount(); ++i) {
        engine::Component* c = copy->ComponentAt(i);
        if (c && c != ragdoll && IsBehaviour(*c)) c->SetEnabled(false);
    }
    ragdoll->EnableRagdoll(S().lastDamage_);
    // The body lies until the recovery removes it: it is what the camera watches, and what the
    // player sees under "WASTED" while the choice is open.
    cutsceneTarget_ = &ragdoll->CameraTarget().GetObject();
}

void PlayerRecovery::SpawnArrestedFigure() {
    if (!S().arrestedNpcPrefab) return;
    engine::Object* copy = SpawnCopy(*S().arrestedNpcPrefab);
    if (!copy) return;
    spawnedArrestedNpc_ = copy;
    // An NPC's own aim camera, health label and aim point have no business on a prisoner.
    for (const char* name : {"NpcAimCamera", "HealthText", "aimOrigin"}) {
        if (engine::Object* part = FindDescendant(*copy, name)) {
            part->SetActive(false);
            engine::Destroy(part);
        }
    }
    engine::Animator* animator = nullptr;
    copy->VisitSubtree(true, [&](const engine::Object& o) {
        for (size_t i = 0; i < o.ComponentCount(); ++i) {
            engine::Component* c = o.ComponentAt(i);
            if (!c) continue;
            if (auto* a = dynamic_cast<engine::Animator*>(c)) {
                if (!animator) animator = a;
            } else if (IsBehaviour(*c)) {
                c->SetEnabled(false);
            }
        }
        return true;
    });
    if (animator && !IsBlank(S().arrestAnimatorBool)) {
        animator->SetBool(S().movingParam, false);
        animator->SetFloat(S().speedParam, 0.0f);
        animator->SetBool(S().arrestAnimatorBool, true);
    }
    cutsceneTarget_ = copy;
}

void PlayerRecovery::BeginCutscene(engine::Object* target, const std::string& overlayText) {
    S().ResolveCollaborators();
    CameraManager* rig = S().cameraManager.Get();
    engine::Camera* cam = rig ? rig->ActiveCamera() : nullptr;
    if (!cam) cam = engine::Camera::Main();
    cachedDeathCam_ = cam;
    if (cam) {
        deathCamLocalPosition_ = cam->GetTransform().LocalPosition();
        deathCamLocalRotation_ = cam->GetTransform().LocalRotation();
    }

    S().SetPlayerVisual(false);
    if (FirstPersonController* c = S().controller.Get()) {
        c->SetControl(false);
        c->ResetMovementState();
    }
    if (PlayerInteractor* i = S().interactor.Get()) i->SetEnabled(false);
    PlayerIntentSampler::ResetPlayerInput();
    if (PlayerWeaponController* w = S().weapons.Get()) {
        w->SetWeaponsActive(false);
        w->SetEnabled(false);
    }
    if (engine::CharacterController* cc = S().characterController.Get()) cc->SetEnabled(false);
    if (rig) rig->SetEnabled(false);  // the sequence moves the camera itself

    if (HUDController* h = S().hud.Get()) {
        h->SetCrosshairVisible(false);
        h->SetVehicleHudVisible(false);
        h->ShowGameOver(true, overlayText);
        BindRecoveryButtons(*h);
        h->ShowRecoveryOptions(false, "", true, "", true);
    }

    cutsceneTarget_ = target;
    // A cutscene already running is replaced; its routine must not open a choice later.
    if (cutsceneRoutine_) StopRoutine(cutsceneRoutine_);
    cutsceneRoutine_ = 0;
    const std::uint64_t serial = ++cutsceneSerial_;
    const engine::RoutineId id = StartRoutine(DeathCameraRoutine(engine::Ref<engine::Camera>(cam), serial));
    // The routine may already have ended (and the recovery run) inside StartRoutine.
    if (serial == cutsceneSerial_) cutsceneRoutine_ = id;
}

engine::Routine PlayerRecovery::DeathCameraRoutine(engine::Ref<engine::Camera> camera, std::uint64_t serial) {
    engine::Ref<engine::Object> target = cutsceneTarget_;
    const float duration = Seconds(S().deathCameraDuration, 1.2f);
    const float delay = Seconds(S().respawnDelay, 3.0f);
    const float craneUp = engine::Clamp(RecoveryValue(S().deathCraneUp, 2.5f), -100.0f, 100.0f);
    const float followSpeed = Rate(S().deathFollowPosSpeed, 4.0f);
    const float lookSpeed = Rate(S().deathLookSpeed, 8.0f);
    const Vec3 offset = RecoveryValue(S().deathCameraOffset, Vec3(0.0f, 1.2f, -3.5f));
    const Vec3 up = engine::Vec3Up();
    auto base = [&](const engine::Transform& t) {
        return t.Position() + t.Right() * offset.x + t.Forward() * offset.z + up * offset.y;
    };
    // Out of walls: the camera keeps a clear line from the point it looks at (above the body),
    // ignoring the body itself.
    const int mask = S().deathCameraCollisionMask;
    const float radius = engine::Clamp(RecoveryValue(S().deathCameraCollisionRadius, 0.25f), 0.0f, 2.0f);
    const float buffer = engine::Clamp(RecoveryValue(S().deathCameraCollisionBuffer, 0.1f), 0.0f, 2.0f);
    engine::Ref<engine::Object> body;
    if (target) body = &target->GetTransform().Root()->GetObject();
    auto clear = [&](const engine::Transform& t, const Vec3& wanted) {
        return KeepCameraOnClearLine(t.Position() + up, wanted, radius, buffer, mask,
                                     body ? body.Get() : &t.GetObject());
    };

    if (!target) {
        FinishCutscene(serial);
        co_return;
    }
    if (!camera) {
        // Without a camera there is nothing to move, but the sequence keeps its length so the
        // choice still comes up (and at the usual time).
        float waited = 0.0f;
        while (waited < duration + delay && target) {
            waited += engine::Time::DeltaTime();
            co_await engine::NextFrame{};
        }
        FinishCutscene(serial);
        co_return;
    }

    engine::Transform& cam = camera->GetTransform();
    const Vec3 startPosition = cam.Position();
    const engine::Quat startRotation = cam.Rotation();
    float t = 0.0f;
    // Swoop from where the camera was to above the body.
    while (t < duration && target && camera) {
        t += engine::Time::DeltaTime();
        const float a = duration <= 0.0f ? 1.0f : engine::Clamp01(t / duration);
        const engine::Transform& tt = target->GetTransform();
        const Vec3 goal = clear(tt, base(tt) + up * (craneUp * a));
        const Vec3 position = clear(tt, engine::Lerp(startPosition, goal, a));
        cam.SetPosition(position);
        cam.SetRotation(engine::Slerp(startRotation, engine::LookRotation(tt.Position() + up - goal, up), a));
        co_await engine::NextFrame{};
    }
    // Follow the body while the crane rises again from the base point.
    float followTime = delay;
    float craneT = 0.0f;
    while (followTime > 0.0f && target && camera) {
        const float dt = engine::Time::DeltaTime();
        followTime -= dt;
        craneT += dt;
        const float crane = craneUp * (delay <= 0.0f ? 1.0f : engine::Clamp01(craneT / delay));
        const engine::Transform& tt = target->GetTransform();
        const Vec3 goal = clear(tt, base(tt) + up * crane);
        const Vec3 position = clear(tt, cam.Position() + (goal - cam.Position()) * engine::Clamp01(dt * followSpeed));
        cam.SetPosition(position);
        cam.SetRotation(engine::Slerp(cam.Rotation(), engine::LookRotation(tt.Position() + up - position, up),
                                      engine::Clamp01(dt * lookSpeed)));
        co_await engine::NextFrame{};
    }
    FinishCutscene(serial);
}

void PlayerRecovery::FinishCutscene(std::uint64_t serial) {
    // A routine of a replaced cutscene, or one outliving its recovery, opens nothing.
    if (serial != cutsceneSerial_ || !flowActive_ || waitingForRecoveryChoice_) return;
    cutsceneRoutine_ = 0;
    if (auto done = std::move(onCutsceneComplete_)) {
        onCutsceneComplete_ = nullptr;
        done();
    }
}

// ---------------------------------------------------------------------------------------------
// The choice

void PlayerRecovery::ShowRecoveryOptions(RecoveryFlowType flow) {
    waitingForRecoveryChoice_ = true;
    pendingRecoveryFlow_ = flow;
    SetPointerFree(true);
    HUDController* h = S().hud.Get();
    if (!h) {
        ResolveRecoverySelection(true);
        return;
    }
    BindRecoveryButtons(*h);
    const std::string primary =
        LocalizationService::Format("{0} - ${1:N0}", PrimaryOptionTextFor(flow), std::max(0, PriceFor(flow)));
    h->ShowRecoveryOptions(true, primary, true, SecondaryOptionText(), true);
}

void PlayerRecovery::ResolveRecoverySelection(bool spendMoney) {
    if (!waitingForRecoveryChoice_) return;
    const RecoveryFlowType flow = pendingRecoveryFlow_;
    waitingForRecoveryChoice_ = false;
    pendingRecoveryFlow_ = RecoveryFlowType::None;
    SetPointerFree(false);
    if (HUDController* h = S().hud.Get()) h->ShowRecoveryOptions(false, "", true, "", true);

    const bool arrest = flow == RecoveryFlowType::Arrest;
    const char* message = nullptr;
    if (spendMoney) {
        // Nobody is refused for lack of money: he pays what he has.
        const int price = PriceFor(flow);
        int charge = 0;
        if (price > 0 && S().dollars_ > 0) {
            charge = std::min(price, static_cast<int>(S().dollars_));
            S().dollars_ -= charge;
            S().NotifyMoneyChanged();
        }
        if (charge > 0) UserNotificationBus::RaiseMoneySpend(charge);
        message = arrest ? "Released from custody" : "Respawned in hospital";
    } else {
        message = arrest ? "Released from custody for free" : "Respawned for free";
    }
    // The bus translates as it raises.
    UserNotificationBus::Raise(UserNotificationType::Generic, message);

    // After an arrest the faction stays (the wanted system already cleared the level); a death
    // ends both.
    if (arrest) {
        CompleteRecovery(pendingArrestPoint_.Get(), false);
    } else {
        CompleteRecovery(ResolveRespawnPoint(), true);
    }
}

engine::Object* PlayerRecovery::ResolveRespawnPoint() {
    engine::Object* root = S().respawnRoot_.Get();
    if (!root) return S().respawnPoint.Get();
    const auto& children = root->GetTransform().Children();
    if (children.empty()) return root;
    const auto pick = engine::Random::Global().NextBelow(static_cast<std::uint32_t>(children.size()));
    return &children[pick]->GetObject();
}

void PlayerRecovery::CompleteRecovery(engine::Object* point, bool clearWanted) {
    // 1. The choice is over.
    waitingForRecoveryChoice_ = false;
    pendingRecoveryFlow_ = RecoveryFlowType::None;
    SetPointerFree(false);
    HUDController* h = S().hud.Get();
    if (h) h->ShowRecoveryOptions(false, "", true, "", true);
    S().ResolveCollaborators();

    // 2. To the point, facing its forward direction, upright.
    if (point) {
        const engine::Transform& p = point->GetTransform();
        const float yaw = YawOf(p.Forward());
        if (FirstPersonController* c = S().controller.Get()) {
            c->Teleport(p.Position(), yaw);
        } else if (engine::CharacterController* cc = S().characterController.Get()) {
            GetTransform().SetRotation(engine::Euler(0.0f, yaw, 0.0f));
            cc->Teleport(p.Position());
        } else {
            GetTransform().SetPositionAndRotation(p.Position(), engine::Euler(0.0f, yaw, 0.0f));
        }
    }

    // 3. The copies go; the sequence is over.
    if (engine::Object* copy = spawnedRagdollCopy_.Get()) engine::Destroy(copy);
    if (engine::Object* figure = spawnedArrestedNpc_.Get()) engine::Destroy(figure);
    spawnedRagdoll_.Reset();
    spawnedRagdollCopy_.Reset();
    spawnedArrestedNpc_.Reset();
    cutsceneTarget_.Reset();
    onCutsceneComplete_ = nullptr;
    if (cutsceneRoutine_) StopRoutine(cutsceneRoutine_);
    cutsceneRoutine_ = 0;
    flowActive_ = false;
    if (engine::AudioSource* s = S().sequenceMusicSource.Get()) s->Stop();
    events::MusicCues().Raise(GetScene(), events::MusicCue::ResumeWithFade);

    // 4-6. Back in one piece.
    S().SetPlayerVisual(true);
    S().armor_ = 0.0f;
    S().health_ = S().maxHealth;
    S().reviving_ = true;
    S().SetMode(PlayerMode::OnFoot);
    S().reviving_ = false;

    // 7. A death ends faction membership and the hunt.
    if (clearWanted) {
        S().JoinFaction(NpcFaction::Civilian);
        if (IWantedLevels* w = IWantedLevels::Current()) w->ClearWanted(&GetObject());
    }
    S().UpdateHud();
    S().invulnerableUntil_ = engine::Time::GameTime() + Seconds(S().respawnInvulnerability, 0.5f);

    // 10-11. Fists in hand, controls back.
    if (PlayerWeaponInventory* inv = S().inventory.Get()) inv->EquipFist();
    if (PlayerWeaponController* w = S().weapons.Get()) {
        w->SetEnabled(true);
        w->SetWeaponsActive(true);
        w->ResetSwitchState();
        w->RefreshHUD();
    }
    PlayerIntentSampler::ResetPlayerInput();
    if (engine::CharacterController* cc = S().characterController.Get()) cc->SetEnabled(true);
    if (FirstPersonController* c = S().controller.Get()) {
        c->SetEnabled(true);
        c->SetControl(true);
        c->ResetMovementState();
    }
    if (PlayerInteractor* i = S().interactor.Get()) i->SetEnabled(true);

    // 12. The camera goes back under the rig, level, in first person.
    RestoreDeathCamera();
    if (CameraManager* rig = S().cameraManager.Get()) {
        rig->SetEnabled(true);
        rig->ExitVehicle();
    }

    // 13. The HUD as it was.
    if (h) {
        h->ShowGameOver(false, "WASTED");
        if (S().mode_ == PlayerMode::OnFoot) h->SetCrosshairVisible(true);
    }
    S().factionJoinAvailable_ = true;
    S().ResetNpcAggro();
}

void PlayerRecovery::RestoreDeathCamera() {
    engine::Camera* cam = cachedDeathCam_.Get();
    if (!cam) return;
    cam->GetTransform().SetLocalPosition(deathCamLocalPosition_);
    cam->GetTransform().SetLocalRotation(deathCamLocalRotation_);
    cachedDeathCam_.Reset();
}


}  // namespace game
