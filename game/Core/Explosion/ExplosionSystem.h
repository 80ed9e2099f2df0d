#pragma once
// The one place blasts are resolved. Explode damages every damageable in reach once (linear
// falloff with the distance to the nearest point of its colliders), pushes every rigid body once
// with the physics explosion force and every character (IImpulseReceiver) once with a push that
// falls off the same way. A character whose ragdoll bones relay damage to it is still damaged
// once per blast, however many of its bones are in reach.
//
// Every blast is announced on Exploded after it is resolved, for the flash, fireball, smoke,
// boom and camera shake the content shows, and counted for the state dump.
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "game/Core/Explosion/ExplosionParams.h"

namespace engine {
class Object;
class Rigidbody;
}  // namespace engine

namespace game {

struct ExplosionReport {
    engine::Vec3 origin{0.0f};
    float time = 0.0f;  // game time of the blast
    ExplosionParams params;
    int damaged = 0;            // damageables hurt
    int bodiesPushed = 0;       // rigid bodies given the explosion force
    int charactersPushed = 0;   // impulse receivers given a push
};

class ExplosionSystem {
public:
    // Resolves one blast now. Non-finite parameters or origin do nothing; negative radii and
    // amounts count as 0.
    static ExplosionReport Explode(const ExplosionParams& parameters, const engine::Vec3& origin,
                                   engine::Object* source, engine::Rigidbody* sourceRb);

    static engine::Event<const ExplosionReport&>& Exploded();
    static int ExplosionCount();
    static const ExplosionReport* LastExplosion();
    // Drops the listeners and the count (tests, a fresh start).
    static void ResetDomainState();
};

}  // namespace game
