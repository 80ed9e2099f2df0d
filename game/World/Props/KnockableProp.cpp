/*
 * Holds a prop still on a kinematic body until one hit passes the checks, then throws it. Awake
 * gathers or creates the body and colliders and must run before any hit, since Knock uses the body
 * and layer it stores. Collision events, trigger events and TryKnockFromVehicle are three ways in;
 * each tests speed and layer before calling Knock. Knock sets knocked_, which nothing here clears,
 * so later hits are ignored.
 */
#include "game/World/Props/KnockableProp.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Collision.h"
#include "engine/Physics/LayerMask.h"
#include "engine/Physics/MeshCollider.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Rendering/MeshRenderer.h"
#include "game/World/Props/IPropHitSound.h"

namespace game {

namespace {

// Shared by all props in the process, across scenes, until ResetKnockedCount sets it to zero.
int g_knocked = 0;

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// The range check comes first because shifting by a negative amount or by 32 and more is undefined
// for an int.
bool InMask(int mask, int layer) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }

engine::Object& RootOf(engine::Object& o) {
    engine::Transform* t = &o.GetTransform();
    while (t->Parent()) t = t->Parent();
    return t->GetObject();
}

}  // namespace

int KnockableProp::KnockedCount() { return g_knocked; }
void KnockableProp::ResetKnockedCount() { g_knocked = 0; }

// A negative setting becomes 0, which lets a hit of any speed through; NaN or infinity becomes 6.
float KnockableProp::MinSpeed() const { return std::max(Finite(minImpactSpeed, 6.0f), 0.0f); }

void KnockableProp::Awake() {
    rb_ = GetComponent<engine::Rigidbody>();
    if (!rb_) {
        if (!autoCreateMissingPhysics) {
            SetEnabled(false);
            return;
        }
        rb_ = GetObject().AddComponent<engine::Rigidbody>();
    }
    for (engine::Collider* c : GetComponentsInChildren<engine::Collider>(true)) ownColliders_.emplace_back(c);
    if (ownColliders_.empty() && autoCreateMissingPhysics) {
        // A box around everything it draws, in its own space.
        const engine::Transform& t = GetTransform();
        // Inverted limits let the first corner set both ends. With no renderers they stay
        // infinite, and the size test below picks the fallback box.
        engine::Vec3 lo(INFINITY), hi(-INFINITY);
        for (engine::MeshRenderer* r : GetComponentsInChildren<engine::MeshRenderer>(true)) {
            const engine::Bounds b = r->GetBounds();
            // Each bit of i picks the low or high side of one axis: i = 5 (binary 101) takes max
            // x, min y, max z. All eight corners are needed because, on a rotated prop, any of
            // them may be the extreme one in local space.
            for (int i = 0; i < 8; ++i) {
                const engine::Vec3 corner((i & 1) ? b.Max().x : b.Min().x, (i & 2) ? b.Max().y : b.Min().y,
                                          (i & 4) ? b.Max().z : b.Min().z);
                const engine::Vec3 local = t.InverseTransformPoint(corner);
                lo = glm::min(lo, local);
                hi = glm::max(hi, local);
            }
        }
        const engine::Vec3 size = hi - lo;
        // A flat mesh, such as a single quad, has no thickness on one axis and gets the fixed box
        // too.
        const bool degenerate = !engine::IsFinite(size) || size.x <= 1e-4f || size.y <= 1e-4f || size.z <= 1e-4f;
        auto* box = degenerate ? GetObject().AddComponent<engine::BoxCollider>(engine::Vec3(0.5f))
                               : GetObject().AddComponent<engine::BoxCollider>(size, (lo + hi) * 0.5f);
        ownColliders_.emplace_back(box);
    }
    if (autoConvexMeshColliders) {
        for (const auto& c : ownColliders_) {
            if (auto* mesh = dynamic_cast<engine::MeshCollider*>(c.Get()); mesh && !mesh->Convex()) mesh->SetConvex(true);
        }
    }
    // A negative result makes Knock leave the layers alone.
    afterHitLayer_ = engine::LayerMask::NameToLayer(afterHitLayerName);
    engine::Rigidbody* rb = rb_.Get();
    rb->SetKinematic(true);
    // Gravity has no effect while the body is kinematic; set here, it acts as soon as Knock makes
    // the body dynamic.
    rb->SetUseGravity(true);
    rb->SetDetectionMode(engine::CollisionDetectionMode::Continuous);
}

// Tries up to four objects: the collider's own, its root, its rigidbody's and that body's root.
// One match is enough, so a car part on an unlisted layer still counts when the car's root is on a
// listed one. With hitLayers 0 nothing matches.
bool KnockableProp::IsAllowedHit(const engine::Collider& hitter) const {
    engine::Object& o = hitter.GetObject();
    if (InMask(hitLayers, o.Layer()) || InMask(hitLayers, RootOf(o).Layer())) return true;
    if (const engine::Rigidbody* body = hitter.AttachedRigidbody()) {
        engine::Object& b = body->GetObject();
        if (InMask(hitLayers, b.Layer()) || InMask(hitLayers, RootOf(b).Layer())) return true;
    }
    return false;
}

void KnockableProp::OnCollisionEnter(const engine::Collision& collision) {
    if (knocked_) return;
    const engine::Collider* hitter = collision.collider.Get();
    if (!hitter || glm::length(collision.relativeVelocity) < MinSpeed() || !IsAllowedHit(*hitter)) return;
    const engine::Vec3 point = collision.contactCount > 0 ? collision.GetContact(0).point : GetTransform().Position();
    Knock(collision.rigidbody.Get(), point, collision.relativeVelocity);
}

void KnockableProp::OnTriggerEnter(engine::Collider& other) { OnTrigger(other); }
void KnockableProp::OnTriggerStay(engine::Collider& other) { OnTrigger(other); }

// Runs on stay as well as on enter, so something that entered too slowly still knocks the prop
// over if it speeds up while overlapping.
void KnockableProp::OnTrigger(engine::Collider& other) {
    if (knocked_ || !Enabled()) return;
    engine::Rigidbody* theirs = other.AttachedRigidbody();
    const engine::Rigidbody* mine = rb_.Get();
    const engine::Vec3 point = other.ClosestPoint(GetTransform().Position());
    // Hitter's velocity minus the prop's, both taken at the closest point, so a spinning body
    // counts its swing there. A collider without a body counts as standing still.
    engine::Vec3 rel(0.0f);
    if (theirs) rel += theirs->GetPointVelocity(point);
    if (mine) rel -= mine->GetPointVelocity(point);
    if (!engine::IsFinite(rel) || glm::length(rel) < MinSpeed() || !IsAllowedHit(other)) return;
    Knock(theirs, point, rel);
}

bool KnockableProp::TryKnockFromVehicle(engine::Collider& source, engine::Rigidbody* sourceBody,
                                        const engine::Vec3& contactPoint, const engine::Vec3& relativeVelocity) {
    if (knocked_ || !Enabled() || !IsAllowedHit(source)) return false;
    if (!engine::IsFinite(relativeVelocity) || glm::length(relativeVelocity) < MinSpeed()) return false;
    Knock(sourceBody, contactPoint, relativeVelocity);
    return true;
}

void KnockableProp::Knock(engine::Rigidbody* hitterBody, const engine::Vec3& point,
                          const engine::Vec3& relativeVelocity) {
    knocked_ = true;
    ++g_knocked;
    if (afterHitLayer_ >= 0) GetObject().SetLayerRecursively(afterHitLayer_);
    engine::Rigidbody* rb = rb_.Get();
    // Must come before the impulses below, as a kinematic body does not respond to forces.
    if (rb) rb->SetKinematic(false);

    const float speed = glm::length(relativeVelocity);
    engine::Vec3 dir(0.0f);
    // A hit this slow gets here only when minImpactSpeed is below 0.01. Its direction is
    // unreliable, so the prop is pushed away from the hitter's centre of mass, or along its own
    // forward axis when the two are within a centimetre.
    if (speed >= 0.01f) {
        dir = relativeVelocity / speed;
    } else {
        const engine::Vec3 from = hitterBody ? hitterBody->WorldCenterOfMass() : point;
        const engine::Vec3 away = GetTransform().Position() - from;
        dir = glm::dot(away, away) > 1e-4f ? glm::normalize(away) : GetTransform().Forward();
    }
    // With the default bias a level hit (1, 0, 0) becomes (1, 0.25, 0), or about (0.97, 0.24, 0)
    // once normalized.
    dir += engine::Vec3(0, 1, 0) * Finite(upwardImpulseBias, 0.25f);
    // A bias of -1 can cancel a straight upward hit; the throw then goes straight up instead of
    // dividing by zero.
    dir = glm::dot(dir, dir) > 1e-8f ? glm::normalize(dir) : engine::Vec3(0, 1, 0);
    const float extra = std::max(Finite(extraImpulse, 4.0f), 0.0f);
    if (rb) {
        // At 10 m/s and extraImpulse 4 this is 40 newton-seconds, whatever the prop's mass, so
        // lighter props fly off faster.
        rb->AddForceAtPosition(dir * extra * speed, point, engine::ForceMode::Impulse);
        // The tumble ignores speed: extraImpulse 4 gives up to 1.4, and the floor of 1 keeps some
        // spin even at 0.
        rb->AddTorque(engine::Random::Global().InsideUnitSphere() * std::max(extra * 0.35f, 1.0f), engine::ForceMode::Impulse);
    }
    if (hitterBody) {
        if (IPropHitSound* sound = hitterBody->GetObject().GetComponentInParent<IPropHitSound>(true)) sound->PlayImpact(speed);
    }
    const float delay = Finite(despawnDelay, 8.0f);
    // A delay of 0 or less leaves the prop lying there; longer delays are cut to an hour.
    if (delay > 0.0f) engine::Destroy(&GetObject(), std::min(delay, 3600.0f));
}

}  // namespace game
