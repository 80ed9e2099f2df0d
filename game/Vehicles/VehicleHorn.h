#pragma once
// A car's horn, or on a siren car its siren. The horn loops while held; released, it finishes
// the play it is in (minHornPlayOnce) or stops at once. In SirenToggle mode with a siren clip
// the horn button toggles the siren instead and holding does nothing. Traffic honks with
// SetHornHeld, police cars switch the siren with SetSirenActive; an empty car is silenced with
// StopAll. Volumes 0..1.
#include "engine/Audio/AudioClip.h"
#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/Vehicles/IVehicleHooks.h"

namespace engine {
class AudioSource;
}

namespace game {

class VehicleHorn : public engine::Component, public IVehicleHorn {
public:
    enum class HornMode { Horn = 0, SirenToggle = 1 };

    HornMode mode = HornMode::Horn;
    engine::AudioClipPtr hornClip;
    engine::Ref<engine::AudioSource> hornSource;  // made when unset
    float hornVolume = 0.9f;
    bool minHornPlayOnce = true;
    engine::AudioClipPtr sirenClip;
    engine::Ref<engine::AudioSource> sirenSource;  // made when unset
    float sirenVolume = 0.9f;

    HornMode Mode() const { return mode; }
    bool IsSirenActive() const { return sirenActive_; }
    bool IsHornHeld() const { return hornHeld_; }
    bool IsHornPlaying() const;
    int HornPresses() const { return hornPresses_; }
    int SirenToggles() const { return sirenToggles_; }

    void HandleHornInput(bool held, bool pressed) override;
    void SetHornHeld(bool held);
    void SetSirenActive(bool active);
    void ToggleSiren() { SetSirenActive(!sirenActive_); }
    void StopAll() override;

    void Awake() override;
    void OnDisable() override;

private:
    engine::AudioSource* MakeSource(engine::Ref<engine::AudioSource>& slot, const engine::AudioClipPtr& clip);

    bool hornHeld_ = false;
    bool sirenActive_ = false;
    int hornPresses_ = 0;
    int sirenToggles_ = 0;
};

}  // namespace game
