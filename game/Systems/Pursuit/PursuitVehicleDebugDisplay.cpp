/*
 * Builds a multi-line status text from a pursuit brain's debug getters and puts it on a world
 * label each frame. Awake finds the brain and finds or adds the label; LateUpdate then either
 * clears the text or refreshes it through Describe, which only reads the brain.
 */
#include "game/Systems/Pursuit/PursuitVehicleDebugDisplay.h"

#include <cmath>
#include <cstdio>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Rendering/WorldLabel.h"
#include "game/Systems/Pursuit/PursuitVehicleBrain.h"

namespace game {

namespace {
// std::lround has no defined result for NaN or infinity, so those print as 0.
int Round(float v) { return std::isfinite(v) ? static_cast<int>(std::lround(v)) : 0; }
const char* YesNo(bool v) { return v ? "YES" : "NO"; }
std::string OrDash(const std::string& s) { return s.empty() ? std::string("-") : s; }
}  // namespace

void PursuitVehicleDebugDisplay::Awake() {
    if (!brain) brain = GetComponentInParent<PursuitVehicleBrain>(true);
    engine::WorldLabel* label = GetComponent<engine::WorldLabel>();
    if (!label) label = GetObject().AddComponent<engine::WorldLabel>();
    label->fontSize = 14.0f;
    label->maxDistance = 40.0f;
    label_ = label;
}

std::string PursuitVehicleDebugDisplay::Describe(const PursuitVehicleBrain& b) {
    const engine::Vec3 aim = b.DebugDesiredPoint();
    const float age = b.DebugLastReportAge();
    std::string s = "PursuitCar";
    s += engine::Str("\n{} {} km/h {} m", b.DebugState(), Round(b.DebugSpeedKmh()), Round(b.DebugDistance()));
    s += engine::Str("\nroute {}: {} > {} next {}", b.DebugPathCount(), OrDash(b.DebugStartNodeName()),
                     OrDash(b.DebugGoalNodeName()), OrDash(b.DebugNextNodeName()));
    s += engine::Str("\naim ({}, {}, {})", Round(aim.x), Round(aim.y), Round(aim.z));
    s += engine::Str("\nsees {} reported {}", YesNo(b.DebugCanSeeTarget()), YesNo(b.DebugReportedSight()));
    // A negative age stands for no report yet and prints as a dash; 2.34 prints as "last 2.3 s".
    if (age < 0) {
        s += " last -";
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, " last %.1f s", static_cast<double>(age));
        s += buf;
    }
    return s;
}

void PursuitVehicleDebugDisplay::LateUpdate() {
    engine::WorldLabel* label = label_.Get();
    const PursuitVehicleBrain* b = brain.Get();
    if (!label) return;
    // The text is emptied rather than left alone, so the last status does not linger once
    // debugging is switched off.
    if (!b || !b->ShowDebug()) {
        label->text.clear();
        return;
    }
    // Set every frame, so a changed height shows at once.
    label->offset = {0.0f, height, 0.0f};
    label->text = Describe(*b);
}

}  // namespace game
