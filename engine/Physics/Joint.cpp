/*
 * Turns joint settings into Bullet constraints. The setters validate and store values, then report
 * to the world the joint is registered with: limit changes are pushed onto the live constraint,
 * while other changes go through the world's rebuild path. BuildJoint does the real work once the
 * bodies involved are in the world: it captures the joint frames, shifts them to the centres of
 * mass, creates the constraint and applies limits and break threshold. The joint's state owns the
 * constraint; the Bullet world only holds a pointer to it.
 */
#include "engine/Physics/Joint.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Physics/ConeTwistJoint.h"
#include "engine/Physics/Detail/WorldImpl.h"
#include "engine/Physics/FixedJoint.h"
#include "engine/Physics/HingeJoint.h"
#include "engine/Physics/Rigidbody.h"

namespace engine {
namespace {

// The joint frame: x along the main axis, y along the secondary axis made perpendicular to it.
Quat FrameBasis(const Vec3& axis, const Vec3& secondary) {
    Vec3 x = SafeNormalize(axis, Vec3Right());
    Vec3 y = secondary - x * glm::dot(secondary, x);
    // A secondary axis parallel to the main one leaves nothing to normalize, so a world axis
    // stands in. Up serves unless x is itself nearly vertical: for x = (0, 1, 0), Right is used
    // and y becomes (1, 0, 0).
    if (glm::dot(y, y) < 1e-8f) {
        y = std::fabs(x.y) < 0.9f ? Vec3Up() : Vec3Right();
        y = y - x * glm::dot(y, x);
    }
    y = glm::normalize(y);
    Vec3 z = glm::cross(x, y);
    return SafeNormalize(glm::quat_cast(glm::mat3(x, y, z)));
}

// The static casts rely on BuildJoint creating the constraint class that matches the joint's type.
// A fixed joint matches neither branch and has no limits.
void ApplyLimits(Joint& j, btTypedConstraint& c) {
    if (auto* h = dynamic_cast<HingeJoint*>(&j)) {
        auto& hinge = static_cast<btHingeConstraint&>(c);
        if (h->UseLimits()) hinge.setLimit(h->MinAngle() * Deg2Rad, h->MaxAngle() * Deg2Rad);
        else hinge.setLimit(1.0f, -1.0f);  // lower above upper: free
    } else if (auto* ct = dynamic_cast<ConeTwistJoint*>(&j)) {
        auto& cone = static_cast<btConeTwistConstraint&>(c);
        cone.setLimit(ct->SwingSpan1() * Deg2Rad, ct->SwingSpan2() * Deg2Rad, ct->TwistSpan() * Deg2Rad);
    }
}

}  // namespace

Joint::Joint() = default;
Joint::~Joint() = default;

void Joint::OnEnable() { detail::WorldImpl::For(GetScene()).AddJoint(*this); }

void Joint::OnDisable() {
    if (world_) world_->RemoveJoint(*this);
}

bool Joint::IsBuilt() const { return state_ && state_->constraint != nullptr; }

void Joint::ParametersChanged() {
    if (world_) world_->JointChanged(*this);
}

void Joint::LimitsChanged() {
    if (world_) world_->JointLimitsChanged(*this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    connected_ = Ref<Rigidbody>(body);
    ParametersChanged();
}

void Joint::SetAnchor(const Vec3& local) {
    if (!IsFinite(local)) return;
    anchor_ = local;
    ParametersChanged();
}

void Joint::SetAxis(const Vec3& local) {
    // A near-zero axis has no direction to build a frame from, so the old one stays. Length is
    // otherwise free, since FrameBasis normalizes.
    if (!IsFinite(local) || glm::dot(local, local) < 1e-12f) return;
    axis_ = local;
    ParametersChanged();
}

void Joint::SetSecondaryAxis(const Vec3& local) {
    if (!IsFinite(local) || glm::dot(local, local) < 1e-12f) return;
    secondaryAxis_ = local;
    ParametersChanged();
}

void Joint::SetEnableCollision(bool enable) {
    if (enable == enableCollision_) return;
    enableCollision_ = enable;
    ParametersChanged();
}

void Joint::SetBreakForce(float force) {
    // NaN would pass through std::max unchanged. Infinity is accepted and means no threshold is
    // set; negative values become 0.
    if (std::isnan(force)) return;
    breakForce_ = std::max(force, 0.0f);
    ParametersChanged();
}

void HingeJoint::SetLimits(bool useLimits, float minAngle, float maxAngle) {
    if (!IsFinite(minAngle) || !IsFinite(maxAngle)) return;
    useLimits_ = useLimits;
    // Ordered first, then clamped: (30, -45) is stored as -45 to 30, and (-270, 90) as -180 to 90.
    minAngle_ = Clamp(std::min(minAngle, maxAngle), -180.0f, 180.0f);
    maxAngle_ = Clamp(std::max(minAngle, maxAngle), -180.0f, 180.0f);
    LimitsChanged();
}

float HingeJoint::Angle() const {
    if (!State() || !State()->constraint) return 0.0f;
    auto& hinge = static_cast<btHingeConstraint&>(*State()->constraint);
    return hinge.getHingeAngle() * Rad2Deg;
}

void ConeTwistJoint::SetLimits(float swingSpan1, float swingSpan2, float twistSpan) {
    if (!IsFinite(swingSpan1) || !IsFinite(swingSpan2) || !IsFinite(twistSpan)) return;
    swing1_ = Clamp(swingSpan1, 0.0f, 180.0f);
    swing2_ = Clamp(swingSpan2, 0.0f, 180.0f);
    twist_ = Clamp(twistSpan, 0.0f, 180.0f);
    LimitsChanged();
}

namespace detail {

void WorldImpl::JointLimitsChanged(Joint& j) {
    // Without a constraint nothing is lost, because BuildJoint applies the stored limits to each
    // one it creates.
    if (j.state_ && j.state_->constraint) ApplyLimits(j, *j.state_->constraint);
}

void WorldImpl::BuildJoint(Joint& j) {
    JointState& js = *j.state_;
    js.dirty = false;
    if (j.broken_) return;
    // The old constraint goes before the checks below, so an early return leaves none behind that
    // refers to a body no longer ready.
    DestroyJointConstraint(j);
    Rigidbody* a = j.GetObject().GetComponent<Rigidbody>();
    Rigidbody* b = j.connected_.Get();
    auto ready = [this](Rigidbody* rb) { return rb && rb->state_ && rb->world_ == this && rb->state_->inWorld; };
    if (!ready(a)) return;  // built once the body joins the world
    if (b && !ready(b)) return;
    if (b == a) {
        Log::Warning("Joint", Str("'{}' is connected to its own body.", j.GetObject().Name()));
        return;
    }
    // Frames are captured once, so a rebuild after the bodies have moved keeps the original
    // relative pose. With unrotated bodies, this one at the origin with scale 2, anchor (0, 1, 0)
    // gives frameOwn at (0, 2, 0); a connected body at (0, 3, 0) gets frameOther at (0, -1, 0).
    if (!js.framesSet) {
        Pose own = TransformPose(a->GetTransform());
        js.frameOwn.position = j.anchor_ * a->GetTransform().LossyScale();
        js.frameOwn.rotation = FrameBasis(j.axis_, j.secondaryAxis_);
        Pose world = own * js.frameOwn;
        js.frameOther = b ? TransformPose(b->GetTransform()).Inverse() * world : world;
        js.framesSet = true;
    }
    // Bullet measures constraint frames from a body's centre of mass, not the object's origin:
    // with the centre at (0, 0.5, 0), an unrotated frame at (0, 2, 0) moves to (0, 1.5, 0).
    // Without a connected body the frame stays in world space.
    Pose fa = a->state_->com.Inverse() * js.frameOwn;
    Pose fb = b ? b->state_->com.Inverse() * js.frameOther : js.frameOther;
    btRigidBody& ra = *a->state_->body;
    btRigidBody& rb = b ? *b->state_->body : btTypedConstraint::getFixedBody();
    std::unique_ptr<btTypedConstraint> c;
    switch (j.JointType()) {
        case Joint::Type::Fixed:
            c = std::make_unique<btFixedConstraint>(ra, rb, ToBt(fa), ToBt(fb));
            break;
        case Joint::Type::Hinge: {
            // Bullet turns hinges about the frames' z axis: rotate ours (x = hinge axis) onto it.
            Quat toZ = glm::quat_cast(glm::mat3(Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)));
            Pose ha{fa.position, fa.rotation * toZ};
            Pose hb{fb.position, fb.rotation * toZ};
            c = std::make_unique<btHingeConstraint>(ra, rb, ToBt(ha), ToBt(hb), false);
            break;
        }
        case Joint::Type::ConeTwist:
            c = std::make_unique<btConeTwistConstraint>(ra, rb, ToBt(fa), ToBt(fb));
            break;
    }
    ApplyLimits(j, *c);
    if (std::isfinite(j.breakForce_)) {
        // Bullet compares impulses, not forces: 600 N at a 0.02 s step gives a threshold of 12.
        // Before any step has run, the fixed time step is used.
        float dt = lastDt_ > 0.0f ? lastDt_ : Time::FixedDeltaTime();
        c->setBreakingImpulseThreshold(j.breakForce_ * dt);
    }
    world_->addConstraint(c.get(), !j.enableCollision_);
    if (!j.enableCollision_) {
        // Contacts cached while the two bodies could still collide must not outlive the new rule.
        CleanPairs(&ra);
        if (b) CleanPairs(&rb);
    }
    js.bodyA = a;
    js.bodyB = b;
    js.constraint = std::move(c);
    // A sleeping body would not respond to the new constraint until something else woke it.
    ra.activate(true);
    if (b) rb.activate(true);
}

}  // namespace detail
}  // namespace engine
