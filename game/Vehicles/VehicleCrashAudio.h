#pragma once
// The crash sound of a car: every report of its VehicleImpactReporter plays a one-shot of the
// tier its speed reaches (the closing speed moved toward the relative speed by
// relativeSpeedWeight, so a glancing scrape at speed still sounds). The car's hitbox and the
// props it knocks over call PlayImpact directly.
#include <memory>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Ref.h"
#include "game/Vehicles/VehicleImpactData.h"
#include "game/World/Props/IPropHitSound.h"

namespace engine {
class AudioSource;
}

namespace game {

struct VehicleImpact;
class VehicleImpactReporter;

class VehicleCrashAudio : public engine::Component, public IPropHitSound {
public:
    engine::Ref<VehicleImpactReporter> reporter;        // found on the car when unset
    std::shared_ptr<const VehicleImpactData> impactData;  // the reporter's when unset
    engine::Ref<engine::AudioSource> audioSource;       // made when unset
    float relativeSpeedWeight = 0.35f;

    // The speed a report sounds like.
    float EffectiveSpeed(const VehicleImpact& impact) const;
    void PlayImpact(float speed) override;
    int PlayedCount() const { return played_; }
    int LastTier() const { return lastTier_; }
    float LastVolume() const { return lastVolume_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventHandle sub_ = 0;
    int played_ = 0;
    int lastTier_ = -1;
    float lastVolume_ = 0.0f;
};

}  // namespace game
