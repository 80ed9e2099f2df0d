#pragma once
// The flashing light bar of a police car: while the car's siren sounds, the red and the blue
// half light up in turn (each for half of flashPeriod); with the siren off both stay dark. It
// swaps the two halves' materials and changes nothing else.
#include <memory>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

namespace game {

class VehicleHorn;

class PoliceLightBar : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> red, blue;
    std::shared_ptr<engine::Material> redOn, redOff, blueOn, blueOff;
    float flashPeriod = 0.5f;  // seconds for red and blue once each (clamped to 0.05..5)
    engine::Ref<VehicleHorn> horn;  // the car's horn, found above the bar when unset

    bool RedLit() const { return redLit_; }
    bool BlueLit() const { return blueLit_; }

    void Start() override;
    void Update() override;

private:
    void Show(bool redLit, bool blueLit);

    bool redLit_ = true, blueLit_ = true;  // as built: both halves lit until the first frame
};

}  // namespace game
