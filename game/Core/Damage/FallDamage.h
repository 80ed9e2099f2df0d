#pragma once
// Fall damage for characters: tracks the highest point of each airborne phase and, on landing,
// turns the drop into damage (minDamage at minFallDistance rising linearly to maxDamage at
// maxFallDistance; at lethalDistance and beyond the fall kills) sent to the character's own
// damage receiver. Distances in metres, impulse per m/s of impact speed.
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "game/Core/DamageInfo.h"

namespace engine {
class CharacterController;
class Template;
}  // namespace engine

namespace game {

class IDamageable;

class FallDamage : public engine::Component {
public:
    float minFallDistance = 6;
    float maxFallDistance = 24;
    float minDamage = 10;
    float maxDamage = 100;
    float lethalDistance = 30;
    float fallSfxVolume = 0.9f;
    const engine::Template* landingVfxPrefab = nullptr;
    float landingVfxLifetime = 3;
    float impulseFromSpeed = 180;
    int groundMask = ~0;
    float groundCheckRadius = 0.2f;
    float groundCheckDistance = 0.2f;
    engine::Vec3 groundCheckOffset{0, 0.1f, 0};

    // Damage for a drop of d metres (0 below the minimum).
    float DamageForDistance(float d) const;
    // Impact impulse for a drop of d metres under the world's gravity.
    float ImpulseForDistance(float d) const;
    bool IsPlayer() const { return isPlayer_; }
    float PeakHeight() const { return peakHeight_; }
    // Forgets the fall under way: the next landing counts only from where the character is now
    // (a teleport, or a character put back after falling out of the world).
    void ResetTracking();

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    bool TestGrounded() const;
    void ApplyFall(float d);

    engine::Ref<engine::CharacterController> characterController_;
    engine::Ref<IDamageable> damageable_;
    bool isPlayer_ = false;
    bool wasGrounded_ = false;
    float peakHeight_ = 0;
};

}  // namespace game
