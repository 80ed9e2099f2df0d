/*
 * Collects pushes into one velocity that fades as the movement consumes it. ApplyImpulse adds to
 * externalVelocity_, and ConsumeStepVelocity shrinks that same value before handing it out. Tuning
 * values that are not finite are replaced by fallbacks, so they cannot spread into the stored
 * velocity.
 */
#include "game/Core/Physics/CharacterImpulseMotor.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "game/Core/IAliveState.h"

namespace game {

namespace {
float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

void CharacterImpulseMotor::Awake() {
    engine::Object& o = GetObject();
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        if (dynamic_cast<IAliveState*>(o.ComponentAt(i))) {
            aliveState_ = engine::RefToInterface<IAliveState>(o.ComponentAt(i));
            break;
        }
    }
}

void CharacterImpulseMotor::ApplyImpulse(const ImpulseInfo& info) {
    if (!std::isfinite(info.force) || !engine::IsFinite(info.direction)) return;
    if (info.force <= FiniteOr(minImpulse, 0.1f)) return;
    if (IAliveState* alive = aliveState_.Get(); alive && !alive->IsAlive()) return;
    const float len = std::sqrt(info.direction.x * info.direction.x +
                                info.direction.y * info.direction.y +
                                info.direction.z * info.direction.z);
    const engine::Vec3 n = len > 0.00001f ? info.direction / len : engine::Vec3(0.0f);
    // FiniteOr sits inside the max because std::max returns a NaN first argument unchanged; the
    // floor of 0.01 rules out a division by zero.
    const float dv = info.force / std::max(FiniteOr(mass, 80.0f), 0.01f);
    // A straight upward push of 800 at mass 80 has dv = 10 and adds 10 * 0.35 = 3.5 m/s.
    externalVelocity_ += engine::Vec3(n.x * dv, n.y * dv * FiniteOr(upwardScale, 0.35f), n.z * dv);
    externalVelocity_ = engine::ClampMagnitude(externalVelocity_, std::max(FiniteOr(maxSpeed, 12.0f), 0.0f));
}

engine::Vec3 CharacterImpulseMotor::ConsumeStepVelocity(float deltaTime, bool grounded) {
    const float drag = std::max(FiniteOr(grounded ? groundDrag : airDrag, 0.0f), 0.0f);
    const float dt = std::isfinite(deltaTime) ? std::max(deltaTime, 0.0f) : 0.0f;
    // On the ground at 14 drag, a 0.02 s step takes 0.28 off, so 10 m/s is returned as 9.72.
    externalVelocity_ = engine::MoveTowards(externalVelocity_, engine::Vec3(0.0f), drag * dt);
    return externalVelocity_;
}

}  // namespace game
