#pragma once
// The horn of a civilian traffic car as its driver works it: a two-tone honk that sounds while
// held. Always a plain horn (no siren), so drivers honk at what is in their way.
#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/Vehicles/IVehicleHornSwitch.h"

namespace engine {
class AudioSource;
}

namespace content {

class TrafficCarHorn : public engine::Component, public game::IVehicleHornSwitch {
public:
    void SetHornHeld(bool held) override;
    bool IsHornMode() const override { return true; }
    bool IsHeld() const { return held_; }

    void Awake() override;
    void OnDisable() override;

private:
    engine::Ref<engine::AudioSource> source_;
    bool held_ = false;
};

}  // namespace content
