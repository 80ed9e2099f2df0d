#include "game/Vehicles/SuspensionImpactReporter.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Physics/WheelCollider.h"

namespace game {

namespace {
constexpr float NoReading = -1.0f;  // compressions are 0..1
}  // namespace

float SuspensionImpactReporter::CompressionOf(float contactHeight, float radius, float suspensionDistance) {
    const float travel = (-contactHeight - radius) / std::max(suspensionDistance, 0.01f);
    if (!std::isfinite(travel) || travel < 0.0f) return 1.0f;
    return 1.0f - std::clamp(travel, 0.0f, 1.0f);
}

void SuspensionImpactReporter::Awake() {
    rb_ = GetComponentInParent<engine::Rigidbody>();
    if (wheels.empty()) {
        for (engine::WheelCollider* w : GetComponentsInChildren<engine::WheelCollider>(true)) wheels.emplace_back(w);
    }
}

void SuspensionImpactReporter::FixedUpdate() {
    const VehicleSuspensionAudioData* data = audioData.get();
    const engine::Rigidbody* rb = rb_.Get();
    if (wheels.empty() || !data || !rb) return;
    const float dt = engine::Time::DeltaTime();
    if (!(dt > 0.0f)) return;
    if (rb->IsKinematic()) {
        // Moved without its wheels (a far car): no readings, and none kept from before.
        std::fill(lastCompression_.begin(), lastCompression_.end(), NoReading);
        return;
    }
    const float minKmh = std::isfinite(minSpeedKmh) ? minSpeedKmh : 6.0f;
    const bool moving = glm::length(rb->Velocity()) * 3.6f >= minKmh;
    const size_t n = wheels.size();
    if (lastCompression_.size() != n) {
        // No reading yet: the first one only sets where the suspension stands. Starting from 0
        // made every car thump on all four wheels the moment it first reached minSpeedKmh.
        lastCompression_.assign(n, NoReading);
        nextTimes_.assign(n, 0.0f);
        smoothSpeed_.assign(n, 0.0f);
    }
    const float now = engine::Time::GameTime();
    const float cap = std::isfinite(maxCompressionSpeed) ? std::max(maxCompressionSpeed, 0.0f) : 25.0f;
    const float k = std::clamp(1.0f - std::exp(-(std::isfinite(smooth) ? smooth : 0.35f) / dt), 0.0f, 1.0f);
    const float threshold = data->lightCompressionSpeed;
    const float cooldown = std::isfinite(data->perWheelCooldown) ? std::clamp(data->perWheelCooldown, 0.0f, 10.0f) : 0.18f;
    for (size_t i = 0; i < n; ++i) {
        const engine::WheelCollider* w = wheels[i].Get();
        if (!w) continue;
        engine::WheelHit hit;
        if (!w->GetGroundHit(hit)) {
            // In the air the suspension hangs out, so landing thumps; a wheel without a reading
            // yet (just back from kinematic driving, where no wheel touches) waits for one.
            if (lastCompression_[i] != NoReading) lastCompression_[i] = 0.0f;
            continue;
        }
        const float height = w->GetTransform().InverseTransformPoint(hit.point).y;
        const float compression = CompressionOf(height, w->radius, w->suspensionDistance);
        const float last = lastCompression_[i];
        // Followed below the speed too, so the first step at speed compares with the step
        // before it and not with a reading from the last time the car was fast.
        lastCompression_[i] = compression;
        if (!moving || last == NoReading) continue;
        const float rate = (compression - last) / dt;
        if (rate > 0.0f) smoothSpeed_[i] += (std::min(rate, cap) - smoothSpeed_[i]) * k;
        if (smoothSpeed_[i] > 0.0f && now >= nextTimes_[i] && smoothSpeed_[i] >= threshold) {
            SuspensionImpact impact;
            impact.compressionSpeed = smoothSpeed_[i];
            impact.point = hit.point;
            impact.normal = hit.normal;
            impact.wheelIndex = static_cast<int>(i);
            nextTimes_[i] = now + cooldown;
            // The bump is spent: without this a single bump kept the rate up and thumped again at
            // every cooldown on the smooth road after it.
            smoothSpeed_[i] = 0.0f;
            ++thumps_;
            Impacted.Raise(impact);
        }
    }
}

}  // namespace game
