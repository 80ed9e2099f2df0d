#pragma once
// Street furniture that stands until something hits it hard enough (a lamp, a bin, a bench, a
// hydrant). Standing, its body is kinematic: cars and people cannot shove it. A hit at least
// minImpactSpeed fast by something on hitLayers (a collision, a trigger volume such as a car's
// hitbox, or the hitbox asking directly) knocks it over once: it moves to the after-hit layer,
// turns dynamic, is thrown along the hit with a tumble, sounds the hitter's crash sound and is
// removed despawnDelay seconds later. It never stands up again.
// Units: metres per second, newton-seconds per metre per second, seconds.
#include <string>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"

namespace engine {
class Collider;
class Rigidbody;
struct Collision;
}  // namespace engine

namespace game {

class KnockableProp : public engine::Component {
public:
    int hitLayers = 0;
    float minImpactSpeed = 6.0f;
    float extraImpulse = 4.0f;
    float upwardImpulseBias = 0.25f;
    std::string afterHitLayerName = "PropsAfterHit";
    float despawnDelay = 8.0f;
    bool autoCreateMissingPhysics = true;
    bool autoConvexMeshColliders = true;

    // Called by a car's hitbox: true when this call knocked the prop over.
    bool TryKnockFromVehicle(engine::Collider& source, engine::Rigidbody* sourceBody, const engine::Vec3& contactPoint,
                             const engine::Vec3& relativeVelocity);
    bool IsAllowedHit(const engine::Collider& hitter) const;
    bool IsKnocked() const { return knocked_; }
    int AfterHitLayer() const { return afterHitLayer_; }
    engine::Rigidbody* Body() const { return rb_.Get(); }
    // Props knocked over since the start (the state dump).
    static int KnockedCount();
    static void ResetKnockedCount();

    void Awake() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

private:
    void OnTrigger(engine::Collider& other);
    void Knock(engine::Rigidbody* hitterBody, const engine::Vec3& point,
               const engine::Vec3& relativeVelocity);
    float MinSpeed() const;

    engine::Ref<engine::Rigidbody> rb_;
    std::vector<engine::Ref<engine::Collider>> ownColliders_;
    bool knocked_ = false;
    int afterHitLayer_ = -1;
};

}  // namespace game
