/*
 * Gives one view of a car's health and engine state, read live from its Health and
 * VehicleDestruction components, and raises EngineBroken on a breakdown. The flag
 * engineBrokenRaised_ keeps one breakdown from being announced twice. It is cleared by a new
 * DriveDisabled, or by a health change while the engine works.
 */
#include "game/Vehicles/VehicleStatus.h"

#include "game/Core/Damage/Health.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "game/Vehicles/VehicleDestruction.h"

namespace game {

// Zero stands for a car without Health, so callers must check before dividing by it.
float VehicleStatus::MaxHealth() const {
    const Health* h = health.Get();
    return h ? h->MaxHealth() : 0.0f;
}

float VehicleStatus::CurrentHealth() const {
    const Health* h = health.Get();
    return h ? h->CurrentHealth() : 0.0f;
}

bool VehicleStatus::IsEngineBroken() const {
    const VehicleDestruction* d = destruction.Get();
    return d && d->IsDriveDisabled();
}

void VehicleStatus::Awake() {
    if (!health) health = GetComponent<Health>();
    if (!destruction) destruction = GetComponent<VehicleDestruction>();
    controller_ = GetComponent<VehicleController_Wheel>();
    // Subscribed before OnEnable can raise the event, so the controller also hears of a breakdown
    // found there.
    EngineBroken.Subscribe([this] {
        if (VehicleController_Wheel* c = controller_.Get()) c->HandleEngineBroken();
    });
}

void VehicleStatus::OnEnable() {
    if (VehicleDestruction* d = destruction.Get(); d && !disabledSub_) {
        // DriveDisabled is itself raised once per breakdown, so it always counts.
        disabledSub_ = d->DriveDisabled.Subscribe([this] {
            engineBrokenRaised_ = false;
            RaiseEngineBroken();
        });
    }
    if (Health* h = health.Get(); h && !changedSub_) {
        changedSub_ = h->Changed.Subscribe([this](float, float) {
            if (!IsEngineBroken()) engineBrokenRaised_ = false;
        });
    }
    // Catches a breakdown that happened while this component was not listening.
    if (IsEngineBroken()) RaiseEngineBroken();
}

void VehicleStatus::OnDisable() {
    if (VehicleDestruction* d = destruction.Get(); d && disabledSub_) d->DriveDisabled.Unsubscribe(disabledSub_);
    if (Health* h = health.Get(); h && changedSub_) h->Changed.Unsubscribe(changedSub_);
    disabledSub_ = changedSub_ = 0;
}

void VehicleStatus::RaiseEngineBroken() {
    if (engineBrokenRaised_) return;
    // Set before raising, so a listener that leads back here does not raise it again.
    engineBrokenRaised_ = true;
    ++engineBrokenCount_;
    EngineBroken.Raise();
}

}  // namespace game
