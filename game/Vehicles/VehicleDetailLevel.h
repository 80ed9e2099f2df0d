#pragma once
// How much of a car the physics simulates, against the main camera: a car driven by its AI
// that the player could not make out (beyond farDistance) or cannot see (out of view and
// beyond hiddenDistance) drives simplified, without its wheels (VehicleController_Wheel::
// SetSimplified); it comes back to full physics once it is returnMargin nearer than either
// limit, and whenever it is no longer driven by its AI (the player took it, it was wrecked,
// its driver stopped). A car goes simplified only on the ground and after settleTime seconds
// of full physics, so a freshly spawned or just returned car settles on its springs first, and
// at most two cars a frame go simplified (each switch rebuilds a body in the physics world).
// Only cars that carry this component are ever simplified (traffic, never the police's), and
// only while simplification is allowed (on by default; the `cardetail` console command and the
// benchmark switch it off to compare). Distances in metres.
#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace game {

class VehicleController_Wheel;

class VehicleDetailLevel : public engine::Component {
public:
    float farDistance = 100.0f;
    float hiddenDistance = 35.0f;
    float returnMargin = 10.0f;
    float settleTime = 1.0f;

    static void SetAllowed(bool allowed);
    static bool Allowed();
    static void ResetDomainState() { SetAllowed(true); }

    bool IsSimplified() const;
    int Switches() const { return switches_; }

    void Awake() override;
    void OnDisable() override;
    void Update() override;

private:
    bool Driven() const;

    engine::Ref<VehicleController_Wheel> car_;
    float fullSince_ = 0.0f;
    int switches_ = 0;
};

}  // namespace game
