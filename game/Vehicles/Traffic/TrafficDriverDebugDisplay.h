#pragma once
// A text label above a traffic car showing what its driver is doing (state, speed and target,
// throttle, steering, brake, obstacle, waypoint). It reads the driver's debug values, which the
// driver fills only while its showDebug is on, and changes nothing.
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace engine {
class WorldLabel;
}

namespace game {

class TrafficDriver;

class TrafficDriverDebugDisplay : public engine::Component {
public:
    engine::Ref<TrafficDriver> driver;  // found on the car when unset
    float height = 2.6f;                // metres above the car's origin

    // The text for the driver's current debug values.
    static std::string Describe(const TrafficDriver& d);

    void Awake() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::WorldLabel> label_;
};

}  // namespace game
