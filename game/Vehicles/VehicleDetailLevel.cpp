#include "game/Vehicles/VehicleDetailLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Rendering/Bounds.h"
#include "engine/Rendering/Camera.h"
#include "game/Vehicles/VehicleController_Wheel.h"

namespace game {

namespace {

bool allowed = true;
// Turning a body kinematic rebuilds it in the physics world: at most this many cars go
// simplified in one frame (a zone's cars spawned together would otherwise all go at once,
// a second later). Coming back is never held up.
constexpr int MaxSimplifiedPerFrame = 2;
std::int64_t budgetFrame = -1;
int budgetUsed = 0;

float Distance(float v, float fallback) { return std::isfinite(v) ? std::clamp(v, 0.0f, 10000.0f) : fallback; }

}  // namespace

void VehicleDetailLevel::SetAllowed(bool on) { allowed = on; }
bool VehicleDetailLevel::Allowed() { return allowed; }

void VehicleDetailLevel::Awake() {
    car_ = GetComponent<VehicleController_Wheel>();
    fullSince_ = engine::Time::GameTime();
}

bool VehicleDetailLevel::IsSimplified() const {
    const VehicleController_Wheel* car = car_.Get();
    return car && car->IsSimplified();
}

bool VehicleDetailLevel::Driven() const {
    const VehicleController_Wheel* car = car_.Get();
    return car && car->AIControlEnabled() && car->DrivingEnabled() && !car->IsOccupied() && !car->OwnedByPlayer();
}

void VehicleDetailLevel::OnDisable() {
    if (VehicleController_Wheel* car = car_.Get(); car && car->IsSimplified()) car->SetSimplified(false);
}

void VehicleDetailLevel::Update() {
    VehicleController_Wheel* car = car_.Get();
    if (!car) return;
    const float now = engine::Time::GameTime();
    const engine::Camera* cam = engine::Camera::Main();
    bool simplify = false;
    if (allowed && cam && Driven()) {
        const float margin = car->IsSimplified() ? Distance(returnMargin, 10.0f) : 0.0f;
        const float hidden = Distance(hiddenDistance, 35.0f) - margin;
        const float far = std::max(Distance(farDistance, 100.0f) - margin, hidden);
        const engine::Vec3 p = car->GetTransform().Position();
        const float d = glm::distance(p, cam->GetTransform().Position());
        if (d > far) {
            simplify = true;
        } else if (d > hidden) {
            // A box about the car, a little larger than it, so it is full before it shows.
            simplify = !cam->IsVisible(engine::Bounds(p + engine::Vec3(0.0f, 1.0f, 0.0f), engine::Vec3(6.0f, 3.0f, 6.0f)));
        }
    }
    if (simplify == car->IsSimplified()) return;
    if (simplify && (!car->IsGrounded() || now - fullSince_ < Distance(settleTime, 1.0f))) return;
    if (simplify) {
        if (engine::Time::FrameCount() != budgetFrame) budgetFrame = engine::Time::FrameCount(), budgetUsed = 0;
        if (budgetUsed >= MaxSimplifiedPerFrame) return;
        ++budgetUsed;
    }
    car->SetSimplified(simplify);
    if (!simplify) fullSince_ = now;
    ++switches_;
}

}  // namespace game
