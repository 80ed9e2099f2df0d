// Bodies: registration, adopting colliders, mass properties, settings and the kinematic switch.
#include <algorithm>
#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Detail/WorldImpl.h"
#include "engine/Physics/Joint.h"
#include "engine/Physics/Rigidbody.h"

namespace engine::detail {
namespace {

constexpr float SleepLinear = 0.08f;   // m/s
constexpr float SleepAngular = 0.1f;   // rad/s

// Counts ancestors: 0 for a root object, 2 for a grandchild.
int DepthOf(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.Parent(); p; p = p->Parent()) ++d;
    return d;
}

// Converts a per-second drag rate to Bullet's damping, which scales velocity by (1 - d)^dt.
float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    // One step should shrink velocity by 1 / (1 + drag * dt). Raising that to 1 / dt cancels
    // Bullet's own power of dt. With drag 1 and dt 0.02, perStep is about 0.980, its 50th power
    // about 0.372, and the damping about 0.628.
    float perStep = 1.0f / (1.0f + drag * dt);
    return Clamp01(1.0f - std::pow(perStep, 1.0f / dt));
}

}  // namespace

void WorldImpl::AddBody(Rigidbody& rb) {
    if (rb.state_) return;
    auto bs = std::make_unique<BodyState>();
    rb.world_ = this;
    bs->compound = std::make_unique<btCompoundShape>(true);
    bs->motion = std::make_unique<KinematicMotion>();
    bs->tag.kind = ObjectTag::Kind::Body;
    bs->tag.body = &rb;
    bs->tag.dynamic = !rb.kinematic_;
    bs->layer = rb.GetObject().Layer();
    bs->depth = DepthOf(rb.GetTransform());
    Pose pose = TransformPose(rb.GetTransform());
    bs->motion->target = ToBt(pose);
    // The body starts with zero mass and an empty compound; RebuildBody below gives it its real
    // shape, mass and inertia.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, bs->motion.get(), bs->compound.get(), btVector3(0, 0, 0));
    bs->body = std::make_unique<btRigidBody>(info);
    bs->body->setUserPointer(&bs->tag);
    bs->body->setSleepingThresholds(SleepLinear, SleepAngular);
    bs->registryIndex = static_cast<int>(bodies_.size());
    // The state must be in place before the adoption loop and RebuildBody, which dereferences it.
    // `bs` is empty from here on.
    rb.state_ = std::move(bs);
    bodies_.push_back(&rb);
    bodiesSorted_ = false;
    // Adopt the colliders that now belong to this body (static until now, or riding a body
    // further up).
    for (Collider* c : rb.GetObject().GetComponentsInChildren<Collider>()) {
        if (!c->state_ || c->world_ != this || c->IsCharacterCapsule()) continue;
        if (c->state_->body == &rb) continue;
        // A collider under a nested Rigidbody finds that body first and stays with it.
        if (c->GetObject().GetComponentInParent<Rigidbody>() != &rb) continue;
        RebuildCollider(*c);
    }
    RebuildBody(rb);
    // RemoveBody saves the velocities in these fields, so a body that is disabled and enabled
    // again keeps its motion.
    rb.state_->body->setLinearVelocity(ToBt(rb.pendingVelocity_));
    rb.state_->body->setAngularVelocity(ToBt(rb.pendingAngular_));
}

void WorldImpl::RemoveBody(Rigidbody& rb) {
    BodyState* bs = rb.state_.get();
    if (!bs) {
        rb.world_ = nullptr;
        return;
    }
    rb.pendingVelocity_ = FromBt(bs->body->getLinearVelocity());
    rb.pendingAngular_ = FromBt(bs->body->getAngularVelocity());
    RemoveBodyFromWorld(rb);
    // The colliders stay in the world as static ones, unless they are going away as well (their
    // own OnDisable then finds nothing left to do).
    std::vector<Collider*> colliders = bs->children;
    // Children and triggers are copied into one list because the body's state, which owns the
    // originals, is destroyed before the staying colliders are added again.
    colliders.insert(colliders.end(), bs->triggers.begin(), bs->triggers.end());
    std::vector<int> pairCounts;
    std::vector<bool> staying;
    for (Collider* c : colliders) {
        Object& o = c->GetObject();
        bool stays = c->IsActiveAndEnabled() && o.ActiveInHierarchy() && !o.IsDestroyRequested();
        // Only colliders that are leaving drop out of the tracker; for the others the pair count
        // is saved here and put back after re-adding.
        if (!stays) tracker_.Remove(*c);
        ColliderState& st = *c->state_;
        staying.push_back(stays);
        pairCounts.push_back(st.pairCount);
        // A negative child index means the collider is not part of the compound, so its standalone
        // registration has to be undone separately.
        if (st.childIndex < 0) RemoveStandalone(*c, st);
        c->state_.reset();
        c->world_ = nullptr;
    }
    bs->children.clear();
    size_t i = static_cast<size_t>(bs->registryIndex);
    // The last body fills the gap: removing A from A, B, C leaves C, B. When rb is itself the
    // last, this assigns it to its own slot, so its state must still exist on the next line. The
    // depth order is lost, hence the cleared sorted flag.
    bodies_[i] = bodies_.back();
    bodies_[i]->state_->registryIndex = static_cast<int>(i);
    bodies_.pop_back();
    bodiesSorted_ = false;
    // The queue holds plain pointers, so an entry for this body must not outlive its state.
    std::erase(dirtyBodies_, &rb);
    rb.state_.reset();
    rb.world_ = nullptr;
    for (size_t k = 0; k < colliders.size(); ++k) {
        if (!staying[k]) continue;
        // Re-adding waits until rb has neither state nor world, so the colliders cannot join the
        // body that is being removed.
        AddCollider(*colliders[k]);
        if (colliders[k]->state_) colliders[k]->state_->pairCount = pairCounts[k];
    }
}

void WorldImpl::MarkBodyDirty(Rigidbody& rb) {
    BodyState& bs = *rb.state_;
    // A body already flagged is not queued again until RebuildBody clears the flag.
    if (bs.dirty) return;
    bs.dirty = true;
    dirtyBodies_.push_back(&rb);
}

void WorldImpl::RemoveBodyFromWorld(Rigidbody& rb) {
    BodyState& bs = *rb.state_;
    if (!bs.inWorld) return;
    // Joints are handled before the body leaves, and in AddBodyToWorld only after it is back, so
    // both calls find the body in the Bullet world.
    JointsOf(rb, true);
    world_->removeRigidBody(bs.body.get());
    bs.inWorld = false;
}

void WorldImpl::AddBodyToWorld(Rigidbody& rb) {
    BodyState& bs = *rb.state_;
    if (bs.inWorld) return;
    // The mask -1 has every bit set, so it excludes no collision group.
    world_->addRigidBody(bs.body.get(), 1, -1);
    bs.inWorld = true;
    JointsOf(rb, false);
}

// Takes the body out of the world, works out its frame, inertia and shape from the current
// children, and puts it back at the same object pose.
void WorldImpl::RebuildBody(Rigidbody& rb) {
    BodyState& bs = *rb.state_;
    btRigidBody& body = *bs.body;
    // Where the object is: the simulated pose while the body runs undisturbed, else its transform.
    Pose objPose = TransformPose(rb.GetTransform());
    // Equal versions mean nobody has moved the Transform since the last sync. This must be read
    // before RemoveBodyFromWorld clears `inWorld`.
    bool undisturbed = bs.inWorld && bs.version == rb.GetTransform().Version();
    // Bullet's pose is that of the centre of mass; the inverse offset leads back to the object. It
    // needs the old `com`, so it has to come before `com` is replaced below.
    if (undisturbed && !rb.kinematic_) objPose = FromBt(body.getWorldTransform()) * bs.com.Inverse();
    RemoveBodyFromWorld(rb);

    const size_t n = bs.children.size();
    float totalVolume = 0.0f;
    std::vector<float> volumes(n);
    for (size_t i = 0; i < n; ++i) {
        // The floor keeps the total above zero, since the mass shares divide by it.
        volumes[i] = std::max(ShapeVolume(*bs.children[i]->state_->shape), 1e-9f);
        totalVolume += volumes[i];
    }
    btTransform principal = btTransform::getIdentity();
    btVector3 inertia(rb.mass_ / 6.0f, rb.mass_ / 6.0f, rb.mass_ / 6.0f);  // a unit cube when shapeless
    const bool direct = n == 1 && !rb.customCenter_ && bs.children[0]->state_->shape->isConvex();
    if (direct) {
        // The body frame is the shape's own frame: exact inertia, and Bullet's CCD works.
        principal = ToBt(bs.children[0]->state_->relToBodyObject);
        bs.children[0]->state_->shape->calculateLocalInertia(rb.mass_, inertia);
    } else if (n > 0) {
        // The children of `bs.compound` are still placed around the old centre of mass, so the new
        // one is computed from a temporary compound in object space.
        btCompoundShape temp(false, static_cast<int>(n));
        std::vector<btScalar> masses(n);
        for (size_t i = 0; i < n; ++i) {
            temp.addChildShape(ToBt(bs.children[i]->state_->relToBodyObject), bs.children[i]->state_->shape.get());
            // Mass is shared by volume, as for uniform density: volumes 1 and 3 with mass 8 get 2
            // and 6.
            masses[i] = rb.mass_ * volumes[i] / totalVolume;
        }
        temp.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    }
    for (int k = 0; k < 3; ++k) {
        // Bullet treats zero inertia as infinite, so the body would not turn about that axis.
        if (!std::isfinite(inertia[k]) || inertia[k] <= 0.0f) inertia[k] = std::max(rb.mass_ * 1e-4f, 1e-9f);
    }
    if (!IsFinite(FromBt(principal.getOrigin())) || !IsFinite(FromBt(principal.getRotation()))) {
        principal = btTransform::getIdentity();
    }
    // A custom centre moves only the origin; the principal axes and inertia stay as computed. Such
    // a body is never direct, because its frame no longer matches the shape's.
    if (rb.customCenter_) principal.setOrigin(ToBt(rb.center_));
    bs.com = FromBt(principal);
    bs.inertia = FromBt(inertia);
    Pose comInv = bs.com.Inverse();
    for (size_t i = 0; i < n; ++i) {
        // Places each child relative to the new centre of mass: with the centre at x = 1, a child
        // at x = 3 moves to 2. The bounds are recalculated once after the loop.
        bs.compound->updateChildTransform(static_cast<int>(i), ToBt(comInv * bs.children[i]->state_->relToBodyObject), false);
    }
    bs.compound->recalculateLocalAabb();
    bs.direct = direct;
    bs.tag.collider = direct ? bs.children[0] : nullptr;
    body.setCollisionShape(direct ? bs.children[0]->state_->shape.get() : static_cast<btCollisionShape*>(bs.compound.get()));

    if (rb.kinematic_) {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        body.setMassProps(rb.mass_, inertia);
    }
    body.updateInertiaTensor();
    btTransform w = ToBt(objPose * bs.com);
    body.setCenterOfMassTransform(w);
    // The interpolation pose and motion target must match the new pose, or the body would be drawn
    // towards its old one.
    body.setInterpolationWorldTransform(w);
    bs.motion->target = w;
    bs.tag.dynamic = !rb.kinematic_;
    // setMassProps with zero mass marks the body static in Bullet, so both flags are cleared here
    // before the kinematic one is set.
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (rb.kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    bs.dirty = false;
    bs.hasPrev = false;
    ApplyMaterial(rb);
    BodySettingsChanged(rb);
    AddBodyToWorld(rb);
    body.activate(true);
    // Recording the versions last marks the body and its children as undisturbed from this pose
    // on.
    bs.version = rb.GetTransform().Version();
    for (Collider* c : bs.children) c->state_->version = c->GetTransform().Version();
}

void WorldImpl::ApplyMaterial(Rigidbody& rb) {
    BodyState& bs = *rb.state_;
    Collider* first = bs.children.empty() ? nullptr : bs.children.front();
    // The fallbacks for a body without colliders equal a new collider's defaults.
    bs.body->setFriction(first ? first->Friction() : 0.6f);
    bs.body->setRestitution(first ? first->Bounciness() : 0.0f);
}

void WorldImpl::ApplyDamping(Rigidbody& rb, float dt) {
    BodyState& bs = *rb.state_;
    bs.body->setDamping(DampingFor(rb.drag_, dt), DampingFor(rb.angularDrag_, dt));
    // Damping depends on the step length, so the dt it was computed for is kept.
    bs.dampingDt = dt;
}

void WorldImpl::BodySettingsChanged(Rigidbody& rb) {
    BodyState& bs = *rb.state_;
    btRigidBody& body = *bs.body;
    // Before a step has set `lastDt_`, the configured fixed step stands in.
    float dt = lastDt_ > 0.0f ? lastDt_ : Time::FixedDeltaTime();
    ApplyDamping(rb, dt);
    int flags = body.getFlags();
    if (rb.useGravity_) {
        body.setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(Physics::Gravity()));
    } else {
        // Without this flag Bullet would set the world's gravity again when the body is added,
        // undoing the zero below.
        body.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    body.setAngularFactor(rb.freezeRotation_ ? 0.0f : 1.0f);
    if (rb.detection_ == CollisionDetectionMode::Continuous && !bs.children.empty()) {
        btVector3 mn, mx;
        body.getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 size = mx - mn;
        // The smallest side sets both values: at 1 m, sweeping starts once a step moves the body
        // 0.25 m, with a sphere of radius 0.4 that still fits inside.
        float smallest = std::min({size.x(), size.y(), size.z()});
        body.setCcdMotionThreshold(std::max(smallest * 0.25f, 1e-3f));
        body.setCcdSweptSphereRadius(std::max(smallest * 0.4f, 1e-3f));
    } else {
        // A threshold of zero turns Bullet's continuous detection off.
        body.setCcdMotionThreshold(0.0f);
        body.setCcdSweptSphereRadius(0.0f);
    }
    // Kinematic bodies must not fall asleep. Going back needs forceActivationState, since
    // setActivationState does not leave DISABLE_DEACTIVATION.
    if (rb.kinematic_) body.setActivationState(DISABLE_DEACTIVATION);
    else if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
}

void WorldImpl::BodyKinematicChanged(Rigidbody& rb) {
    BodyState& bs = *rb.state_;
    bool undisturbed = bs.inWorld && bs.version == rb.GetTransform().Version();
    // `tag.dynamic` still holds the previous mode here, which is how the change is recognised; it
    // is updated further down.
    if (undisturbed && bs.tag.dynamic && rb.kinematic_) {
        // Dynamic to kinematic: stop where the simulation left it.
        Pose p = FromBt(bs.body->getWorldTransform()) * bs.com.Inverse();
        rb.GetTransform().SetPositionAndRotation(p.position, p.rotation);
        // Writing the Transform changes its version, so it is recorded again to keep RebuildBody
        // from seeing an outside move.
        bs.version = rb.GetTransform().Version();
    }
    bs.body->setLinearVelocity(btVector3(0, 0, 0));
    bs.body->setAngularVelocity(btVector3(0, 0, 0));
    bs.body->clearForces();
    bs.tag.dynamic = !rb.kinematic_;
    // Kinematic and dynamic bodies pair with different objects: re-enter the broadphase.
    RebuildBody(rb);
    bs.body->setLinearVelocity(btVector3(0, 0, 0));
    bs.body->setAngularVelocity(btVector3(0, 0, 0));
}

}  // namespace engine::detail
