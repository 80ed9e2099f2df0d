/*
 * Finds the driver and the label once on waking, then rebuilds the label's text from the driver's
 * debug values at each late update. Describe only turns those values into text, while LateUpdate
 * decides whether there is anything to show.
 */
#include "game/Vehicles/Traffic/TrafficDriverDebugDisplay.h"

#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Rendering/WorldLabel.h"
#include "game/Vehicles/Traffic/TrafficDriver.h"
#include "game/Vehicles/Traffic/TrafficNode.h"

namespace game {

namespace {
// Converting NaN or infinity to an integer is undefined, so such values read as 0; halves round
// away from zero.
int Round(float v) { return std::isfinite(v) ? static_cast<int>(std::lround(v)) : 0; }
// Shows inputs without decimals: a throttle of 0.256 reads as 26.
int Hundredths(float v) { return Round(v * 100.0f); }
}  // namespace

void TrafficDriverDebugDisplay::Awake() {
    if (!driver) driver = GetComponentInParent<TrafficDriver>(true);
    engine::WorldLabel* label = GetComponent<engine::WorldLabel>();
    if (!label) label = GetObject().AddComponent<engine::WorldLabel>();
    label->fontSize = 14.0f;
    label->maxDistance = 30.0f;
    label_ = label;
}

std::string TrafficDriverDebugDisplay::Describe(const TrafficDriver& d) {
    const TrafficNode* node = d.DebugNode();
    std::string s = engine::Str("{} {}/{} km/h", d.DebugState() == TrafficDriver::TrafficState::Flee ? "FLEE" : "cruise",
                                Round(d.DebugSpeedKmh()), Round(d.DebugTargetSpeedKmh()));
    s += engine::Str("\nthr {} steer {} avoid {}", Hundredths(d.DebugThrottle()), Hundredths(d.DebugSteer()),
                     Hundredths(d.DebugAvoidSteer()));
    if (d.DebugBrake()) s += " BRAKE";
    if (d.DebugReversing()) s += " REVERSE";
    if (d.DebugHasObstacle()) {
        s += engine::Str("\nobstacle {} m{}", Round(d.DebugObstacleDistance()), d.DebugMustStop() ? " STOP" : "");
    }
    // Rounded to whole seconds, so the last moments of a flee, such as 0.4 s, read as "flee 0 s".
    if (d.DebugFleeTimeLeft() > 0.0f) s += engine::Str(" flee {} s", Round(d.DebugFleeTimeLeft()));
    s += "\n" + (node ? node->GetObject().Name() : std::string("-"));
    return s;
}

void TrafficDriverDebugDisplay::LateUpdate() {
    engine::WorldLabel* label = label_.Get();
    const TrafficDriver* d = driver.Get();
    if (!label) return;
    // The text is cleared, not just left alone, or the label would go on showing its last values.
    if (!d || !d->showDebug || d->IsDetached()) {
        label->text.clear();
        return;
    }
    label->offset = {0.0f, height, 0.0f};
    label->text = Describe(*d);
}

}  // namespace game
