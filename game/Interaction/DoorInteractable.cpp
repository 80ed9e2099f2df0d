/*
 * Toggles a door between two stored rotations and lets a routine carry it there over several
 * frames. Awake records both rotations, Interact flips isOpen_ and replaces a running swing with a
 * new one, and Swing eases the pivot on from where it stands. isOpen_ therefore tells the chosen
 * goal, which the pivot may still be on its way to.
 */
#include "game/Interaction/DoorInteractable.h"

#include <cmath>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Time.h"
#include "game/Localization/LocalizationService.h"

namespace game {

engine::Transform* DoorInteractable::Pivot() const {
    engine::Object* pivot = doorPivot.Get();
    return pivot ? &pivot->GetTransform() : &GetTransform();
}

void DoorInteractable::Awake() {
    if (!doorPivot) doorPivot = &GetObject();
    const float angle = std::isfinite(openAngle) ? openAngle : 90.0f;
    closedRot_ = Pivot()->LocalRotation();
    openRot_ = engine::SafeNormalize(closedRot_ * engine::AngleAxis(angle, engine::Vec3Up()));
    if (!audioSource) audioSource = GetComponent<engine::AudioSource>();
    if (!audioSource && doorOpenSfx) {
        engine::AudioSource* source = GetObject().AddComponent<engine::AudioSource>();
        source->SetPlayOnAwake(false);
        source->SetSpatialBlend(1.0f);
        audioSource = source;
    }
}

// The id is kept after a swing ends, so the scheduler has to be asked as well.
bool DoorInteractable::IsMoving() const { return motion_ && engine::RoutineScheduler::IsRunning(motion_); }

std::string DoorInteractable::GetPrompt() {
    return LocalizationService::Translate(isOpen_ ? "Close Door" : "Open Door");
}

void DoorInteractable::Interact(engine::Object& interactor) {
    isOpen_ = !isOpen_;
    if (motion_) StopRoutine(motion_);
    motion_ = 0;
    // Started last: a routine runs its first step at once and may finish inside this call.
    const engine::Quat target = isOpen_ ? openRot_ : closedRot_;
    if (engine::AudioSource* source = audioSource.Get(); source && doorOpenSfx) {
        const float volume = std::isfinite(doorOpenVolume) ? engine::Clamp01(doorOpenVolume) : 1.0f;
        source->PlayOneShot(doorOpenSfx, volume);
    }
    if (IsActiveAndEnabled()) {
        motion_ = StartRoutine(Swing(target));
    } else {
        // A disabled door gets no routine, so the pivot takes its goal at once and matches
        // isOpen_.
        Pivot()->SetLocalRotation(target);
    }
}

engine::Routine DoorInteractable::Swing(engine::Quat target) {
    engine::Transform* pivot = Pivot();
    while (engine::QuatAngle(pivot->LocalRotation(), target) > 0.1f) {
        const float rate = std::isfinite(speed) ? std::max(speed, 0.0f) : 6.0f;
        // At speed 6 and a 0.02 s frame the factor is 0.12: 90 degrees left become 79.2, and the
        // swing slows towards its goal.
        pivot->SetLocalRotation(
            engine::Slerp(pivot->LocalRotation(), target, engine::Time::DeltaTime() * rate));
        co_await engine::NextFrame{};
        // Fetched again because the pivot object may have gone during the wait.
        pivot = Pivot();
    }
    pivot->SetLocalRotation(target);
}

}  // namespace game
