/*
 * Copies the collision objects of a PhysicsWorld into a private Bullet world and steps that copy
 * on its own clock. The constructor reads the source once and fills the body, static, sweep and
 * ray lists, which later calls do not extend. Advance turns frame time into fixed steps, and
 * Impl::Step replays the stored sweeps and rays before simulating. Collision shapes stay borrowed
 * from the source, while bodies, motion states and static objects belong to Impl.
 */
#include "engine/Physics/PhysicsBaseline.h"

#include <vector>

#include "engine/Core/Object.h"
#include "engine/Core/Transform.h"
#include "engine/Physics/Detail/Bullet.h"
#include "engine/Physics/Detail/WorldImpl.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Physics/WheelCollider.h"

namespace engine {

using detail::ToBt;

// Member order matters: world takes the addresses of the four members above it, and destruction
// runs in reverse, so bodies die before the motion states they point to.
struct PhysicsBaseline::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    struct Sweeper {
        const btConvexShape* shape;
        btTransform pose;
    };
    std::vector<Sweeper> sweepers;
    struct WheelRay {
        btVector3 from, to;
    };
    std::vector<WheelRay> wheelRays;
    float accumulator = 0.0f;
    int dynamicCount = 0;

    // Runs before the members are destroyed, so the world lets go of its raw object pointers while
    // the objects still exist.
    ~Impl() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& s : statics) world.removeCollisionObject(s.get());
    }

    void Step(float dt) {
        // The characters' sweep and the wheels' rays, as our step makes them before simulating.
        for (const Sweeper& s : sweepers) {
            // The pose is the one captured at construction, so each step sweeps the same short
            // path and the callback's result is dropped; the query is made for its cost.
            btTransform to = s.pose;
            to.setOrigin(s.pose.getOrigin() + btVector3(0.05f, -0.1f, 0.05f));
            btCollisionWorld::ClosestConvexResultCallback cb(s.pose.getOrigin(), to.getOrigin());
            world.convexSweepTest(s.shape, s.pose, to, cb);
        }
        for (const WheelRay& r : wheelRays) {
            btCollisionWorld::ClosestRayResultCallback cb(r.from, r.to);
            world.rayTest(r.from, r.to, cb);
        }
        // Zero substeps makes Bullet simulate exactly dt once, without its own accumulator;
        // Advance already does the splitting.
        world.stepSimulation(dt, 0, dt);
    }
};

PhysicsBaseline::PhysicsBaseline(PhysicsWorld& source) : impl_(std::make_unique<Impl>()) {
    Impl& I = *impl_;
    btDiscreteDynamicsWorld& from = source.Impl().Bt();
    // Must precede the copying loop, because addRigidBody gives a body the world's gravity as it
    // is added.
    I.world.setGravity(from.getGravity());
    const btCollisionObjectArray& objects = from.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* o = objects[i];
        const auto* tag = static_cast<const detail::ObjectTag*>(o->getUserPointer());
        btCollisionShape* shape = const_cast<btCollisionShape*>(o->getCollisionShape());
        if (!shape) continue;
        const btRigidBody* rb = btRigidBody::upcast(o);
        // Everything that fails this test, kinematic bodies included, becomes a plain static copy
        // below.
        if (rb && !rb->isStaticOrKinematicObject() && rb->getInvMass() > 0.0f) {
            const btScalar mass = 1.0f / rb->getInvMass();
            btVector3 inertia(0, 0, 0);
            // Inertia is recomputed from the shape and mass, not read from the source body.
            shape->calculateLocalInertia(mass, inertia);
            I.motions.push_back(std::make_unique<btDefaultMotionState>(rb->getWorldTransform()));
            btRigidBody::btRigidBodyConstructionInfo info(mass, I.motions.back().get(), shape, inertia);
            info.m_linearDamping = rb->getLinearDamping();
            info.m_angularDamping = rb->getAngularDamping();
            info.m_friction = rb->getFriction();
            auto body = std::make_unique<btRigidBody>(info);
            body->setLinearVelocity(rb->getLinearVelocity());
            body->setAngularVelocity(rb->getAngularVelocity());
            // A new body starts awake, so sleeping ones are put back to sleep to keep the starting
            // load alike.
            if (!rb->isActive()) body->setActivationState(ISLAND_SLEEPING);
            I.world.addRigidBody(body.get());
            I.bodies.push_back(std::move(body));
            ++I.dynamicCount;
            continue;
        }
        auto copy = std::make_unique<btCollisionObject>();
        copy->setCollisionShape(shape);
        copy->setWorldTransform(o->getWorldTransform());
        copy->setCollisionFlags(o->getCollisionFlags());
        // Static copies are masked against their own group, so they pair with dynamic bodies but
        // not with one another.
        I.world.addCollisionObject(copy.get(), btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        // The isConvex test is what makes the downcast valid. A character lands in both sweepers
        // and statics, so both counts include it.
        if (tag && tag->kind == detail::ObjectTag::Kind::Character && shape->isConvex()) {
            I.sweepers.push_back({static_cast<const btConvexShape*>(shape), o->getWorldTransform()});
        }
        I.statics.push_back(std::move(copy));
    }
    for (WheelCollider* w : source.Impl().Wheels()) {
        if (!w || !w->IsActiveAndEnabled()) continue;
        const Transform& t = w->GetTransform();
        const Vec3 top = t.Position();
        // The ray spans suspension plus radius: 0.3 and 0.35 with up (0,1,0) give a ray 0.65 long,
        // straight down.
        const Vec3 down = -t.Up() * (w->suspensionDistance + w->radius);
        I.wheelRays.push_back({ToBt(top), ToBt(top + down)});
    }
}

PhysicsBaseline::~PhysicsBaseline() = default;

void PhysicsBaseline::Advance(float dt, float fixedStep) {
    Impl& I = *impl_;
    // The negated comparisons also turn away NaN.
    if (!(fixedStep > 0.0f) || !(dt > 0.0f)) return;
    I.accumulator += dt;
    for (int steps = 0; I.accumulator >= fixedStep && steps < 8; ++steps) {
        I.Step(fixedStep);
        I.accumulator -= fixedStep;
    }
    // True only when the 8-step cap ended the loop. With a step of 0.02, dt 0.05 runs two steps
    // and keeps about 0.01, while dt 1.0 runs eight and drops the remaining 0.84, so the backlog
    // cannot grow from call to call.
    if (I.accumulator > fixedStep) I.accumulator = 0.0f;
}

int PhysicsBaseline::DynamicBodies() const { return impl_->dynamicCount; }
int PhysicsBaseline::StaticObjects() const { return static_cast<int>(impl_->statics.size()); }
int PhysicsBaseline::Sweeps() const { return static_cast<int>(impl_->sweepers.size()); }
int PhysicsBaseline::WheelRays() const { return static_cast<int>(impl_->wheelRays.size()); }

}  // namespace engine
