#pragma once
// A kinematic character capsule of our own, moved only by Move(). The capsule stands upright
// (world y) at the object's position plus `center`; Move sweeps it through the world and slides
// it along what it meets: up a step of at most `stepOffset`, along walls, down slopes steeper
// than `slopeLimit`. It keeps `skinWidth` of room to every surface so that the next sweep starts
// clear. Long moves are cut into sub-moves of at most the radius so that nothing is skipped.
//
// The capsule is a solid collider for dynamic bodies (they rest on it and bump into it) and a
// collider that triggers see; it never pushes a dynamic body out of the way unless
// `pushDynamicBodies` is set. Hits of a move are reported through ColliderHit after the move.
//
// Only colliders on `groundLayers` are ground: what else the capsule meets blocks it like a
// wall, and when it lands on top of such a collider (a character's head) it slides off it
// instead of standing there, so the grounded flag (and a fall) waits for real ground.
//
// Tuning fields are plain and clamped where read: height >= 2 * radius, radius in [0.01, 50],
// skinWidth in [0.001, radius / 2], stepOffset in [0, height], slopeLimit in [0, 90] degrees.
#include <vector>

#include "engine/Core/Event.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/LayerMask.h"

namespace engine {

enum class CollisionFlags : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
inline CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
inline bool HasFlag(CollisionFlags flags, CollisionFlags f) {
    return (static_cast<unsigned>(flags) & static_cast<unsigned>(f)) != 0;
}

struct ControllerColliderHit {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    Vec3 moveDirection{0.0f};
    float moveLength = 0.0f;
};

class CharacterController : public Collider {
public:
    float height = 2.0f;
    float radius = 0.5f;
    Vec3 center{0.0f, 1.0f, 0.0f};  // capsule centre, object space: the default stands on the origin
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;
    float skinWidth = 0.08f;
    float minMoveDistance = 0.0f;   // moves shorter than this are skipped
    int groundLayers = LayerMask::AllLayers;  // layers the capsule can stand on
    bool pushDynamicBodies = false;
    float pushStrength = 1.0f;      // share of the controller's speed handed to a pushed body

    // Moves by `motion` (metres, world), sliding along what is hit. Does nothing (and returns
    // None) while disabled or for a non-finite motion.
    CollisionFlags Move(const Vec3& motion);
    // Puts the capsule there at once, without sweeping (and forgets grounded and velocity).
    void Teleport(const Vec3& position);

    // Touched walkable ground during the last move.
    bool IsGrounded() const { return grounded_; }
    CollisionFlags Flags() const { return flags_; }
    // Displacement of the last move divided by its frame time.
    Vec3 Velocity() const { return velocity_; }
    // The normal of the ground under the capsule after the last move (up when none).
    Vec3 GroundNormal() const { return groundNormal_; }

    Event<const ControllerColliderHit&>& ColliderHit() { return colliderHit_; }

    ColliderShape Shape() const override;
    Pose ShapeWorldPose() const override;
    Vec3 ShapeScale() const override { return Vec3(1.0f); }
    bool IsCharacterCapsule() const override { return true; }

    void OnEnable() override;

    // The clamped values the capsule is built with.
    float EffectiveRadius() const;
    float EffectiveHeight() const;
    float EffectiveSkin() const;

private:
    void SyncCapsule();

    bool grounded_ = false;
    CollisionFlags flags_ = CollisionFlags::None;
    Vec3 velocity_{0.0f};
    Vec3 groundNormal_{0.0f, 1.0f, 0.0f};
    std::vector<ControllerColliderHit> hits_;
    Event<const ControllerColliderHit&> colliderHit_;
    bool needsDepenetration_ = true;
    float builtRadius_ = 0.0f;
    float builtHeight_ = 0.0f;
};

}  // namespace engine
