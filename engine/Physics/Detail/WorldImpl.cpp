// The world's filters, collider registration, pose syncing and the fixed step.
#include "engine/Physics/Detail/WorldImpl.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Time.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Joint.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Physics/Rigidbody.h"

namespace engine::detail {

// Keeps a Bullet world in agreement with the engine's colliders, bodies and transforms, and
// advances it one fixed step at a time. AddCollider builds a shape and either hangs it in a body's
// compound or gives it an object of its own. Step then carries moved transforms into Bullet,
// simulates, and writes the resulting poses back. Transform version counters tie the two
// directions together: a version that differs from the recorded one means a move by hand, so code
// here that writes a transform must record the new version afterwards.
Pose TransformPose(const Transform& t) {
    Pose p;
    p.position = t.Position();
    p.rotation = t.Rotation();
    return p;
}

// ---- Filters ----

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const ObjectTag* a = TagOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const ObjectTag* b = TagOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    // An object without a tag falls back to Bullet's usual test, where each side's group must be
    // in the other's mask.
    if (!a || !b) {
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
               (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    }
    // The null check matters: two free objects both have a null body and must not count as parts
    // of one body. A trigger riding on a body carries that body in its tag, so it never pairs with
    // its own carrier.
    if (a->body && a->body == b->body) return false;
    // A trigger collider without a body is also of kind Static, so two such triggers do not pair
    // with each other, while one of them and a kinematic body do, through the last line.
    if (a->kind == ObjectTag::Kind::Static && b->kind == ObjectTag::Kind::Static) return false;
    if (a->dynamic || b->dynamic) return true;
    // Neither simulated (kinematic bodies, capsules, riding triggers, statics): only triggers care.
    return a->trigger || b->trigger;
}

bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    if (!btCollisionDispatcher::needsCollision(a, b)) return false;
    const ObjectTag* ta = TagOf(a);
    const ObjectTag* tb = TagOf(b);
    if (!ta || !tb) return true;
    // Repeats the broadphase rule for one body's own objects, before the layer matrix and the
    // ignored pairs are consulted.
    if (ta->body && ta->body == tb->body) return false;
    if (ta->collider && tb->collider) return world_.CollidersMayTouch(*ta->collider, *tb->collider);
    return true;  // compound children are checked pair by pair
}

// Bullet passes nothing but the two shapes, so the colliders come from the shapes' user pointers
// and the world from the first collider. Shapes that cannot be traced to registered colliders are
// allowed to collide.
bool WorldImpl::ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* ca = static_cast<const Collider*>(a->getUserPointer());
    const auto* cb = static_cast<const Collider*>(b->getUserPointer());
    if (!ca || !cb || ca == cb) return true;
    const ColliderState* sa = ca->state_.get();
    const ColliderState* sb = cb->state_.get();
    if (!sa || !sb || !ca->world_) return true;
    if (sa->body && sa->body == sb->body) return false;
    return ca->world_->CollidersMayTouch(*ca, *cb);
}

// Layers are read live from the objects, not from the synced copies in ColliderState. The copies
// serve to notice a change and clear contacts that were cached under the old layers.
bool WorldImpl::CollidersMayTouch(const Collider& a, const Collider& b) const {
    if (!LayersCollide(a.GetObject().Layer(), b.GetObject().Layer())) return false;
    return !IsIgnored(a, b);
}

// The key puts the smaller id first, so the order of the arguments does not matter: ids 9 and 4
// look up {4, 9} either way round. SetIgnore builds its keys the same way and the two must stay
// alike.
bool WorldImpl::IsIgnored(const Collider& a, const Collider& b) const {
    if (ignored_.empty()) return false;
    std::uint64_t x = a.ColliderId(), y = b.ColliderId();
    return ignored_.count(IgnoreKey{std::min(x, y), std::max(x, y)}) != 0;
}

void WorldImpl::SetIgnore(Collider& a, Collider& b, bool ignore) {
    std::uint64_t x = a.ColliderId(), y = b.ColliderId();
    IgnoreKey key{std::min(x, y), std::max(x, y)};
    // True only when the set really changed: emplace reports false for a pair already ignored, and
    // erase returns 0 for one that was not. A repeated call therefore leaves the contacts alone.
    bool changed = ignore ? ignored_.emplace(key, 1).second : ignored_.erase(key) > 0;
    if (!changed) return;
    // Contacts start afresh either way: drop the cached ones of both colliders' objects.
    for (Collider* c : {&a, &b}) {
        ColliderState* st = c->State();
        if (!st) continue;
        if (st->object) CleanPairs(st->object.get());
        // A compound child has no Bullet object of its own, so the pairs of its whole body are
        // cleaned, contacts of sibling colliders included.
        if (st->childIndex >= 0 && st->body && st->body->State()) CleanPairs(st->body->State()->body.get());
    }
}

// ---- Construction ----

WorldImpl::WorldImpl(PhysicsWorld& owner) : owner_(owner) {
    // These two hooks are global to Bullet, not per world. Each world installs the same static
    // function, which is why it has to find its world through the colliders.
    gCompoundChildShapePairCallback = &WorldImpl::ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &WorldImpl::ChildPairAllowed;
    // The world is given raw pointers to the dispatcher, broadphase, solver and configuration. The
    // members are declared in this order too, so world_ is destroyed before the parts it uses.
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<Dispatcher>(config_.get(), *this);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    filter_ = std::make_unique<PairFilter>();
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    // Static colliders are moved by hand (with their bounds updated then), so only awake
    // objects need their bounds refreshed every step.
    world_->setForceUpdateAllAabbs(false);
    world_->getSolverInfo().m_numIterations = 10;
    ApplySettings();
}

WorldImpl::~WorldImpl() {
    // Whatever is still registered (objects moved to another scene and left behind) lets go of
    // this world before it goes.
    while (!joints_.empty()) RemoveJoint(*joints_.back());
    while (!wheels_.empty()) RemoveWheel(*wheels_.back());
    // Works from the back without DetachChild, since rebuilding a compound or marking the body
    // dirty has no use here. Joints and wheels have already gone, because joints hold pointers to
    // bodies.
    while (!bodies_.empty()) {
        Rigidbody& rb = *bodies_.back();
        BodyState& bs = *rb.state_;
        for (Collider* c : bs.children) {
            c->state_.reset();
            c->world_ = nullptr;
        }
        bs.children.clear();
        while (!bs.triggers.empty()) RemoveCollider(*bs.triggers.back());
        if (bs.inWorld) world_->removeRigidBody(bs.body.get());
        bodies_.pop_back();
        // Must follow the removal of the riding triggers: RemoveStandalone takes each of them out
        // of this state's trigger list, and that is what lets the loop above end.
        rb.state_.reset();
        rb.world_ = nullptr;
    }
    while (!standalone_.empty()) RemoveCollider(*standalone_.back());
    tracker_.Clear();
}

WorldImpl& WorldImpl::For(Scene& scene) { return PhysicsWorld::Of(scene).Impl(); }

// A body counts only once it is registered in this world. Until then its colliders are treated as
// having none, and AddCollider makes them static, so bodies should be added first.
Rigidbody* WorldImpl::FindBodyFor(Collider& c) const {
    Rigidbody* rb = c.GetObject().GetComponentInParent<Rigidbody>();
    if (rb && rb->state_ && rb->world_ == this) return rb;
    return nullptr;
}

// Frees the cached algorithms and contacts of the object's pairs but leaves the pairs themselves
// overlapping, so the next step computes their contacts anew. An object that is not in the
// broadphase has no handle and is skipped.
void WorldImpl::CleanPairs(btCollisionObject* obj) {
    if (obj && obj->getBroadphaseHandle()) {
        broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(obj->getBroadphaseHandle(), dispatcher_.get());
    }
}

// ---- Colliders ----

void WorldImpl::AddCollider(Collider& c) {
    if (c.state_) return;
    auto st = std::make_unique<ColliderState>();
    st->layer = c.GetObject().Layer();
    st->version = c.GetTransform().Version();
    c.world_ = this;
    // A character capsule stays a separate object even when its object sits under a rigidbody.
    Rigidbody* rb = c.IsCharacterCapsule() ? nullptr : FindBodyFor(c);
    bool forceConvex = false;
    // Kinematic bodies and triggers keep the exact mesh; the hull is used just for solid colliders
    // on simulated bodies.
    if (rb && !rb->IsKinematic() && !c.IsTrigger() && c.Shape().type == ColliderShape::Type::TriangleMesh) {
        Log::Warning("Physics", Str("'{}': a moving body cannot use a triangle mesh; its hull is used.", c.GetObject().Name()));
        forceConvex = true;
    }
    st->shape = BuildShape(c, *st, forceConvex);
    // The reference stays valid after the move below, because moving a unique_ptr does not move
    // the state it owns. The state has to be in c.state_ before registration, as code that walks
    // the lists reads it from there.
    ColliderState& ref = *st;
    c.state_ = std::move(st);
    if (c.IsCharacterCapsule()) {
        AddStandalone(c, ref, ObjectTag::Kind::Character, nullptr);
    } else if (rb && !c.IsTrigger() && ref.shape) {
        AttachChild(*rb, c, ref);
    } else if (rb) {
        // Takes riding triggers, and also a solid collider for which no shape could be built.
        // AddStandalone registers the latter in the list and stops before making an object.
        AddStandalone(c, ref, ObjectTag::Kind::Trigger, rb);
    } else {
        AddStandalone(c, ref, ObjectTag::Kind::Static, nullptr);
    }
}

void WorldImpl::AddStandalone(Collider& c, ColliderState& st, ObjectTag::Kind kind, Rigidbody* rider) {
    st.tag.kind = kind;
    st.tag.trigger = c.IsTrigger();
    st.tag.collider = &c;
    st.tag.body = rider;
    st.body = rider;
    st.registryIndex = static_cast<int>(standalone_.size());
    standalone_.push_back(&c);
    if (!st.shape) return;  // a mesh collider without a mesh: registered, nothing to collide
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(st.shape.get());
    // Bullet keeps this address, and the tag lives inside the ColliderState, so the object must
    // leave the world before that state is freed.
    obj->setUserPointer(&st.tag);
    obj->setFriction(c.Friction());
    obj->setRestitution(c.Bounciness());
    int flags = obj->getCollisionFlags();
    if (kind == ObjectTag::Kind::Static) {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        // Asleep, as the world puts its static rigid bodies: the step then leaves its bounds
        // alone (SyncStandalone refreshes them when it is moved), while awake bodies still
        // collide with it and queries still see it.
        obj->setActivationState(ISLAND_SLEEPING);
    } else {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        obj->setActivationState(DISABLE_DEACTIVATION);
    }
    if (c.IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    Pose pose = c.ShapeWorldPose();
    if (rider) {
        BodyState& bs = *rider->state_;
        Pose bodyObject = TransformPose(rider->GetTransform());
        st.relToBodyObject = bodyObject.Inverse() * pose;
        bs.triggers.push_back(&c);
        // The body's simulated pose can differ from its transform, so the trigger is placed from
        // the former. With a centre of mass at (0,1,0) and the Bullet body at (0,6,0), the object
        // origin is (0,5,0), and a trigger 2 ahead of it lands at (0,5,2) when nothing is rotated.
        if (bs.body) pose = FromBt(bs.body->getWorldTransform()) * bs.com.Inverse() * st.relToBodyObject;
    }
    obj->setWorldTransform(ToBt(pose));
    obj->setInterpolationWorldTransform(ToBt(pose));
    // Group 1 with a full mask shuts nothing out by itself; between tagged objects, PairFilter
    // decides from the tags.
    world_->addCollisionObject(obj.get(), 1, -1);
    st.object = std::move(obj);
}

void WorldImpl::RemoveStandalone(Collider& c, ColliderState& st) {
    if (st.object) world_->removeCollisionObject(st.object.get());
    st.object.reset();
    if (st.registryIndex >= 0) {
        size_t i = static_cast<size_t>(st.registryIndex);
        // Removal by swapping with the last entry: taking slot 1 out of five moves the entry of
        // slot 4 into slot 1 and renumbers it. When the collider is itself the last, it is swapped
        // with itself, so its index may be set to -1 only after this.
        standalone_[i] = standalone_.back();
        standalone_[i]->state_->registryIndex = static_cast<int>(i);
        standalone_.pop_back();
        st.registryIndex = -1;
    }
    if (st.body && st.body->state_) std::erase(st.body->state_->triggers, &c);
    st.body = nullptr;
}

void WorldImpl::AttachChild(Rigidbody& rb, Collider& c, ColliderState& st) {
    BodyState& bs = *rb.state_;
    st.tag.kind = ObjectTag::Kind::Body;
    st.tag.collider = &c;
    st.body = &rb;
    // Read before the push, so it is the slot the collider gets both in children and in the
    // compound. The two appends must stay together, since DetachChild uses one index for both.
    st.childIndex = static_cast<int>(bs.children.size());
    st.relToBodyObject = TransformPose(rb.GetTransform()).Inverse() * c.ShapeWorldPose();
    bs.children.push_back(&c);
    // Bullet takes a body's origin as its centre of mass, so child poses are stored relative to
    // that point. With the centre at (0,1,0), a collider at (0,3,0) in the object's frame becomes
    // a child at (0,2,0).
    bs.compound->addChildShape(ToBt(bs.com.Inverse() * st.relToBodyObject), st.shape.get());
    MarkBodyDirty(rb);
    CleanPairs(bs.body.get());
}

void WorldImpl::DetachChild(Rigidbody& rb, Collider& c, ColliderState& st) {
    BodyState& bs = *rb.state_;
    int i = st.childIndex;
    if (bs.direct) {
        // The body must not keep pointing at a shape that is about to go.
        bs.direct = false;
        // A tag without a collider makes the dispatcher let the body through, which leaves the
        // decision to ChildPairAllowed for each child. That suits the compound it is switched to
        // here.
        bs.tag.collider = nullptr;
        bs.body->setCollisionShape(bs.compound.get());
        if (bs.inWorld) world_->updateSingleAabb(bs.body.get());
    }
    if (i >= 0 && i < static_cast<int>(bs.children.size()) && bs.children[static_cast<size_t>(i)] == &c) {
        // Same swap-with-last as Bullet's, so the slots stay aligned.
        bs.compound->removeChildShapeByIndex(i);
        bs.children[static_cast<size_t>(i)] = bs.children.back();
        bs.children[static_cast<size_t>(i)]->state_->childIndex = i;
        bs.children.pop_back();
    }
    st.childIndex = -1;
    st.body = nullptr;
    MarkBodyDirty(rb);
    CleanPairs(bs.body.get());
}

void WorldImpl::RemoveCollider(Collider& c) {
    ColliderState* st = c.state_.get();
    if (!st) {
        c.world_ = nullptr;
        return;
    }
    // Comes before the state is freed, because the count of tracked pairs is kept in that state.
    tracker_.Remove(c);
    if (st->childIndex >= 0 && st->body) {
        DetachChild(*st->body, c, *st);
    } else {
        RemoveStandalone(c, *st);
    }
    // Leaving the world forgets the ignored pairs that name this collider. RebuildCollider
    // detaches by itself instead of calling this method, and so keeps them.
    if (!ignored_.empty()) {
        std::uint64_t id = c.ColliderId();
        std::erase_if(ignored_, [id](const auto& kv) { return kv.first.lo == id || kv.first.hi == id; });
    }
    c.state_.reset();
    c.world_ = nullptr;
}

void WorldImpl::RebuildCollider(Collider& c) {
    ColliderState* st = c.state_.get();
    if (!st) return;
    // Keep contact pairs and ignored pairs: the collider is the same, only its shape changed.
    int pairs = st->pairCount;
    if (st->childIndex >= 0 && st->body) {
        DetachChild(*st->body, c, *st);
    } else {
        RemoveStandalone(c, *st);
    }
    // AddCollider returns at once when a state exists, so the old one has to go first. The new
    // state starts with a pair count of 0, and the saved count is put back for the pairs the
    // tracker still holds.
    c.state_.reset();
    AddCollider(c);
    if (c.state_) c.state_->pairCount = pairs;
}

void WorldImpl::Flush() {
    if (!dirtyBodies_.empty()) {
        std::vector<Rigidbody*> list;
        // The list is taken over before the loop, so a body marked dirty during a rebuild goes
        // into the fresh list and cannot disturb this iteration.
        list.swap(dirtyBodies_);
        for (Rigidbody* rb : list) {
            if (rb->state_ && rb->state_->dirty) RebuildBody(*rb);
        }
    }
    // Joints follow the bodies so that BuildJoint meets bodies that are already rebuilt.
    if (jointsDirty_) {
        jointsDirty_ = false;
        for (size_t i = 0; i < joints_.size(); ++i) {
            Joint& j = *joints_[i];
            if (j.state_->dirty) BuildJoint(j);
        }
    }
}

// ---- The step ----

void WorldImpl::ApplySettings() {
    unsigned v = Physics::SettingsVersion();
    if (v == settingsVersion_) return;
    // The member starts at ~0u, which marks the call from the constructor. There are no cached
    // contacts to clear at that point.
    bool first = settingsVersion_ == ~0u;
    settingsVersion_ = v;
    btVector3 g = ToBt(Physics::Gravity());
    world_->setGravity(g);
    // Bullet's own setter hands new gravity to awake bodies only, so the bodies that use gravity
    // are given it here whether they sleep or not.
    for (Rigidbody* rb : bodies_) {
        if (rb->useGravity_) rb->state_->body->setGravity(g);
    }
    if (first) return;
    // The matrix may have changed: every cached contact is recomputed under the new rules.
    btBroadphasePairArray& pairs = broadphase_->getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) broadphase_->getOverlappingPairCache()->cleanOverlappingPair(pairs[i], dispatcher_.get());
}

void WorldImpl::SyncStandalone(Collider& c, ColliderState& st) {
    btCollisionObject* obj = st.object.get();
    // Colliders of kind Trigger follow their body's simulated pose in RideTriggers, not their own
    // transform.
    if (!obj || st.tag.kind == ObjectTag::Kind::Trigger) return;
    int layer = c.GetObject().Layer();
    if (layer != st.layer) {
        st.layer = layer;
        CleanPairs(obj);
    }
    std::uint64_t v = c.GetTransform().Version();
    if (v == st.version) return;
    st.version = v;
    // The old bounds must be read before the move, as updateSingleAabb overwrites them.
    btVector3 oldMin, oldMax;
    world_->getBroadphase()->getAabb(obj->getBroadphaseHandle(), oldMin, oldMax);
    btTransform t = ToBt(c.ShapeWorldPose());
    obj->setWorldTransform(t);
    obj->setInterpolationWorldTransform(t);
    world_->updateSingleAabb(obj);
    if (st.tag.kind == ObjectTag::Kind::Static) {
        // Bodies resting on a moved static collider must not sleep in mid air.
        btVector3 newMin, newMax;
        world_->getBroadphase()->getAabb(obj->getBroadphaseHandle(), newMin, newMax);
        // Joins the old and new bounds. A platform moved from heights 0 to 1 up to 5 to 6 gives 0
        // to 6, which wakes the bodies it left behind as well as those it now meets.
        oldMin.setMin(newMin);
        oldMax.setMax(newMax);
        WakeBodiesIn(oldMin, oldMax);
    }
}

void WorldImpl::SyncTransforms() {
    Flush();
    std::vector<Collider*> rebuild;
    for (Collider* c : standalone_) {
        ColliderState& st = *c->state_;
        // Scale is built into the shape, so a rescaled static collider needs a new one, not just a
        // new pose. The version is compared first to spare unmoved colliders the scale test.
        if (st.tag.kind == ObjectTag::Kind::Static && st.object && c->GetTransform().Version() != st.version &&
            c->ShapeScale() != st.builtScale) {
            // Rebuilding takes the collider out of standalone_ and appends it again, so it has to
            // wait until the loop over that list is done.
            rebuild.push_back(c);
            continue;
        }
        SyncStandalone(*c, st);
    }
    for (Collider* c : rebuild) RebuildCollider(*c);
    for (Rigidbody* rb : bodies_) {
        BodyState& bs = *rb->state_;
        if (!bs.inWorld || !rb->kinematic_) continue;
        std::uint64_t v = rb->GetTransform().Version();
        if (v == bs.version) continue;
        // Queries see kinematic bodies where their transforms are; the step still moves them smoothly.
        btTransform t = ToBt(TransformPose(rb->GetTransform()) * bs.com);
        bs.motion->target = t;
        // Neither bs.version nor the interpolation transform is touched. SyncBodies therefore
        // still sees the move, and Bullet still derives the body's velocity from the distance
        // between its interpolation transform and the target.
        bs.body->setWorldTransform(t);
        world_->updateSingleAabb(bs.body.get());
    }
}

void WorldImpl::Migrate(std::vector<Collider*>& colliders, std::vector<Rigidbody*>& bodies, std::vector<Joint*>& joints) {
    // Joints leave first and return last, because they refer to bodies.
    for (Joint* j : joints) RemoveJoint(*j);
    for (Rigidbody* rb : bodies) {
        // A copy, because RemoveCollider takes each child out of the body's own list.
        std::vector<Collider*> own = rb->state_->children;
        for (Collider* c : own) RemoveCollider(*c);
        RemoveBody(*rb);
        colliders.insert(colliders.end(), own.begin(), own.end());
    }
    for (Collider* c : colliders) {
        if (c->state_) RemoveCollider(*c);
    }
    // Join the worlds of the scenes they now belong to: bodies first, so colliders attach.
    for (Rigidbody* rb : bodies) {
        if (rb->IsActiveAndEnabled()) WorldImpl::For(rb->GetScene()).AddBody(*rb);
    }
    for (Collider* c : colliders) {
        // A collider that already has a state by now, for instance because its body's registration
        // took it in, is not added twice.
        if (c->IsActiveAndEnabled() && !c->state_) WorldImpl::For(c->GetScene()).AddCollider(*c);
    }
    for (Joint* j : joints) {
        if (j->IsActiveAndEnabled()) WorldImpl::For(j->GetScene()).AddJoint(*j);
    }
}

void WorldImpl::SyncBodies(float dt) {
    for (Rigidbody* rb : bodies_) {
        BodyState& bs = *rb->state_;
        if (!bs.inWorld) continue;
        btRigidBody& body = *bs.body;
        if (bs.dampingDt != dt) ApplyDamping(*rb, dt);
        int layer = rb->GetObject().Layer();
        bool layerChanged = layer != bs.layer;
        bs.layer = layer;
        for (Collider* c : bs.children) {
            ColliderState& st = *c->state_;
            int cl = c->GetObject().Layer();
            if (cl != st.layer) {
                st.layer = cl;
                layerChanged = true;
            }
        }
        if (layerChanged) CleanPairs(&body);
        Transform& t = rb->GetTransform();
        std::uint64_t v = t.Version();
        // A requested move wins over a change of the transform in the same step; the version
        // recorded below then covers both.
        if (bs.pendingMove) {
            bs.pendingMove = false;
            btTransform target = ToBt(bs.moveTarget * bs.com);
            if (rb->kinematic_) {
                bs.motion->target = target;
            } else {
                body.setCenterOfMassTransform(target);
                body.setInterpolationWorldTransform(target);
                // Without this, Interpolate would glide the object from its old place to the new
                // one. The next write-back starts afresh with two equal poses.
                bs.hasPrev = false;
            }
            body.activate(true);
        } else if (v != bs.version) {
            // Moved by hand: kinematic bodies travel there during the step (so what they push
            // gets their velocity); dynamic ones are put there.
            btTransform target = ToBt(TransformPose(t) * bs.com);
            if (rb->kinematic_) {
                bs.motion->target = target;
            } else {
                body.setCenterOfMassTransform(target);
                body.setInterpolationWorldTransform(target);
                bs.hasPrev = false;
            }
            body.activate(true);
            // Children on other objects may have moved relative to the body.
            for (Collider* c : bs.children) {
                ColliderState& st = *c->state_;
                if (&c->GetObject() == &rb->GetObject() || c->GetTransform().Version() == st.version) continue;
                Pose rel = TransformPose(t).Inverse() * c->ShapeWorldPose();
                st.version = c->GetTransform().Version();
                // A child's version can change just because the body carried it along, so the
                // relative pose decides. If both move by 3, nothing differs; if the child shifts
                // from 1 to 1.5 in the body's frame, 0.5 exceeds the limit and the body is
                // rebuilt. The small limits absorb rounding.
                if (glm::length(rel.position - st.relToBodyObject.position) > 1e-5f ||
                    QuatAngle(rel.rotation, st.relToBodyObject.rotation) > 1e-3f) {
                    st.relToBodyObject = rel;
                    MarkBodyDirty(*rb);
                }
            }
        }
        bs.version = v;
        // Recorded before Bullet runs, since solving contacts replaces these velocities.
        bs.preVelocity = FromBt(body.getLinearVelocity());
        bs.preAngular = FromBt(body.getAngularVelocity());
        bs.preCom = FromBt(body.getCenterOfMassPosition());
    }
}

void WorldImpl::RideTriggers() {
    for (Rigidbody* rb : bodies_) {
        BodyState& bs = *rb->state_;
        if (bs.triggers.empty() || !bs.inWorld) continue;
        Pose bodyObject = FromBt(bs.body->getWorldTransform()) * bs.com.Inverse();
        for (Collider* c : bs.triggers) {
            ColliderState& st = *c->state_;
            if (!st.object) continue;
            btTransform t = ToBt(bodyObject * st.relToBodyObject);
            st.object->setWorldTransform(t);
            st.object->setInterpolationWorldTransform(t);
            world_->updateSingleAabb(st.object.get());
        }
    }
}

void WorldImpl::WriteBack() {
    if (!bodiesSorted_) {
        // Parents before children: a child's world pose is only right once its parent is placed.
        std::stable_sort(bodies_.begin(), bodies_.end(),
                         [](Rigidbody* a, Rigidbody* b) { return a->state_->depth < b->state_->depth; });
        // The sort changes the slots, so the stored indices must be renumbered to match.
        for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->state_->registryIndex = static_cast<int>(i);
        bodiesSorted_ = true;
    }
    bool wrote = false;
    for (Rigidbody* rb : bodies_) {
        BodyState& bs = *rb->state_;
        // Sleeping bodies are not written, so their transforms keep their versions and cause no
        // syncing.
        if (!bs.inWorld || rb->kinematic_ || !bs.body->isActive()) continue;
        Pose p = FromBt(bs.body->getWorldTransform()) * bs.com.Inverse();
        // On the first write both poses are equal, so there is nothing to blend. After that, a
        // body going from x = 2 to x = 3 keeps 2 as the previous pose and 3 as the current one.
        bs.prevPose = bs.hasPrev ? bs.currPose : p;
        bs.currPose = p;
        bs.hasPrev = true;
        rb->GetTransform().SetPositionAndRotation(p.position, p.rotation);
        wrote = true;
    }
    if (!wrote) return;
    // Versions are read back only after all poses are written, because placing a parent can also
    // change objects below it. Otherwise the next SyncBodies would take these writes for moves by
    // hand.
    for (Rigidbody* rb : bodies_) {
        BodyState& bs = *rb->state_;
        bs.version = rb->GetTransform().Version();
        for (Collider* c : bs.children) c->state_->version = c->GetTransform().Version();
    }
}

void WorldImpl::Step(float dt) {
    // Written as a negation so that NaN is refused along with zero and negative values; isfinite
    // then refuses infinity.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    lastDt_ = dt;
    Flush();
    ApplySettings();
    // Objects that moved to another scene (kept across a load, re-parented) change worlds.
    std::vector<Collider*> leaving;
    std::vector<Rigidbody*> leavingBodies;
    std::vector<Collider*> rebuild;
    for (Collider* c : standalone_) {
        ColliderState& st = *c->state_;
        if (scene_ && &c->GetScene() != scene_) {
            leaving.push_back(c);
            continue;
        }
        if (st.tag.kind == ObjectTag::Kind::Static && st.object && c->GetTransform().Version() != st.version &&
            c->ShapeScale() != st.builtScale) {
            rebuild.push_back(c);
            continue;
        }
        SyncStandalone(*c, st);
    }
    std::vector<Joint*> leavingJoints;
    if (scene_) {
        for (Rigidbody* rb : bodies_) {
            if (&rb->GetScene() != scene_) leavingBodies.push_back(rb);
        }
        for (Joint* j : joints_) {
            if (&j->GetScene() != scene_) leavingJoints.push_back(j);
        }
    }
    if (!leaving.empty() || !leavingBodies.empty() || !leavingJoints.empty()) Migrate(leaving, leavingBodies, leavingJoints);
    for (Collider* c : rebuild) RebuildCollider(*c);
    SyncBodies(dt);
    // A second flush, for bodies that SyncBodies marked dirty when a child had shifted.
    Flush();
    RideTriggers();
    StepWheels(dt);
    // With 0 substeps Bullet advances by exactly dt once, without a time accumulator of its own.
    world_->stepSimulation(dt, 0, dt);
    WriteBack();
    // Runs again so that queries after the step find the triggers where their bodies ended up.
    RideTriggers();
    GatherContacts();
    for (Joint* j : joints_) {
        JointState& js = *j->state_;
        // Bullet disables a constraint when its impulse passes the breaking threshold, so a
        // disabled one here is taken as broken.
        if (js.constraint && !js.constraint->isEnabled()) {
            j->broken_ = true;
            DestroyJointConstraint(*j);
            brokenJoints_.push_back(j);
        }
    }
}

void WorldImpl::Interpolate() {
    const TimeState& ts = Time::Mutable();
    // The share of the next fixed step that has already passed. With 0.005 s accumulated and a
    // step of 0.02 s, alpha is 0.25, and a body that went from 2 to 6 is shown at 3. Without a
    // step length the current pose is used.
    float alpha = ts.fixedDelta > 0.0f ? Clamp01(static_cast<float>(ts.fixedAccumulator / ts.fixedDelta)) : 1.0f;
    for (Rigidbody* rb : bodies_) {
        BodyState& bs = *rb->state_;
        if (rb->interpolation_ != RigidbodyInterpolation::Interpolate || rb->kinematic_ || !bs.hasPrev || !bs.inWorld) continue;
        Transform& t = rb->GetTransform();
        if (t.Version() != bs.version) continue;  // moved by hand since the step: leave it
        Vec3 p = Lerp(bs.prevPose.position, bs.currPose.position, alpha);
        Quat q = Slerp(bs.prevPose.rotation, bs.currPose.rotation, alpha);
        t.SetPositionAndRotation(p, q);
        // The blended pose is for display. Unless its version is recorded, the next SyncBodies
        // would put the simulated body back at it.
        bs.version = t.Version();
        for (Collider* c : bs.children) c->state_->version = c->GetTransform().Version();
    }
}

int WorldImpl::AwakeBodyCount() const {
    int n = 0;
    for (Rigidbody* rb : bodies_) {
        const BodyState& bs = *rb->state_;
        if (bs.inWorld && !rb->kinematic_ && bs.body->isActive()) ++n;
    }
    return n;
}

void WorldImpl::WakeBodiesIn(const btVector3& min, const btVector3& max) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
            // The test goes by bounding boxes, so a body merely close by may wake too. Objects
            // that are not rigid bodies give null from upcast and are passed over.
            if (auto* body = btRigidBody::upcast(obj); body && !body->isStaticOrKinematicObject()) body->activate(true);
            return true;
        }
    } waker;
    broadphase_->aabbTest(min, max, waker);
}

}  // namespace engine::detail
