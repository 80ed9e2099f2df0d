/*
 * Turns each frame's input into one capsule move, in a fixed order: ground, crouch, slide, capsule
 * height, walk. The vertical speed lives in moveDirection_.y across frames; Update resets it on
 * the ground and Walk applies gravity or a jump to it. Walk also writes the sprint flag and move
 * input last, so a slide starting in the next Update reads the previous frame's values. Either the
 * slide or the walk moves the capsule, never both. Awake has to come first, because it caches the
 * capsule and the standing height that the crouch and ceiling steps measure against.
 */
#include "game/Player/FirstPersonController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/Core/Log.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"
#include "engine/Input/Input.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Platform/SettingsStore.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/Core/Physics/CharacterImpulseMotor.h"
#include "game/Player/PlayerState.h"
#include "game/Core/PlayerIntent.h"
#include "game/Systems/PlayerIntentSampler.h"

namespace game {

namespace {

float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
// The finite test comes first because a clamp cannot be relied on to catch NaN. A walk speed of 80
// becomes 50, while NaN or infinity becomes the fallback of 3.
float Bounded(float v, float lo, float hi, float fallback) {
    return engine::Clamp(FiniteOr(v, fallback), lo, hi);
}

// The tuning as this frame reads it: every value finite and within sane bounds.
struct Tuned {
    float walkSpeed, sprintSpeed, crouchSpeed, crouchHeight, slideSpeed, slideDuration;
    float jumpSpeed, gravity, coyoteTime, groundDistance, vehicleProbe;
};

Tuned Read(const FirstPersonController& c) {
    Tuned t{};
    t.walkSpeed = Bounded(c.walkSpeed, 0.0f, 50.0f, 3.0f);
    t.sprintSpeed = Bounded(c.sprintSpeed, 0.0f, 50.0f, 5.0f);
    t.crouchSpeed = Bounded(c.crouchSpeed, 0.0f, 50.0f, 1.35f);
    t.crouchHeight = Bounded(c.crouchHeight, 0.1f, 10.0f, 1.7f);
    t.slideSpeed = Bounded(c.slideSpeed, 0.0f, 50.0f, 8.0f);
    t.slideDuration = Bounded(c.slideDuration, 0.0f, 10.0f, 0.7f);
    t.jumpSpeed = Bounded(c.jumpSpeed, 0.0f, 50.0f, 3.0f);
    t.gravity = Bounded(c.gravity, 0.0f, 100.0f, 9.81f);
    // With the grace time off this is 0, so Walk applies gravity in the first frame without
    // ground.
    t.coyoteTime = c.coyoteTimeEnabled ? Bounded(c.coyoteTimeDuration, 0.0f, 2.0f, 0.2f) : 0.0f;
    t.groundDistance = Bounded(c.groundDistance, 0.01f, 2.0f, 0.2f);
    t.vehicleProbe = Bounded(c.vehicleProbeDistance, 0.0f, 5.0f, 0.25f);
    return t;
}

constexpr float GroundedPush = -2.0f;  // keeps the capsule pressed to the ground

}  // namespace

engine::CharacterController* FirstPersonController::GetCharacterController() const {
    return characterController_.Get();
}

CharacterImpulseMotor* FirstPersonController::ImpulseMotor() const { return impulseMotor_.Get(); }

void FirstPersonController::SetImpulseMotor(CharacterImpulseMotor* motor) { impulseMotor_ = motor; }

engine::Vec3 FirstPersonController::CapsuleVelocity() const {
    engine::CharacterController* cc = characterController_.Get();
    return cc ? cc->Velocity() : engine::Vec3(0.0f);
}

void FirstPersonController::Awake() {
    PlayerIntentSampler::Install();
    characterController_ = GetComponent<engine::CharacterController>();
    // A motor handed in earlier through SetImpulseMotor is kept.
    if (!impulseMotor_) impulseMotor_ = GetComponent<CharacterImpulseMotor>();

    engine::SettingsStore& settings = engine::SettingsStore::Instance();
    if (settings.HasKey(MouseSensKey)) {
        // NaN as the default marks a missing float apart from a real one. The value is then tried
        // as an integer, whose default of -1 fails the test below, so the tuned sensitivity stays.
        float stored = settings.GetFloat(MouseSensKey, std::numeric_limits<float>::quiet_NaN());
        if (!std::isfinite(stored)) stored = static_cast<float>(settings.GetInt(MouseSensKey, -1));
        if (std::isfinite(stored) && stored > 0.0f) {
            mouseSensitivity = stored;
        } else {
            engine::Log::Warning("FirstPersonController",
                                 engine::Str("Ignored the stored {} value.", MouseSensKey));
        }
    }
    if (engine::CharacterController* cc = characterController_.Get()) {
        // Taken before any crouch has changed the capsule, since UpdateCapsuleHeight returns to
        // this height on standing up.
        originalHeight_ = cc->EffectiveHeight();
    }
    SetCursorVisibility(false);
    currentSlideSpeed_ = 0.0f;
    CameraManager::EnsureForPlayer(*this);
    RegisterDebugHooks();
}

// The dump figures stay while the controller is switched off (driving).
void FirstPersonController::RegisterDebugHooks() {
    // The guard keeps a repeated call from adding a second provider. The callback captures `this`,
    // so OnDestroy has to remove it.
    if (!dumpProvider_) {
        dumpProvider_ = engine::StateDump::AddProvider("movement", [this](engine::DumpValue& root) {
            auto& m = root["movement"];
            engine::Vec3 p = GetTransform().Position();
            m["position"]["x"] = p.x;
            m["position"]["y"] = p.y;
            m["position"]["z"] = p.z;
            float yaw = engine::QuatToEuler(GetTransform().Rotation()).y;
            m["yaw"] = yaw;
            m["grounded"] = isGrounded_;
            // The capsule's own flag, which fall damage reads: people's heads are no ground.
            engine::CharacterController* cc = characterController_.Get();
            m["capsuleGrounded"] = cc && cc->IsActiveAndEnabled() && cc->IsGrounded();
            m["sprinting"] = isSprinting_;
            m["crouching"] = isCrouching_;
            m["sliding"] = isSliding_;
        });
    }
}

void FirstPersonController::OnDestroy() {
    if (dumpProvider_) engine::StateDump::RemoveProvider(dumpProvider_);
    dumpProvider_ = 0;
}

// Drops speed, slide and timers so that nothing from before a teleport carries on after it. The
// ground flag and capsule height are left to the next Update.
void FirstPersonController::ResetMovementState() {
    isSprinting_ = isCrouching_ = isSliding_ = false;
    slideTimer_ = postSlideCrouchTimer_ = 0.0f;
    moveInput_ = engine::Vec2(0.0f);
    moveDirection_ = engine::Vec3(0.0f);
    currentSlideSpeed_ = slideSpeedVelocity_ = 0.0f;
    coyoteTimer_ = 0.0f;
}

void FirstPersonController::SetCursorVisibility(bool visible) {
    // During a death or arrest the pointer stays free for the recovery choice (closing the pause
    // menu or the map must not lock it); the recovery locks it itself when it is over.
    if (!visible) {
        if (const PlayerState* state = GetComponent<PlayerState>(); state && state->IsRecoveryFlowActive()) visible = true;
    }
    engine::Input::SetCursorVisible(visible);
    engine::Input::SetCursorLocked(!visible);
}

void FirstPersonController::Teleport(const engine::Vec3& position, float yaw) {
    // A non-finite target is refused whole, before either rotation or position changes.
    if (!engine::IsFinite(position) || !std::isfinite(yaw)) return;
    GetTransform().SetRotation(engine::Euler(0.0f, yaw, 0.0f));
    if (engine::CharacterController* cc = characterController_.Get()) {
        cc->Teleport(position);
    } else {
        GetTransform().SetPosition(position);
    }
    ResetMovementState();
    if (CameraManager* rig = CameraManager::Instance(); rig && rig->CurrentController() == this) {
        rig->ResyncFirstPerson();
    }
}

bool FirstPersonController::IsOwnCollider(const engine::Collider* collider) const {
    // A missing collider counts as the player's own, so the ground, ceiling and vehicle tests skip
    // a hit whose collider is gone. Colliders on child objects are the player's as well.
    if (!collider) return true;
    const engine::Transform& t = collider->GetTransform();
    return &t == &GetTransform() || t.IsChildOf(&GetTransform());
}

bool FirstPersonController::CheckGround() const {
    engine::Object* point = groundCheck.Get();
    engine::CharacterController* cc = characterController_.Get();
    // Without a probe object the capsule's own flag decides, and a disabled capsule is never
    // grounded.
    if (!point) return cc && cc->IsActiveAndEnabled() && cc->IsGrounded();
    const float radius = Read(*this).groundDistance;
    for (engine::Collider* c : engine::PhysicsWorld::Of(GetScene()).OverlapSphere(
             point->GetTransform().Position(), radius, groundMask, groundCheckQueryTriggerInteraction)) {
        if (!IsOwnCollider(c)) return true;
    }
    return false;
}

bool FirstPersonController::CheckCeiling() const {
    engine::CharacterController* cc = characterController_.Get();
    if (!cc || groundMask == 0) return false;
    const Tuned t = Read(*this);
    const float height = cc->EffectiveHeight();
    // Slightly thinner than the capsule, so a wall it merely brushes is less likely to count as a
    // ceiling.
    const float radius = cc->EffectiveRadius() * 0.95f;
    const engine::Vec3 bottom = GetTransform().Position() + cc->center - engine::Vec3(0, height * 0.5f, 0);
    const engine::Vec3 top = bottom + engine::Vec3(0, 0.6f * height, 0);
    // The upward reach is the height to regain plus 0.2 m. With a standing height of 2 and a
    // crouch height of 1.2 it is 0.8 + 0.2 = 1 m, and 2.2 m during a slide. A crouch height well
    // above the standing one makes it negative, and the test is skipped.
    const float distance = (isSliding_ ? originalHeight_ : originalHeight_ - t.crouchHeight) + 0.2f;
    if (distance <= 0.0f) return false;
    for (const engine::RaycastHit& hit : engine::PhysicsWorld::Of(GetScene()).CapsuleCastAll(
             bottom, top, radius, engine::Vec3Up(), distance, groundMask,
             ceilingCheckQueryTriggerInteraction)) {
        // What the start shape already touches is the floor under the feet, not a ceiling.
        if (hit.distance <= 0.0f) continue;
        if (!IsOwnCollider(hit.collider.Get())) return true;
    }
    return false;
}

engine::Vec3 FirstPersonController::FilterVehiclePush(const engine::Vec3& move) const {
    // Moves shorter than 1 mm pass unchanged, which also keeps a zero vector away from the
    // normalize below.
    if (glm::dot(move, move) < 1e-6f || vehicleMask == 0) return move;
    engine::CharacterController* cc = characterController_.Get();
    if (!cc) return move;
    const float probe = Read(*this).vehicleProbe;
    const engine::Vec3 origin = GetTransform().Position() + cc->center;
    for (const engine::RaycastHit& hit : engine::PhysicsWorld::Of(GetScene()).SphereCastAll(
             origin, cc->EffectiveRadius() * 0.95f, glm::normalize(move), probe, vehicleMask,
             engine::QueryTriggerInteraction::Ignore)) {
        if (IsOwnCollider(hit.collider.Get())) continue;
        const engine::Vec3 n = hit.normal;
        const float nn = glm::dot(n, n);
        // Written as a negated comparison so that NaN fails it too; a degenerate normal leaves the
        // move as it was instead of dividing by almost nothing.
        if (!(nn >= std::numeric_limits<float>::min()) || !engine::IsFinite(n)) return move;
        // Removes the part of the move along the normal and keeps the part along the surface. A
        // move of (0.1, 0, 0.05) against the normal (-1, 0, 0) becomes (0, 0, 0.05). Dividing by
        // the squared length makes it right for normals that are not of unit length. The first hit
        // that is not the player's own decides.
        return move - n * (glm::dot(move, n) / nn);
    }
    return move;
}

engine::Vec3 FirstPersonController::ExternalMove(float dt) {
    CharacterImpulseMotor* motor = impulseMotor_.Get();
    if (!motor) return engine::Vec3(0.0f);
    // The velocity is consumed, so this may be called once a frame; the slide and walk branches
    // exclude each other for that reason too. The result is a distance, ready to add to a move.
    return motor->ConsumeStepVelocity(dt, isGrounded_) * dt;
}

void FirstPersonController::MoveCapsule(const engine::Vec3& move) {
    if (engine::CharacterController* cc = characterController_.Get()) cc->Move(move);
}

engine::Vec2 FirstPersonController::ReadMoveInput() const {
    const engine::Vec2 v = PlayerIntent::Current().move;
    if (!engine::IsFinite(v)) return engine::Vec2(0.0f);
    // Each axis is limited alone, so a diagonal can still be 1.41 long; Walk limits the resulting
    // speed.
    return {engine::Clamp(v.x, -1.0f, 1.0f), engine::Clamp(v.y, -1.0f, 1.0f)};
}

bool FirstPersonController::ReadSprintHeld() const { return PlayerIntent::Current().sprint; }

// Read only where a jump can start, so a touch jump pressed in the air fires on landing.
bool FirstPersonController::ReadJumpPressed() const {
    return PlayerIntent::Current().Consume(IntentPress::Jump);
}

void FirstPersonController::UpdateCapsuleHeight(float dt) {
    engine::CharacterController* cc = characterController_.Get();
    if (!cc) return;
    const float target = (isCrouching_ || isSliding_) ? Read(*this).crouchHeight : originalHeight_;
    // Closes a share of the remaining gap: at 0.02 s that is 20%, so going from 2 towards 1.2
    // gives 1.84 after one frame. The clamp makes steps longer than 0.1 s land on the target
    // instead of passing it.
    cc->height += (target - cc->height) * engine::Clamp01(10.0f * dt);
    // Half the height keeps the capsule's foot at the object's origin, so crouching lowers the
    // head and not the feet.
    cc->center = engine::Vec3(0.0f, cc->height * 0.5f, 0.0f);
}

void FirstPersonController::Update() {
    const float dt = engine::Time::DeltaTime();
    // Skips a stopped clock, and NaN as well, before any timer or speed is touched.
    if (!(dt > 0.0f)) return;
    const Tuned t = Read(*this);
    engine::CharacterController* cc = characterController_.Get();
    const bool capsuleLive = cc && cc->IsActiveAndEnabled();

    // 1-2. Ground, and the grace time for a jump after leaving it.
    isGrounded_ = CheckGround();
    // Just after a jump the probe can still touch the ground. Without the test for upward speed,
    // the jump would be overwritten with the downward push and its grace time refilled.
    if (isGrounded_ && moveDirection_.y <= 0.0f) {
        moveDirection_.y = GroundedPush;
        coyoteTimer_ = t.coyoteTime;
    } else if (coyoteTimeEnabled) {
        coyoteTimer_ -= dt;
    }

    // 3-5. Crouch: held C, a low ceiling, or the forced crouch after a slide.
    PlayerIntent& intent = PlayerIntent::Current();
    // Consumed every frame, even when no slide can start, so an old press cannot set one off
    // later.
    const bool crouchPressed = intent.Consume(IntentPress::Crouch);
    const bool crouchHeld = canCrouch && intent.crouch && !isSliding_;
    // Keeps the player crouched under a low ceiling after the key is let go. It still sees the
    // sliding state of the previous frame.
    const bool blocked = CheckCeiling();
    if (isSliding_) {
        // Set anew in every slide frame, so the countdown in the branch below begins only when the
        // slide is over.
        postSlideCrouchTimer_ = PostSlideCrouchTime - dt;
        isCrouching_ = canCrouch;
    } else if (postSlideCrouchTimer_ > 0.0f) {
        isCrouching_ = canCrouch;
        postSlideCrouchTimer_ -= dt;
    } else {
        isCrouching_ = canCrouch && (crouchHeld || blocked);
    }

    // 6. A slide starts from a sprint when crouch goes down on the ground.
    if (canSlide && isSprinting_ && crouchPressed && isGrounded_ &&
        capsuleLive) {
        // This has to happen before Walk: crouching is already on in this frame, so Walk will
        // clear the sprint flag that the condition needs.
        isSliding_ = true;
        slideTimer_ = t.slideDuration;
        // Starts from the sprint speed, so the damping below leads smoothly from the run into the
        // slide speed.
        currentSlideSpeed_ = t.sprintSpeed;
        slideSpeedVelocity_ = 0.0f;
        const engine::Transform& tr = GetTransform();
        const engine::Vec3 wish = tr.Right() * moveInput_.x + tr.Forward() * moveInput_.y;
        slideDirection_ = glm::length(moveInput_) > 0.1f
                              ? engine::SafeNormalize(engine::Horizontal(wish), engine::Horizontal(tr.Forward()))
                              : engine::SafeNormalize(engine::Horizontal(tr.Forward()), engine::Vec3Forward());
    }

    // 7. Slide motion. The frame a slide ends still moves, and only here.
    bool slideMoved = false;
    if (isSliding_) {
        // Read before the countdown, so the first slide frame has a progress of exactly 1 when the
        // duration is positive.
        const float t0 = slideTimer_;
        slideTimer_ -= dt;
        if (slideTimer_ <= 0.0f || !isGrounded_) isSliding_ = false;
        const float progress = t.slideDuration > 0.0f ? engine::Clamp01(t0 / t.slideDuration) : 0.0f;
        // The target falls from full speed to 70% over the slide: with a slide speed of 8 it is 8
        // at the start, 6.8 halfway and close to 5.6 at the end.
        const float target = t.slideSpeed * (0.7f + 0.3f * progress);
        currentSlideSpeed_ = engine::SmoothDamp(currentSlideSpeed_, target, slideSpeedVelocity_, 0.2f, dt);
        if (capsuleLive) {
            MoveCapsule(FilterVehiclePush(slideDirection_ * currentSlideSpeed_ * dt) + ExternalMove(dt));
            slideMoved = true;
        }
    }

    // 8. Capsule height.
    UpdateCapsuleHeight(dt);

    // 9. Walking.
    if (capsuleLive) Walk(dt, slideMoved);
}

// Runs during a slide too, to refresh input, sprint flag and vertical speed, but then leaves
// before moving the capsule.
void FirstPersonController::Walk(float dt, bool slideMovedThisFrame) {
    const Tuned t = Read(*this);
    moveInput_ = ReadMoveInput();
    isSprinting_ = canSprint && ReadSprintHeld() && moveInput_.y > 0.1f && isGrounded_ &&
                   !isCrouching_ && !isSliding_;
    float speed = isCrouching_ ? t.crouchSpeed : (isSprinting_ ? t.sprintSpeed : t.walkSpeed);
    if (!isMove_) speed = 0.0f;

    engine::Vec3 horizontal =
        GetTransform().Rotation() * engine::Vec3(moveInput_.x, 0.0f, moveInput_.y) * speed;
    // Input of (1, 1) at a speed of 3 would give 4.24 and is cut to 3, while half a stick forward
    // stays at 1.5.
    horizontal = engine::ClampMagnitude(horizontal, speed);

    float vertical = moveDirection_.y;
    // During the grace time gravity waits and a jump is still possible. The jump press is read
    // last in the next condition, so one made while sliding or with jumping off is not used up
    // there.
    if (!isGrounded_ && coyoteTimer_ <= 0.0f) {
        vertical -= t.gravity * dt;
    } else if (canJump && !isSliding_ && ReadJumpPressed()) {
        vertical = t.jumpSpeed;
        // The grace time is spent: no second jump, and gravity applies once airborne.
        coyoteTimer_ = 0.0f;
    } else if (vertical < 0.0f) {
        vertical = GroundedPush;
    }
    // Stored before the early return, so the vertical speed is up to date when a slide ends.
    moveDirection_.y = vertical;

    if (isSliding_ || slideMovedThisFrame) return;  // the slide has moved the capsule
    moveDirection_ = engine::Vec3(horizontal.x, vertical, horizontal.z);
    // Only the player's own move is filtered against vehicles; the external push is added
    // afterwards and keeps its full strength.
    MoveCapsule(FilterVehiclePush(moveDirection_ * dt) + ExternalMove(dt));
}

}  // namespace game
