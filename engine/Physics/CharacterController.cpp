#include "engine/Physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Physics/Detail/WorldImpl.h"
#include "engine/Physics/Rigidbody.h"

namespace engine {
namespace {

constexpr int MaxSlides = 4;
constexpr float TinyMove = 1e-5f;

struct CastResult {
    bool hit = false;
    float distance = 0.0f;
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Collider* collider = nullptr;
};

// One sub-move's state: where the capsule is and what it met.
struct Mover {
    detail::WorldImpl& world;
    const btConvexShape& shape;
    detail::QueryFilter filter;
    Vec3 centerOffset;  // from the object's position to the capsule centre
    float skin;
    float cosSlope;     // cos(slopeLimit): normals with y above this are walkable
    float stepLimit;    // highest edge above the feet that can be stood on
    std::vector<ControllerColliderHit> hits;
    CollisionFlags flags = CollisionFlags::None;
    bool grounded = false;
    Vec3 groundNormal{0.0f, 1.0f, 0.0f};
    bool blocked = false;  // a side move ran into something not walkable
    float feetY = 0.0f;    // height of the feet when this sub-move started
    unsigned groundLayers = ~0u;

    bool Walkable(const Vec3& n) const { return n.y > 0.0f && n.y >= cosSlope - 1e-4f; }
    // Whether the collider may be stood on at all (characters, for one, may not).
    bool OnGroundLayer(const Collider* c) const {
        if (!c) return true;
        const int layer = c->GetObject().Layer();
        return layer < 0 || layer > 31 || (groundLayers >> layer & 1u) != 0;
    }

    // Whether a contact below is ground to stand on. A rounded bottom touching an edge reports a
    // slanted normal; what it stands on is the face beyond the edge, so look just past it.
    bool GroundAt(const CastResult& c, const Vec3& capsuleCenter, Vec3& normal) {
        if (!OnGroundLayer(c.collider)) return false;
        if (Walkable(c.normal)) {
            normal = c.normal;
            return true;
        }
        if (c.point.y > capsuleCenter.y || c.point.y - feetY > stepLimit) return false;
        Vec3 away = SafeNormalize(Horizontal(c.point - capsuleCenter));
        RaycastHit hit;
        if (world.RayFirst(c.point + away * 0.01f + Vec3(0.0f, 0.02f, 0.0f), Vec3Down(), 0.04f, filter, hit) &&
            Walkable(hit.normal) && OnGroundLayer(hit.collider.Get())) {
            normal = hit.normal;
            return true;
        }
        return false;
    }

    CastResult Cast(const Vec3& pos, const Vec3& move) {
        CastResult r;
        float len = glm::length(move);
        if (len < TinyMove) return r;
        std::vector<RaycastHit> out;
        world.Sweep(shape, detail::MakeBt(pos + centerOffset, QuatIdentity()), move / len, len + skin, filter, false, out,
                    false);
        if (out.empty()) return r;
        r.hit = true;
        r.distance = out.front().distance;
        r.point = out.front().point;
        r.normal = out.front().normal;
        r.collider = out.front().collider.Get();
        return r;
    }

    void Record(const CastResult& c, const Vec3& dir, float length) {
        ControllerColliderHit h;
        h.collider = Ref<Collider>(c.collider);
        h.rigidbody = Ref<Rigidbody>(c.collider ? c.collider->AttachedRigidbody() : nullptr);
        h.point = c.point;
        h.normal = c.normal;
        h.moveDirection = dir;
        h.moveLength = length;
        hits.push_back(std::move(h));
    }

    // Moves up (or down) in a straight line, stopping skin short of what is there.
    Vec3 Vertical(Vec3 pos, float dy, float& moved) {
        moved = 0.0f;
        if (std::fabs(dy) < TinyMove) return pos;
        Vec3 dir(0.0f, dy > 0.0f ? 1.0f : -1.0f, 0.0f);
        CastResult c = Cast(pos, dir * std::fabs(dy));
        float travel = std::fabs(dy);
        if (c.hit && c.distance - skin < travel) {
            travel = std::max(c.distance - skin, 0.0f);
            if (dy > 0.0f) flags |= CollisionFlags::Above;
            Record(c, dir, std::fabs(dy));
        }
        moved = travel;
        return pos + dir * travel;
    }

    // Slides along what is met: walkable slopes are climbed, anything steeper is a wall.
    Vec3 Side(Vec3 pos, const Vec3& move) {
        Vec3 remaining = move;
        const Vec3 original = move;
        for (int i = 0; i < MaxSlides && glm::length(remaining) > TinyMove; ++i) {
            float len = glm::length(remaining);
            Vec3 dir = remaining / len;
            CastResult c = Cast(pos, remaining);
            if (!c.hit || c.distance - skin >= len) {
                pos += remaining;
                break;
            }
            float travel = std::max(c.distance - skin, 0.0f);
            pos += dir * travel;
            Record(c, dir, len);
            Vec3 leftover = dir * (len - travel);
            if (Walkable(c.normal) && OnGroundLayer(c.collider)) {
                remaining = ProjectOnPlane(leftover, c.normal);
            } else {
                flags |= c.normal.y < -0.5f ? CollisionFlags::Above : CollisionFlags::Sides;
                blocked = true;
                Vec3 nh = SafeNormalize(Horizontal(c.normal));
                if (nh == Vec3(0.0f)) break;
                remaining = leftover - nh * glm::dot(leftover, nh);
                remaining.y = std::min(remaining.y, 0.0f);
            }
            if (glm::dot(remaining, original) <= 0.0f) break;
        }
        return pos;
    }

    // Moves down by `down`, or further by up to `snap` when walkable ground is that close; slides
    // down surfaces too steep to stand on.
    Vec3 Down(Vec3 pos, float down, float snap) {
        float total = down + snap;
        if (total < TinyMove) return pos;
        CastResult c = Cast(pos, Vec3(0.0f, -total, 0.0f));
        if (!c.hit || c.distance - skin >= total) {
            pos.y -= down;
            return pos;
        }
        float travel = std::max(c.distance - skin, 0.0f);
        Vec3 ground;
        if (GroundAt(c, pos + centerOffset, ground)) {
            pos.y -= travel;
            grounded = true;
            groundNormal = ground;
            flags |= CollisionFlags::Below;
            Record(c, Vec3Down(), total);
            return pos;
        }
        if (travel > down) {  // only steep ground within the snap range: just fall
            pos.y -= down;
            return pos;
        }
        pos.y -= travel;
        flags |= CollisionFlags::Below;
        Record(c, Vec3Down(), total);
        // The rest of the fall turns into a slide down the slope; off something that is no
        // ground, it pushes the capsule sideways, away from the contact, however flat the top.
        Vec3 slide = ProjectOnPlane(Vec3(0.0f, -(down - travel), 0.0f), c.normal);
        if (!OnGroundLayer(c.collider)) slide = OffTheTop(c, pos + centerOffset) * (down - travel);
        for (int i = 0; i < MaxSlides && glm::length(slide) > TinyMove; ++i) {
            float len = glm::length(slide);
            Vec3 dir = slide / len;
            CastResult s = Cast(pos, slide);
            if (!s.hit || s.distance - skin >= len) {
                pos += slide;
                break;
            }
            float t = std::max(s.distance - skin, 0.0f);
            pos += dir * t;
            if (GroundAt(s, pos + centerOffset, ground)) {
                grounded = true;
                groundNormal = ground;
                break;
            }
            slide = ProjectOnPlane(dir * (len - t), s.normal);
            if (slide.y > 0.0f) slide.y = 0.0f;
        }
        return pos;
    }

    // The horizontal way off a contact below: away from it, else along its normal, else along x.
    static Vec3 OffTheTop(const CastResult& c, const Vec3& capsuleCenter) {
        Vec3 away = SafeNormalize(Horizontal(capsuleCenter - c.point));
        if (away == Vec3(0.0f)) away = SafeNormalize(Horizontal(c.normal));
        return away == Vec3(0.0f) ? Vec3(1.0f, 0.0f, 0.0f) : away;
    }

    // Pushes the capsule out of what it overlaps: kinematic bodies and other capsules moved into
    // it, and static geometry after a teleport or a change of shape. Simulated bodies in the
    // way are left to the solver, which pushes them out of the capsule.
    Vec3 Depenetrate(Vec3 pos, bool includeStatic) {
        detail::QueryFilter f = filter;
        f.skipStatic = !includeStatic;
        f.skipDynamic = true;
        for (int i = 0; i < 4; ++i) {
            std::vector<detail::WorldImpl::Overlap> found;
            world.OverlapShape(shape, detail::MakeBt(pos + centerOffset, QuatIdentity()), f, found, -1e-4f);
            const detail::WorldImpl::Overlap* deepest = nullptr;
            for (const auto& o : found) {
                if (!deepest || o.depth > deepest->depth) deepest = &o;
            }
            if (!deepest || deepest->depth < 1e-4f) break;
            Vec3 n = SafeNormalize(deepest->normal, Vec3Up());
            pos += n * (deepest->depth + skin * 0.5f);
        }
        return pos;
    }
};

}  // namespace

float CharacterController::EffectiveRadius() const { return IsFinite(radius) ? Clamp(radius, 0.01f, 50.0f) : 0.5f; }

float CharacterController::EffectiveHeight() const {
    float r = EffectiveRadius();
    return IsFinite(height) ? std::max(height, 2.0f * r) : 2.0f * r;
}

float CharacterController::EffectiveSkin() const {
    return IsFinite(skinWidth) ? Clamp(skinWidth, 0.001f, EffectiveRadius() * 0.5f) : 0.08f;
}

ColliderShape CharacterController::Shape() const {
    ColliderShape s;
    s.type = ColliderShape::Type::Capsule;
    s.radius = EffectiveRadius();
    s.height = EffectiveHeight();
    s.direction = 1;
    s.center = IsFinite(center) ? center : Vec3(0.0f);
    return s;
}

Pose CharacterController::ShapeWorldPose() const {
    const Transform& t = GetTransform();
    Vec3 c = IsFinite(center) ? center : Vec3(0.0f);
    return Pose{t.Position() + t.Rotation() * c, QuatIdentity()};
}

void CharacterController::OnEnable() {
    Collider::OnEnable();
    needsDepenetration_ = true;
    builtRadius_ = EffectiveRadius();
    builtHeight_ = EffectiveHeight();
}

void CharacterController::Teleport(const Vec3& position) {
    if (!IsFinite(position)) return;
    GetTransform().SetPosition(position);
    SyncCapsule();
    velocity_ = Vec3(0.0f);
    grounded_ = false;
    flags_ = CollisionFlags::None;
    needsDepenetration_ = true;
}

void CharacterController::SyncCapsule() {
    detail::ColliderState* st = State();
    if (!st || !st->object || !World()) return;
    btTransform t = detail::ToBt(ShapeWorldPose());
    st->object->setWorldTransform(t);
    st->object->setInterpolationWorldTransform(t);
    World()->Bt().updateSingleAabb(st->object.get());
    st->version = GetTransform().Version();
}

CollisionFlags CharacterController::Move(const Vec3& motion) {
    if (!IsActiveAndEnabled() || !World() || !IsFinite(motion)) return CollisionFlags::None;
    float r = EffectiveRadius(), h = EffectiveHeight();
    if (r != builtRadius_ || h != builtHeight_) {
        builtRadius_ = r;
        builtHeight_ = h;
        ShapeChanged();
        needsDepenetration_ = true;
    }
    detail::ColliderState* st = State();
    if (!st || !st->shape || !st->object) return CollisionFlags::None;
    detail::WorldImpl& world = *World();
    world.Flush();

    const Transform& t = GetTransform();
    const Vec3 start = t.Position();
    const float skin = EffectiveSkin();
    const float step = IsFinite(stepOffset) ? Clamp(stepOffset, 0.0f, h) : 0.3f;
    const float slope = IsFinite(slopeLimit) ? Clamp(slopeLimit, 0.0f, 90.0f) : 45.0f;
    Vec3 c = IsFinite(center) ? center : Vec3(0.0f);

    hits_.clear();
    Mover mover{world,
                static_cast<const btConvexShape&>(*st->shape),
                world.MakeFilter(Physics::LayerCollisionMask(GetObject().Layer()), QueryTriggerInteraction::Ignore),
                t.Rotation() * c,
                skin,
                std::cos(slope * Deg2Rad),
                step + skin,
                {}};
    mover.groundLayers = static_cast<unsigned>(groundLayers);
    mover.filter.exclude = this;
    mover.filter.excludeHierarchy = &t;

    Vec3 pos = mover.Depenetrate(start, needsDepenetration_);
    needsDepenetration_ = false;

    float length = glm::length(motion);
    if (length < std::max(minMoveDistance, 0.0f) || length < TinyMove) {
        if (pos != start) {
            GetTransform().SetPosition(pos);
            SyncCapsule();
        }
        return flags_ = CollisionFlags::None;
    }

    // Sub-moves of at most the radius keep each sweep short and the slide well-behaved.
    const int parts = std::clamp(static_cast<int>(std::ceil(length / std::max(r, 0.05f))), 1, 64);
    const Vec3 part = motion / static_cast<float>(parts);
    bool wasGrounded = grounded_;
    CollisionFlags flags = CollisionFlags::None;
    bool grounded = false;
    Vec3 groundNormal = Vec3Up();
    for (int i = 0; i < parts; ++i) {
        const Vec3 horizontal = Horizontal(part);
        const float dy = part.y;
        const float snap = wasGrounded && dy <= 0.0f ? step : 0.0f;
        // Plain move: rise, slide sideways, come down.
        mover.feetY = pos.y;
        Mover a = mover;
        float moved = 0.0f;
        Vec3 pa = dy > 0.0f ? a.Vertical(pos, dy, moved) : pos;
        pa = a.Side(pa, horizontal);
        pa = a.Down(pa, std::max(-dy, 0.0f), snap);
        Mover* chosen = &a;
        Vec3 result = pa;
        // Blocked on the ground: try again lifted by the step offset, and keep that only when it
        // got further and ended on walkable ground.
        Mover b = mover;
        if (a.blocked && wasGrounded && step > 0.0f && glm::length(horizontal) > TinyMove) {
            float lifted = 0.0f;
            Vec3 pb = b.Vertical(pos, step + std::max(dy, 0.0f), lifted);
            b.flags = CollisionFlags::None;  // touching a ceiling while stepping is no news
            pb = b.Side(pb, horizontal);
            pb = b.Down(pb, lifted + std::max(-dy, 0.0f), 0.0f);
            float progressA = glm::length(Horizontal(pa - pos));
            float progressB = glm::length(Horizontal(pb - pos));
            if (b.grounded && progressB > progressA + 1e-4f && pb.y - pos.y <= step + skin) {
                chosen = &b;
                result = pb;
            }
        }
        hits_.insert(hits_.end(), chosen->hits.begin(), chosen->hits.end());
        flags |= chosen->flags;
        grounded = chosen->grounded;
        groundNormal = chosen->groundNormal;
        wasGrounded = grounded;
        pos = result;
    }

    GetTransform().SetPosition(pos);
    SyncCapsule();
    float dt = Time::DeltaTime();
    velocity_ = dt > 0.0f ? (pos - start) / dt : Vec3(0.0f);
    grounded_ = grounded;
    groundNormal_ = groundNormal;
    flags_ = flags;

    if (pushDynamicBodies && dt > 0.0f) {
        Vec3 dirH = SafeNormalize(Horizontal(motion));
        float speed = glm::length(Horizontal(motion)) / dt * Clamp(pushStrength, 0.0f, 10.0f);
        for (const ControllerColliderHit& hit : hits_) {
            Rigidbody* rb = hit.rigidbody.Get();
            if (!rb || rb->IsKinematic() || dirH == Vec3(0.0f)) continue;
            if (glm::dot(hit.normal, dirH) > -0.1f) continue;  // not in the way of the move
            float along = glm::dot(rb->Velocity(), dirH);
            if (along < speed) rb->AddForceAtPosition(dirH * (speed - along), hit.point, ForceMode::VelocityChange);
        }
    }
    if (colliderHit_.ListenerCount() > 0) {
        std::vector<ControllerColliderHit> hits = hits_;
        for (const ControllerColliderHit& hit : hits) colliderHit_.Raise(hit);
    }
    return flags;
}

}  // namespace engine
