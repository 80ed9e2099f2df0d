/*
 * Finds when a moving sphere first touches a triangle by solving for the contact directly instead
 * of iterating. SweepSphereTriangle first handles a sphere that already touches at the start, then
 * tries the face, and only if that misses tries the three edges and corners, each shrinking the
 * limit for the next. ClosestOnTriangle serves both the starting overlap and the check that a
 * plane contact lies inside the face. A hit is overwritten only by an earlier one, so one
 * SphereSweepHit can be carried across many triangles to keep the nearest.
 */
#include "engine/Physics/Detail/SweepMath.h"

#include <cmath>

namespace engine::detail {

btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    // Voronoi regions of the triangle (after Ericson, Real-Time Collision Detection 5.1.5).
    btVector3 ab = b - a, ac = c - a, ap = p - a;
    btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    btVector3 bp = p - b;
    btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    btScalar vc = d1 * d4 - d3 * d2;
    // For a = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,-1,0), d1 is 4 and d3 is -12, so the
    // point lies 4/16 along the edge, at (1,0,0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    btVector3 cp = p - c;
    btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Past every corner and edge test the projection is inside, and va, vb and vc are the
    // unnormalised weights of a, b and c.
    btScalar denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

namespace {

// Earliest t in [0, limit) with |center + motion t - centre of the ball| = r, for a ball at `v`.
bool RayBall(const btVector3& center, const btVector3& motion, const btVector3& v, btScalar r, btScalar limit, btScalar& t) {
    btVector3 m = center - v;
    btScalar a = motion.length2();
    btScalar b = m.dot(motion);
    btScalar c = m.length2() - r * r;
    // With b >= 0 the centre is not approaching the ball, so no new touch can begin; the test on a
    // also keeps the division below valid.
    if (a < 1e-12f || b >= 0) return false;
    btScalar disc = b * b - a * c;
    if (disc < 0) return false;
    // The smaller root is the entry. A centre 5 away moving 10 straight at a ball of radius 1 has
    // a = 100, b = -50, c = 24, giving 0.4: it travels 4 and stops 1 short.
    btScalar s = (-b - btSqrt(disc)) / a;
    if (s < 0 || s >= limit) return false;
    t = s;
    return true;
}

// Earliest t with the centre at distance r from the segment p..q, touching between its ends.
bool RayEdge(const btVector3& center, const btVector3& motion, const btVector3& p, const btVector3& q, btScalar r,
             btScalar limit, btScalar& t) {
    btVector3 e = q - p, m = center - p;
    btScalar ee = e.length2();
    if (ee < 1e-12f) return false;
    btScalar md = m.dot(e), nd = motion.dot(e);
    // The quadratic for an infinite cylinder around the edge, multiplied through by ee so that
    // projecting out the edge direction needs no division.
    btScalar a = ee * motion.length2() - nd * nd;
    if (a < 1e-12f) return false;  // moving along the edge: its end balls decide
    btScalar b = ee * m.dot(motion) - nd * md;
    btScalar c = ee * (m.length2() - r * r) - md * md;
    btScalar disc = b * b - a * c;
    if (disc < 0) return false;
    btScalar s = (-b - btSqrt(disc)) / a;
    if (s < 0 || s >= limit) return false;
    // Where along the edge the touch falls, 0 at p and 1 at q. Beyond either end the cylinder is
    // not part of the triangle and RayBall covers the corner.
    btScalar along = (md + s * nd) / ee;
    if (along < 0 || along > 1) return false;
    t = s;
    return true;
}

}  // namespace

bool SweepSphereTriangle(const btVector3& center, const btVector3& motion, btScalar radius, const btVector3 tri[3],
                         SphereSweepHit& hit) {
    const btVector3 &a = tri[0], &b = tri[1], &c = tri[2];
    btVector3 n = (b - a).cross(c - a);
    btScalar len2 = n.length2();
    if (len2 < 1e-12f) return false;
    n /= btSqrt(len2);
    btScalar dist = n.dot(center - a);
    // Turning the normal to the centre's side makes the triangle two-sided and keeps dist
    // non-negative.
    if (dist < 0) {
        n = -n;
        dist = -dist;
    }
    // Already touching: report it at the start, pushed out along the separation.
    btVector3 closest = ClosestOnTriangle(center, a, b, c);
    btVector3 sep = center - closest;
    btScalar sep2 = sep.length2();
    if (sep2 <= radius * radius) {
        // Nothing can beat a hit at the start, so the first touching triangle keeps it.
        if (hit.fraction <= 0) return false;
        hit.fraction = 0;
        hit.normal = sep2 > 1e-12f ? sep / btSqrt(sep2) : n;
        hit.point = closest;
        return true;
    }
    btScalar limit = hit.fraction;
    btScalar best = limit;
    btVector3 bestCenterHit, bestPoint;
    bool found = false;
    // The face: the sphere meets the plane inside the triangle.
    btScalar approach = -n.dot(motion);
    if (approach > 1e-12f) {
        btScalar t = (dist - radius) / approach;
        // A negative t means the sphere already crosses the plane but beside the triangle, so only
        // an edge or corner can be met.
        if (t >= 0 && t < best) {
            btVector3 onPlane = center + motion * t - n * radius;
            if ((ClosestOnTriangle(onPlane, a, b, c) - onPlane).length2() < 1e-10f) {
                best = t;
                bestPoint = onPlane;
                found = true;
            }
        }
    }
    // The triangle lies in its plane, so a first plane contact inside the face cannot be preceded
    // by an edge or corner.
    if (!found) {
        // Otherwise an edge or a corner is met first.
        const btVector3* corners[3] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i) {
            const btVector3& p = *corners[i];
            const btVector3& q = *corners[(i + 1) % 3];
            btScalar t;
            if (RayEdge(center, motion, p, q, radius, best, t)) {
                best = t;
                btVector3 at = center + motion * t;
                btVector3 e = q - p;
                bestPoint = p + e * ((at - p).dot(e) / e.length2());
                found = true;
            }
            if (RayBall(center, motion, p, radius, best, t)) {
                best = t;
                bestPoint = p;
                found = true;
            }
        }
    }
    if (!found) return false;
    bestCenterHit = center + motion * best;
    btVector3 normal = bestCenterHit - bestPoint;
    hit.fraction = best;
    hit.normal = normal.length2() > 1e-12f ? normal.normalized() : n;
    hit.point = bestPoint;
    return true;
}

}  // namespace engine::detail
