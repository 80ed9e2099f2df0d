/*
 * Resolves a blast in one synchronous pass: it cleans the parameters, collects the colliders
 * within the larger of the two radii, then handles damage and push collider by collider. Lists of
 * receivers already served keep a body with many colliders from being hit again. The count and the
 * last report sit in one function-local static, and the event is the shared one from GameEvents,
 * so all callers see the same history and listeners.
 */
#include "game/Core/Explosion/ExplosionSystem.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Time.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/Rigidbody.h"
#include "game/Core/Damage/RagdollDamageRelay.h"
#include "game/Core/GameEvents.h"
#include "game/Core/IDamageable.h"
#include "game/Core/Physics/IImpulseReceiver.h"

namespace game {

namespace {

using engine::Vec3;

struct Counters {
    int count = 0;
    std::optional<ExplosionReport> last;
};

Counters& State() {
    static Counters c;
    return c;
}

// NaN and infinity become 0, so they cannot spread into the distances and forces: -5 gives 0, 30
// stays 30.
float NonNegative(float v) { return engine::IsFinite(v) ? std::max(v, 0.0f) : 0.0f; }

// Linear falloff to nothing at the radius; no falloff without a radius.
float Falloff(float full, float distance, float radius) {
    if (radius <= 0.0f) return full;
    // With full 100 and radius 10, a distance of 4 gives 100 * 0.6 = 60; from 10 outwards the
    // clamp gives 0.
    return full * engine::Clamp01(1.0f - distance / radius);
}

// What a hit on this damageable really hurts: a ragdoll bone's relay hurts its character.
const void* DamageKey(IDamageable* d) {
    if (auto* relay = dynamic_cast<RagdollDamageRelay*>(d)) {
        // Both returns convert from an IDamageable pointer, so a character struck directly and one
        // struck through a bone give the same address.
        if (IDamageable* t = relay->Target()) return t;
    }
    return d;
}

// Tests and records in one step: true the first time an address is offered, false on each repeat.
template <typename T>
bool Remember(std::vector<const void*>& seen, const T* p) {
    if (std::find(seen.begin(), seen.end(), p) != seen.end()) return false;
    seen.push_back(p);
    return true;
}

}  // namespace

engine::Event<const ExplosionReport&>& ExplosionSystem::Exploded() { return events::Explosions(); }

int ExplosionSystem::ExplosionCount() { return State().count; }

// The pointer reaches into the shared state: the next blast overwrites the report behind it and a
// reset ends it, so copy what must be kept.
const ExplosionReport* ExplosionSystem::LastExplosion() {
    return State().last ? &*State().last : nullptr;
}

void ExplosionSystem::ResetDomainState() {
    Exploded().Clear();
    State() = Counters{};
}

ExplosionReport ExplosionSystem::Explode(const ExplosionParams& parameters, const Vec3& origin,
                                         engine::Object* source, engine::Rigidbody* sourceRb) {
    ExplosionReport report;
    report.origin = origin;
    report.time = engine::Time::GameTime();
    report.params = parameters;
    // Leaves before the count and the event, with the parameters still as they were given.
    if (!engine::IsFinite(origin)) return report;
    ExplosionParams p = parameters;
    p.damage = NonNegative(p.damage);
    p.damageRadius = NonNegative(p.damageRadius);
    p.force = NonNegative(p.force);
    p.forceRadius = NonNegative(p.forceRadius);
    // Unlike the other values this one may stay negative; only non-finite input becomes 0.
    p.upwardModifier = engine::IsFinite(p.upwardModifier) ? p.upwardModifier : 0.0f;
    // From here the report carries the cleaned values, so listeners read the numbers the blast
    // used.
    report.params = p;

    // With damageRadius 5 and forceRadius 8 the query uses 8, and a collider 6 away is pushed but
    // not damaged.
    const float reach = std::max(p.damageRadius, p.forceRadius);
    if (reach <= 0.0f) return report;

    // Handles, not pointers: a death inside the loop may switch colliders off or take bodies apart.
    std::vector<engine::Ref<engine::Collider>> found;
    for (engine::Collider* c : engine::Physics::OverlapSphere(origin, reach, p.mask, engine::QueryTriggerInteraction::Ignore))
        found.emplace_back(c);

    // Separate lists, because damage, body pushes and character pushes are each limited on their
    // own: being damaged must not use up a push.
    std::vector<const void*> damaged, bodies, receivers;
    engine::Ref<engine::Object> sourceRef(source);
    for (const auto& ref : found) {
        engine::Collider* collider = ref.Get();
        // Skip what an earlier hit of this blast switched off (a body gone limp, taken apart).
        if (!collider || collider->IsTrigger() || !collider->IsActiveAndEnabled()) continue;
        engine::Object& object = collider->GetObject();
        if (object.IsDestroyRequested()) continue;

        const Vec3 point = collider->ClosestPoint(origin);
        const Vec3 offset = point - origin;
        const float d = glm::length(offset);
        // When the origin and the nearest point coincide there is no direction to divide out, so
        // it stays zero instead of turning into NaN.
        const Vec3 u = d > 0.00001f ? offset / d : Vec3(0.0f);

        if (p.damage > 0.0f && d <= p.damageRadius) {
            IDamageable* target = FindDamageable(object);
            const void* key = target ? DamageKey(target) : nullptr;
            const float amount = Falloff(p.damage, d, p.damageRadius);
            // A collider at the edge yields nothing and leaves its damageable to another collider.
            if (target && amount > 0.0f && Remember(damaged, key)) {
                DamageInfo info;
                info.amount = amount;
                info.type = DamageType::Explosion;
                info.hitPoint = point;
                info.hitNormal = u;
                info.source = sourceRef;
                // The force goes along unscaled; only the amount has been reduced by distance.
                info.impulse = p.force;
                ++report.damaged;
                // The lists and the report are local, so a receiver that sets off another blast
                // here does not disturb this one; the inner blast is counted and announced first.
                target->ApplyDamage(info);
            }
        }

        // The damage above may have switched this collider off (a body going limp).
        collider = ref.Get();
        if (!collider || p.force <= 0.0f || d > p.forceRadius) continue;
        // An attached rigid body takes precedence: an impulse receiver is looked up only for
        // colliders without one.
        if (engine::Rigidbody* rb = collider->AttachedRigidbody()) {
            if (Remember(bodies, rb)) {
                ++report.bodiesPushed;
                rb->AddExplosionForce(p.force, origin, p.forceRadius, p.upwardModifier, engine::ForceMode::Impulse);
            }
        } else if (IImpulseReceiver* receiver = FindImpulseReceiver(collider->GetObject())) {
            if (Remember(receivers, receiver)) {
                // Force 800 with forceRadius 8 at distance 2 gives 800 * 0.75 = 600.
                const float f = Falloff(p.force, d, p.forceRadius);
                if (f > 0.0f) {
                    ImpulseInfo push;
                    push.direction = u;
                    push.force = f;
                    push.point = point;
                    push.source = sourceRef;
                    push.type = DamageType::Explosion;
                    ++report.charactersPushed;
                    receiver->ApplyImpulse(push);
                }
            }
        }
    }

    if (p.affectSource && sourceRb && p.force > 0.0f) {
        sourceRb->AddExplosionForce(p.force, origin, p.forceRadius, p.upwardModifier, engine::ForceMode::Impulse);
    }

    // Stored before the event is raised, so a listener that asks for the count or the last blast
    // already finds this one.
    Counters& s = State();
    ++s.count;
    s.last = report;
    Exploded().Raise(report);
    return report;
}

}  // namespace game
