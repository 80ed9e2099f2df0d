#pragma once
// Private to engine/Physics: the Bullet side of a PhysicsWorld and the per-component state that
// ties our components to Bullet objects.
//
// Every Bullet collision object carries an ObjectTag as its user pointer; every collider shape
// carries its Collider. A body's colliders are children of one btCompoundShape, in the order of
// BodyState::children (kept in step with Bullet's swap-with-last removal); a body with a single
// convex collider and no centre of mass of its own uses that shape directly (Bullet only sweeps
// convex bodies for continuous collision). Trigger colliders are never compound children: each
// has its own object with no contact response, riding on its body when it has one.
// Structural changes to a body (colliders added or removed, mass, the centre of mass) are
// batched: the body is marked dirty and rebuilt by Flush, which runs before every step, every
// query and every body call that reads or changes Bullet state.
//
// Pairs: the broadphase filter decides which kinds of objects pair at all (two statics never;
// without a simulated body, only when one is a trigger); the layer matrix and ignored pairs are
// checked in the narrow phase (the dispatcher, and the compound child-pair callbacks), so a
// change there only needs the cached contacts cleared.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/Physics/Collision.h"
#include "engine/Physics/Detail/Bullet.h"
#include "engine/Physics/Physics.h"

namespace engine {
class Collider;
class Rigidbody;
class CharacterController;
class Joint;
class WheelCollider;
class Scene;
class PhysicsWorld;
class CollisionMesh;
class Transform;
}  // namespace engine

namespace engine::detail {

class WorldImpl;

struct ObjectTag {
    enum class Kind : std::uint8_t { Static, Body, Trigger, Character };
    Kind kind = Kind::Static;
    bool trigger = false;
    bool dynamic = false;        // a body that is simulated (not kinematic)
    Collider* collider = nullptr;  // single-collider objects (a body using its only collider directly too)
    Rigidbody* body = nullptr;     // Body: the body itself; Trigger: the body it rides on (or null)
};

struct ColliderState {
    std::shared_ptr<const CollisionMesh> mesh;  // keeps mesh data alive while Bullet refers to it
    std::shared_ptr<void> cooked;               // shared prepared mesh data
    std::unique_ptr<btCollisionShape> shape;    // user pointer: the collider
    std::unique_ptr<btCollisionObject> object;  // standalone objects (static, trigger, character)
    ObjectTag tag;
    Rigidbody* body = nullptr;  // the attached body (compound child, or trigger riding on it)
    int childIndex = -1;        // slot in the body's compound
    int registryIndex = -1;     // slot in the world's standalone list
    Pose relToBodyObject;       // shape frame in the body object's frame
    Vec3 builtScale{1.0f};
    std::uint64_t version = 0;  // transform version last synced
    int layer = 0;
    int pairCount = 0;          // tracked contact pairs involving this collider
};

class KinematicMotion : public btMotionState {
public:
    btTransform target = btTransform::getIdentity();
    void getWorldTransform(btTransform& t) const override { t = target; }
    void setWorldTransform(const btTransform&) override {}
};

struct BodyState {
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<KinematicMotion> motion;
    std::unique_ptr<btRigidBody> body;
    ObjectTag tag;
    std::vector<Collider*> children;  // aligned with the compound's children
    std::vector<Collider*> triggers;  // trigger colliders riding on this body
    Pose com;                         // centre-of-mass frame in the object's frame
    Vec3 inertia{0.0f};
    Vec3 preVelocity{0.0f}, preAngular{0.0f}, preCom{0.0f};  // before the current step
    Pose prevPose, currPose;          // object poses of the last two steps, for interpolation
    bool hasPrev = false;
    std::uint64_t version = 0;        // transform version last synced or written
    int layer = 0;
    int registryIndex = -1;
    int depth = 0;                    // hierarchy depth, parents are written back first
    bool dirty = false;
    bool inWorld = false;
    bool direct = false;              // one convex collider: its shape is the body's (Bullet's CCD needs that)
    bool pendingMove = false;         // MovePosition/MoveRotation target waiting for the step
    Pose moveTarget;
    float dampingDt = 0.0f;
};

struct JointState {
    std::unique_ptr<btTypedConstraint> constraint;
    Rigidbody* bodyA = nullptr;
    Rigidbody* bodyB = nullptr;
    bool framesSet = false;
    Pose frameOwn;    // joint frame in the own object's frame
    Pose frameOther;  // joint frame in the connected object's frame (world frame without one)
    int registryIndex = -1;
    bool dirty = true;
};

// Tracks contact and trigger pairs across steps and queues their calls.
class ContactTracker {
public:
    enum class Phase : std::uint8_t { Enter, Stay, Exit };
    struct ContactData {
        int count = 0;
        std::array<ContactPoint, Collision::MaxContacts> points{};  // normals point from b to a
        Vec3 impulseOnA{0.0f};
        Vec3 relVelocity{0.0f};  // b minus a
    };
    struct Event {
        Phase phase;
        bool trigger;
        Ref<Collider> a, b;
        ContactData data;
    };

    void BeginStep() { ++stamp_; }
    // Marks the pair as touching this step; returns the index of its queued event (-1 when
    // none: a stay of two sleeping objects). Event data is seen from the pair's lower-id
    // collider; `swapped` tells whether that is `b`.
    int Touch(Collider& a, Collider& b, bool trigger, bool deliverStay, bool& swapped);
    ContactData& Data(int event) { return events_[static_cast<size_t>(event)].data; }
    void EndStep();
    // Ends every pair of a collider leaving the world (Exit queued for both sides).
    void Remove(Collider& c);
    void Clear();
    std::vector<Event> TakeEvents() {
        std::vector<Event> out;
        out.swap(events_);
        return out;
    }
    size_t PairCount() const { return pairs_.size(); }

private:
    struct Key {
        std::uint64_t lo, hi;
        bool operator==(const Key& o) const { return lo == o.lo && hi == o.hi; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return std::hash<std::uint64_t>()(k.lo * 0x9E3779B97F4A7C15ull ^ k.hi); }
    };
    struct Pair {
        Collider* a;  // lower id
        Collider* b;
        bool trigger;
        std::uint32_t seen;
        int eventIndex;  // event queued for this pair in the current step, -1 if none
    };
    std::unordered_map<Key, Pair, KeyHash> pairs_;
    std::vector<Event> events_;
    std::uint32_t stamp_ = 0;
};

// Narrow-phase filter: Bullet's own checks, then the layer matrix and ignored pairs between
// single-collider objects (compound children are filtered by the child-pair callbacks).
class Dispatcher : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* config, WorldImpl& world) : btCollisionDispatcher(config), world_(world) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

private:
    WorldImpl& world_;
};

// Broad-phase filter: which kinds of objects may form pairs at all.
class PairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct QueryFilter {
    int layerMask = LayerMask::DefaultRaycastLayers;
    bool hitTriggers = true;
    const Collider* exclude = nullptr;        // the querying controller itself
    const Transform* excludeHierarchy = nullptr;  // and everything under it that moves
    bool skipStatic = false;                      // leave out static colliders
    bool skipDynamic = false;                     // leave out simulated bodies
    const btCollisionObject* excludeObject = nullptr;  // one Bullet object left out whole (a car's own body)
    bool skipCharacters = false;                  // leave out character capsules
};

class WorldImpl {
public:
    explicit WorldImpl(PhysicsWorld& owner);
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    static WorldImpl& For(Scene& scene);

    // Registration (called from the components' OnEnable/OnDisable).
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void RebuildCollider(Collider& c);  // shape or trigger flag changed
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void BodySettingsChanged(Rigidbody& rb);  // flags, damping, gravity, ccd
    void BodyKinematicChanged(Rigidbody& rb);
    void MarkBodyDirty(Rigidbody& rb);
    void AddJoint(Joint& j);
    void RemoveJoint(Joint& j);
    void JointChanged(Joint& j);
    void JointLimitsChanged(Joint& j);
    void AddWheel(WheelCollider& w);
    void RemoveWheel(WheelCollider& w);

    void Flush();
    void SyncTransforms();
    void Step(float dt);
    void DeliverContacts();
    void Interpolate();

    // Collision rules.
    static bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b);
    bool CollidersMayTouch(const Collider& a, const Collider& b) const;
    void SetIgnore(Collider& a, Collider& b, bool ignore);
    bool IsIgnored(const Collider& a, const Collider& b) const;

    // Queries (Detail/WorldQueries.cpp).
    QueryFilter MakeFilter(int layerMask, QueryTriggerInteraction triggers) const;
    QueryFilter MakeFilter(const CastFilter& filter) const;
    bool Accepts(const QueryFilter& f, const Collider& c) const;
    Collider* ColliderOf(const btCollisionObject* obj, int childIndex) const;
    Collider* ColliderOf(const btCollisionObjectWrapper* wrap, int index) const;
    bool RayFirst(const Vec3& origin, const Vec3& dir, float maxDistance, const QueryFilter& f, RaycastHit& hit);
    void RayAll(const Vec3& origin, const Vec3& dir, float maxDistance, const QueryFilter& f,
                std::vector<RaycastHit>& out);
    // Sweeps a convex shape from `start` along `dir`; shapes overlapping at the start count at 0.
    void Sweep(const btConvexShape& shape, const btTransform& start, const Vec3& dir, float maxDistance,
               const QueryFilter& f, bool all, std::vector<RaycastHit>& out, bool startOverlaps = true);
    // The nearest hit of the same sweep that the filter accepts and whose normal faces up less
    // than `skipNormalY`, judged as Bullet reports each hit: nothing is collected or sorted.
    bool SweepNearest(const btConvexShape& shape, const btTransform& start, const Vec3& dir, float maxDistance,
                      const QueryFilter& f, float skipNormalY, RaycastHit& hit, bool* skippedUpFacing);
    // Colliders overlapping a shape at a pose (each once, unsorted), with the deepest contact.
    struct Overlap {
        Collider* collider;
        Vec3 normal;   // out of the collider, towards the query shape
        Vec3 point;    // on the collider
        float depth;   // penetration depth (>= 0)
    };
    void OverlapShape(const btCollisionShape& shape, const btTransform& pose, const QueryFilter& f,
                      std::vector<Overlap>& out, float tolerance = 0.0f, bool firstOnly = false);
    void FillHit(RaycastHit& hit, Collider& c, const Vec3& point, const Vec3& normal, float distance, int triangle) const;
    void WakeBodiesIn(const btVector3& min, const btVector3& max);
    // Suspension and tyre forces of every wheel for the coming step (Detail/Wheels.cpp).
    void StepWheels(float dt);
    int WheelCount() const { return static_cast<int>(wheels_.size()); }
    const std::vector<WheelCollider*>& Wheels() const { return wheels_; }

    btDiscreteDynamicsWorld& Bt() { return *world_; }
    PhysicsWorld& Owner() { return owner_; }
    Scene* GetScene() const { return scene_; }
    void BindScene(Scene& scene) { if (!scene_) scene_ = &scene; }

    int BodyCount() const { return static_cast<int>(bodies_.size()); }
    const std::vector<Rigidbody*>& Bodies() const { return bodies_; }
    int AwakeBodyCount() const;
    int StaticCount() const { return static_cast<int>(standalone_.size()); }
    size_t PairCount() const { return tracker_.PairCount(); }

    // Shapes (Detail/Shapes.cpp).
    static std::unique_ptr<btCollisionShape> BuildShape(const Collider& c, ColliderState& st, bool forceConvex);
    static float ShapeVolume(const btCollisionShape& shape);

private:
    void AddStandalone(Collider& c, ColliderState& st, ObjectTag::Kind kind, Rigidbody* rider);
    void RemoveStandalone(Collider& c, ColliderState& st);
    void AttachChild(Rigidbody& rb, Collider& c, ColliderState& st);
    void DetachChild(Rigidbody& rb, Collider& c, ColliderState& st);
    void RebuildBody(Rigidbody& rb);
    void AddBodyToWorld(Rigidbody& rb);
    void RemoveBodyFromWorld(Rigidbody& rb);
    void BuildJoint(Joint& j);
    void DestroyJointConstraint(Joint& j);
    void JointsOf(Rigidbody& rb, bool remove);
    void ApplyMaterial(Rigidbody& rb);
    void ApplyDamping(Rigidbody& rb, float dt);
    void CleanPairs(btCollisionObject* obj);
    void SyncStandalone(Collider& c, ColliderState& st);
    void SyncBodies(float dt);
    void WriteBack();
    void RideTriggers();
    void GatherContacts();
    void ApplySettings();
    void Migrate(std::vector<Collider*>& colliders, std::vector<Rigidbody*>& bodies, std::vector<Joint*>& joints);
    Rigidbody* FindBodyFor(Collider& c) const;

    PhysicsWorld& owner_;
    Scene* scene_ = nullptr;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<Dispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<PairFilter> filter_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<Collider*> standalone_;  // static colliders, triggers and character capsules
    std::vector<Rigidbody*> bodies_;
    std::vector<Joint*> joints_;
    std::vector<WheelCollider*> wheels_;
    std::vector<Rigidbody*> dirtyBodies_;
    bool jointsDirty_ = false;
    bool bodiesSorted_ = true;
    std::vector<Joint*> brokenJoints_;
    struct IgnoreKey {
        std::uint64_t lo, hi;
        bool operator==(const IgnoreKey& o) const { return lo == o.lo && hi == o.hi; }
    };
    struct IgnoreHash {
        size_t operator()(const IgnoreKey& k) const { return std::hash<std::uint64_t>()(k.lo * 31 + k.hi); }
    };
    std::unordered_map<IgnoreKey, int, IgnoreHash> ignored_;
    ContactTracker tracker_;
    unsigned settingsVersion_ = ~0u;
    float lastDt_ = 0.0f;
};

// Layer matrix test used by every world (Physics.cpp).
bool LayersCollide(int a, int b);
// Pose of a collider object's transform (world position and rotation).
Pose TransformPose(const Transform& t);

}  // namespace engine::detail
