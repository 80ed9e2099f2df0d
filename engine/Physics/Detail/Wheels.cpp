// The wheel model (see WheelCollider.h): per body, a suspension ray per wheel, then sub-steps in
// which each tyre pushes a local copy of the body's velocity (Gauss-Seidel, wheel by wheel) and
// the wheels spin up or down. The sum of what the tyres and springs did is handed to Bullet as
// one force and torque on the body, so Bullet's own integration ends where the sub-steps ended.
//
// Why sub-steps: a wheel weighs little next to its car, and the tyre's force grows steeply with
// slip, so one explicit step of 20 ms would let the spin (and at low speed the car's sideways
// motion) overshoot and ring. Each sub-step also caps the tyre force at what would just cancel
// the slip velocity in that sub-step, so nothing reverses within one. Below a walking pace the
// tyre holds like static friction: sideways always, along the tyre when the brake holds the
// wheel, cancelling gravity's pull as well (it is part of the sub-steps), so a braked car on a
// slope neither creeps nor slides.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Core/Object.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Detail/WorldImpl.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Physics/WheelCollider.h"

namespace engine::detail {
namespace {

constexpr int SubSteps = 8;
constexpr float MinSlipSpeed = 1.0f;  // slips are measured against at least this speed (m/s)
constexpr float HoldSpeed = 0.5f;     // below this contact speed the tyre holds (m/s)
constexpr float BumpStopFactor = 10.0f;  // spring rate past full compression, times the spring

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

struct Tuning {
    float radius, travel, spring, damper, target, inertia, damping, appDistance, motor, brake, steer;
};

Tuning Read(const WheelCollider& w) {
    Tuning t;
    t.radius = Clamp(Finite(w.radius, 0.35f), 0.05f, 5.0f);
    t.travel = Clamp(Finite(w.suspensionDistance, 0.3f), 0.01f, 5.0f);
    t.spring = std::max(Finite(w.suspensionSpring.spring, 35000.0f), 0.0f);
    t.damper = std::max(Finite(w.suspensionSpring.damper, 4500.0f), 0.0f);
    t.target = Clamp01(Finite(w.suspensionSpring.targetPosition, 0.5f));
    const float mass = Clamp(Finite(w.mass, 20.0f), 0.1f, 1000.0f);
    t.inertia = 0.5f * mass * t.radius * t.radius;
    t.damping = std::max(Finite(w.wheelDampingRate, 0.25f), 0.0f);
    t.appDistance = Clamp(Finite(w.forceAppPointDistance, 0.0f), 0.0f, 5.0f);
    t.motor = Clamp(Finite(w.motorTorque, 0.0f), -1e6f, 1e6f);
    t.brake = Clamp(Finite(w.brakeTorque, 0.0f), 0.0f, 1e6f);
    t.steer = Clamp(Finite(w.steerAngle, 0.0f), -89.0f, 89.0f);
    return t;
}

btVector3 Mul(const btMatrix3x3& m, const btVector3& v) { return m * v; }

// Effective mass of the body at offset r from its centre of mass along direction d.
float EffectiveMass(float invMass, const btMatrix3x3& invInertia, const btVector3& r, const btVector3& d) {
    const btVector3 rd = r.cross(d);
    const float k = invMass + rd.dot(Mul(invInertia, rd));
    return k > 1e-9f ? 1.0f / k : 0.0f;
}

struct WheelWork {
    WheelCollider* wheel = nullptr;
    Tuning t{};
    bool grounded = false;
    btVector3 up, fwd, side;
    btVector3 r;        // application point relative to the centre of mass
    btVector3 rSusp;    // contact point relative to the centre of mass
    btVector3 groundVel{0, 0, 0};
    btRigidBody* groundBody = nullptr;  // dynamic ground that takes the reaction
    btVector3 groundPoint{0, 0, 0};     // application point, world
    float load = 0.0f;  // suspension force, newtons
    float massFwd = 0.0f, massSide = 0.0f;
    float limitFwd = 0.0f, limitSide = 0.0f;
    btVector3 impulse{0, 0, 0};  // tyre impulse of this step
    float kappa = 0.0f, alpha = 0.0f;
};

}  // namespace

void WorldImpl::AddWheel(WheelCollider& w) {
    if (w.world_ == this) return;
    if (w.world_) w.world_->RemoveWheel(w);
    w.world_ = this;
    wheels_.push_back(&w);
}

void WorldImpl::RemoveWheel(WheelCollider& w) {
    auto it = std::find(wheels_.begin(), wheels_.end(), &w);
    if (it != wheels_.end()) {
        *it = wheels_.back();
        wheels_.pop_back();
    }
    if (w.world_ == this) w.world_ = nullptr;
}

void WorldImpl::StepWheels(float dt) {
    if (wheels_.empty() || !(dt > 0.0f)) return;
    // Wheels of the same body are solved together.
    struct Entry {
        Rigidbody* body;
        WheelCollider* wheel;
    };
    std::vector<Entry> entries;
    entries.reserve(wheels_.size());
    std::vector<WheelCollider*> moved;
    for (WheelCollider* w : wheels_) {
        if (scene_ && &w->GetScene() != scene_) {
            moved.push_back(w);
            continue;
        }
        entries.push_back({w->AttachedRigidbody(), w});
    }
    for (WheelCollider* w : moved) WorldImpl::For(w->GetScene()).AddWheel(*w);
    // Bodies are independent of one another; within a body the registration order is kept.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.body < b.body; });

    const float h = dt / SubSteps;
    std::vector<WheelWork> work;
    size_t i = 0;
    while (i < entries.size()) {
        size_t end = i;
        while (end < entries.size() && entries[end].body == entries[i].body) ++end;
        Rigidbody* rb = entries[i].body;
        BodyState* bs = rb ? rb->state_.get() : nullptr;
        if (!rb || !bs || !bs->inWorld || rb->world_ != this || !bs->tag.dynamic) {
            for (size_t k = i; k < end; ++k) entries[k].wheel->grounded_ = false;
            i = end;
            continue;
        }
        btRigidBody& b = *bs->body;
        if (!b.isActive()) {
            bool driven = false;
            for (size_t k = i; k < end; ++k) driven |= Finite(entries[k].wheel->motorTorque, 0.0f) != 0.0f;
            if (!driven) {
                i = end;
                continue;
            }
            b.activate(true);
        }

        const btVector3 com = b.getCenterOfMassPosition();
        const float invMass = b.getInvMass();
        const btMatrix3x3 invInertia = b.getInvInertiaTensorWorld();
        const btVector3 gravity = b.getGravity();
        const float sprungMass = invMass > 0.0f ? 1.0f / invMass / static_cast<float>(end - i) : 0.0f;
        btVector3 v = b.getLinearVelocity();
        btVector3 w = b.getAngularVelocity();
        QueryFilter filter;
        filter.hitTriggers = false;
        filter.excludeObject = &b;
        filter.skipCharacters = true;

        // Suspension rays and loads.
        work.clear();
        for (size_t k = i; k < end; ++k) {
            WheelCollider& wheel = *entries[k].wheel;
            WheelWork ww;
            ww.wheel = &wheel;
            ww.t = Read(wheel);
            const Tuning& t = ww.t;
            wheel.lastSteer_ = t.steer;
            const Transform& tr = wheel.GetTransform();
            const Quat mount = tr.Rotation();
            const Vec3 up = SafeNormalize(mount * Vec3Up());
            const Vec3 origin = tr.Position();
            ww.up = ToBt(up);
            filter.layerMask = wheel.layerMask;
            RaycastHit hit;
            const bool grounded = IsFinite(origin) && up != Vec3(0.0f) &&
                                  RayFirst(origin, -up, t.travel + t.radius, filter, hit);
            ww.grounded = grounded;
            wheel.grounded_ = grounded;
            if (!grounded) {
                wheel.extension_ = t.travel;
                wheel.compression_ = 0.0f;
                wheel.hit_ = WheelHit{};
                work.push_back(ww);
                continue;
            }
            const float extension = Clamp(hit.distance - t.radius, 0.0f, t.travel);
            const float compression = t.travel - extension;
            const float bottomed = std::max(t.radius - hit.distance, 0.0f);
            wheel.extension_ = extension;
            wheel.compression_ = compression / t.travel;

            const btVector3 point = ToBt(hit.point);
            const btVector3 normal = ToBt(SafeNormalize(hit.normal));
            if (Rigidbody* g = hit.rigidbody.Get(); g && g != rb && g->state_ && g->state_->inWorld) {
                btRigidBody& gb = *g->state_->body;
                ww.groundVel = gb.getVelocityInLocalPoint(point - gb.getCenterOfMassPosition());
                if (g->state_->tag.dynamic) ww.groundBody = &gb;
            }
            ww.rSusp = point - com;
            const btVector3 pointVel = v + w.cross(ww.rSusp) - ww.groundVel;
            const float compressing = -pointVel.dot(ww.up);
            // Preloaded by the body's share of its weight, so the car rests at the target.
            const float restCompression = (1.0f - t.target) * t.travel;
            float load = sprungMass * gravity.length() + t.spring * (compression - restCompression) +
                         t.damper * compressing + BumpStopFactor * t.spring * bottomed;
            load = std::max(load, 0.0f);
            if (!std::isfinite(load)) load = 0.0f;
            ww.load = load;

            const Vec3 steered = mount * (AngleAxis(t.steer, Vec3Up()) * Vec3Forward());
            btVector3 fwd = ToBt(steered);
            fwd -= normal * fwd.dot(normal);
            if (fwd.length2() < 1e-8f) fwd = ToBt(mount * Vec3Forward());
            fwd.normalize();
            btVector3 side = normal.cross(fwd);
            if (side.length2() < 1e-8f) side = ToBt(mount * Vec3Right());
            side.normalize();
            ww.fwd = fwd;
            ww.side = side;
            const btVector3 app = point + normal * t.appDistance;
            ww.groundPoint = app;
            ww.r = app - com;
            ww.massFwd = EffectiveMass(invMass, invInertia, ww.r, fwd);
            ww.massSide = EffectiveMass(invMass, invInertia, ww.r, side);
            ww.limitFwd = wheel.forwardFriction.Peak() * load;
            ww.limitSide = wheel.sidewaysFriction.Peak() * load;

            WheelHit& out = wheel.hit_;
            out.point = hit.point;
            out.normal = FromBt(normal);
            out.forwardDir = FromBt(fwd);
            out.sidewaysDir = FromBt(side);
            out.force = load;
            out.collider = hit.collider;
            work.push_back(ww);
        }

        // Sub-steps: gravity, springs, then each tyre against the velocity the others left.
        btVector3 totalImpulse(0, 0, 0), totalAngular(0, 0, 0);
        for (const WheelWork& ww : work) {
            if (!ww.grounded) continue;
            const btVector3 j = ww.up * (ww.load * dt);
            totalImpulse += j;
            totalAngular += ww.rSusp.cross(j);
        }
        for (int s = 0; s < SubSteps; ++s) {
            v += gravity * h;
            for (const WheelWork& ww : work) {
                if (!ww.grounded) continue;
                const btVector3 j = ww.up * (ww.load * h);
                v += j * invMass;
                w += Mul(invInertia, ww.rSusp.cross(j));
            }
            for (WheelWork& ww : work) {
                WheelCollider& wheel = *ww.wheel;
                const Tuning& t = ww.t;
                const float spin = Finite(wheel.spin_, 0.0f);
                // The brake pulls the spin towards zero by at most its step and never past it.
                auto applyBrake = [&t, h](float s, float stiff) {
                    const float brakeStep = t.brake * h / (t.inertia * stiff);
                    return std::fabs(s) <= brakeStep ? 0.0f : s - std::copysign(brakeStep, s);
                };
                float next;
                if (ww.grounded && ww.load > 0.0f) {
                    const btVector3 vc = v + w.cross(ww.r) - ww.groundVel;
                    const float vx = vc.dot(ww.fwd);
                    const float vy = vc.dot(ww.side);
                    const float ref = std::max(std::fabs(vx), MinSlipSpeed);
                    const float slipVel = spin * t.radius - vx;
                    ww.kappa = slipVel / ref;
                    ww.alpha = std::atan2(vy, ref);
                    const float fx0 = std::copysign(wheel.forwardFriction.Evaluate(ww.kappa) * ww.load, ww.kappa);
                    // The spin is integrated implicitly in the tyre's rising stiffness (a light
                    // wheel on a stiff tyre would otherwise overshoot the grip peak and run
                    // away), and the road force is the one that balances the wheel's torques.
                    const float a = std::fabs(ww.kappa);
                    const float slope =
                        std::max((wheel.forwardFriction.Evaluate(a + 1e-3f) - wheel.forwardFriction.Evaluate(a)) * 1e3f,
                                 0.0f) * ww.load;
                    const float stiff = 1.0f + h * t.radius * t.radius * slope / (t.inertia * ref);
                    next = applyBrake(spin + h * (t.motor - t.radius * fx0 - t.damping * spin) / (t.inertia * stiff), stiff);
                    float fx = fx0 + slope * t.radius * (next - spin) / ref;
                    float fy = -std::copysign(wheel.sidewaysFriction.Evaluate(ww.alpha) * ww.load, ww.alpha);
                    // The body never more than cancels the slip within this sub-step.
                    fx = Clamp(fx, -ww.massFwd * std::fabs(slipVel) / h, ww.massFwd * std::fabs(slipVel) / h);
                    fy = Clamp(fy, -ww.massSide * std::fabs(vy) / h, ww.massSide * std::fabs(vy) / h);
                    const bool held = next == 0.0f && t.brake > 0.0f && t.brake >= std::fabs(t.motor);
                    const float hold = 1.0f - Clamp01(std::sqrt(vx * vx + vy * vy) / HoldSpeed);
                    if (hold > 0.0f) {
                        const float holdSide = Clamp(-ww.massSide * vy / h, -ww.limitSide, ww.limitSide);
                        fy = Lerp(fy, holdSide, hold);
                        if (held) {
                            const float holdFwd = Clamp(-ww.massFwd * vx / h, -ww.limitFwd, ww.limitFwd);
                            fx = Lerp(fx, holdFwd, hold);
                        }
                    }
                    // One friction ellipse for both directions.
                    if (ww.limitFwd > 0.0f && ww.limitSide > 0.0f) {
                        const float q = (fx / ww.limitFwd) * (fx / ww.limitFwd) + (fy / ww.limitSide) * (fy / ww.limitSide);
                        if (q > 1.0f) {
                            const float scale = 1.0f / std::sqrt(q);
                            fx *= scale;
                            fy *= scale;
                        }
                    } else {
                        fx = fy = 0.0f;
                    }
                    const btVector3 j = (ww.fwd * fx + ww.side * fy) * h;
                    v += j * invMass;
                    w += Mul(invInertia, ww.r.cross(j));
                    ww.impulse += j;
                    totalImpulse += j;
                    totalAngular += ww.r.cross(j);
                } else {
                    next = applyBrake(spin + h * (t.motor - t.damping * spin) / t.inertia, 1.0f);
                }
                wheel.spin_ = std::isfinite(next) ? Clamp(next, -1e4f, 1e4f) : 0.0f;
            }
        }

        if (IsFinite(FromBt(totalImpulse)) && IsFinite(FromBt(totalAngular))) {
            b.applyCentralForce(totalImpulse / dt);
            b.applyTorque(totalAngular / dt);
        }
        for (WheelWork& ww : work) {
            WheelCollider& wheel = *ww.wheel;
            wheel.spinAngle_ = std::fmod(wheel.spinAngle_ + wheel.spin_ * dt, 2.0f * Pi);
            if (!ww.grounded) continue;
            wheel.hit_.forwardSlip = ww.kappa;
            wheel.hit_.sidewaysSlip = ww.alpha;
            if (ww.groundBody) {
                const btVector3 reaction = -(ww.impulse / dt + ww.up * ww.load);
                ww.groundBody->activate(true);
                ww.groundBody->applyForce(reaction, ww.groundPoint - ww.groundBody->getCenterOfMassPosition());
            }
        }
        i = end;
    }
}

}  // namespace engine::detail
