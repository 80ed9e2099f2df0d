#pragma once
// Private to engine/Physics: exact sweeps of a sphere against a triangle, used for spheres and
// for capsules moving along their own axis (only the leading end sphere can touch anything
// then). Far cheaper than Bullet's iterative casts, which stay in use for every other shape.
#include "engine/Physics/Detail/Bullet.h"

namespace engine::detail {

struct SphereSweepHit {
    btScalar fraction = 1.0f;  // of the motion, 0 when the sphere starts touching the triangle
    btVector3 normal{0, 1, 0}; // out of the triangle towards the sphere's centre
    btVector3 point{0, 0, 0};  // on the triangle
};

// Sphere of `radius` whose centre moves from `center` by `motion`, against triangle `tri`.
// True (and `hit` filled) when it touches before `hit.fraction`.
bool SweepSphereTriangle(const btVector3& center, const btVector3& motion, btScalar radius, const btVector3 tri[3],
                         SphereSweepHit& hit);

// Closest point of a triangle to a point.
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c);

}  // namespace engine::detail
