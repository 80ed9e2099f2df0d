#pragma once
// The invisible box around a car that hits people and street props. Characters move on their
// own capsules and would stop the car dead or be shoved aside by its body, so the car's body
// does not touch them; instead whatever on targetMask enters or stays in this trigger while the
// car moves at least minImpactSpeed relative to it takes the collision damage tier of that
// speed, is thrown up and along the car's motion (impulse speed x impulseScale, capped), and
// the hit is a VehicleHit crime of the driver. Knockable props are knocked over whatever their
// layer. A collider, and the character it belongs to, is not hit again for hitCooldown seconds,
// so a body of several colliders is hit once.
//
// The box is the child "VehicleHitboxTrigger", sized at creation to the car's solid colliders
// plus boundsPadding, on the "VehicleHitbox" layer (or hitboxLayer).
// Units: metres per second, newton-seconds, seconds.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/Vehicles/VehicleCollisionDamageData.h"

namespace engine {
class BoxCollider;
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

class VehicleCrashAudio;

class VehicleHitboxTrigger : public engine::Component {
public:
    static constexpr const char* HitboxName = "VehicleHitboxTrigger";

    std::shared_ptr<const VehicleCollisionDamageData> damageData;
    int targetMask = 0;
    float minImpactSpeed = 2.5f;
    float impulseScale = 5.5f;
    float maxImpulseForce = 290.0f;
    float hitCooldown = 0.25f;
    float boundsPadding = 0.2f;
    int hitboxLayer = -1;
    bool logImpacts = false;
    engine::Ref<VehicleCrashAudio> crashAudio;  // found on the car when unset
    float verticalLiftScale = 0.35f;
    float minLift = 3.6f;
    float maxLift = 6.0f;

    // The push a victim gets at a relative speed (capped at maxImpulseForce when that is above 0).
    float ImpulseFor(float speed) const;
    engine::BoxCollider* Hitbox() const { return hitbox_.Get(); }
    int HitCount() const { return hits_; }
    int PropsKnocked() const { return propsKnocked_; }

    // One contact of another collider with the box (the trigger calls land here).
    void HandleContact(engine::Collider& other);

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

private:
    void EnsureHitbox();
    bool InsideHitbox(const engine::Collider& other) const;
    void Prune(float now);

    engine::Ref<engine::Rigidbody> rb_;
    engine::Ref<engine::BoxCollider> hitbox_;
    std::unordered_map<std::uint64_t, float> cooldowns_;          // collider id -> until
    std::unordered_map<std::uint64_t, float> receiverCooldowns_;  // damage receiver's object id -> until
    int hits_ = 0;
    int propsKnocked_ = 0;
};

}  // namespace game
