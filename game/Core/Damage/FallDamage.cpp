/*
 * Watches a character's height while airborne and turns the drop into one hit on landing. Awake
 * picks who receives the hit; Update compares this frame's ground test with the last one and, on
 * landing, hands peak minus present height to ApplyFall, which derives damage and impulse from it
 * and sends both in one DamageInfo. wasGrounded_ and peakHeight_ carry the fall between frames, so
 * a teleport needs ResetTracking.
 */
#include "game/Core/Damage/FallDamage.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Template.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/Physics.h"
#include "game/Core/IDamageable.h"
#include "game/Core/IPlayerCharacter.h"

namespace game {

void FallDamage::Awake() {
    characterController_ = GetComponent<engine::CharacterController>();
    // Own object first, then its parents (the receiver may sit on the character's root).
    damageable_ = engine::Ref<IDamageable>();
    for (engine::Transform* t = &GetTransform(); t; t = t->Parent()) {
        engine::Object& o = t->GetObject();
        for (size_t i = 0; i < o.ComponentCount(); ++i) {
            engine::Component* c = o.ComponentAt(i);
            if (dynamic_cast<IDamageable*>(c)) {
                damageable_ = engine::RefToInterface<IDamageable>(c);
                break;
            }
        }
        if (damageable_) break;
    }
    isPlayer_ = GetComponent<IPlayerCharacter>() != nullptr;
}

void FallDamage::OnEnable() {
    // A re-enable must not count as a fall.
    ResetTracking();
}

void FallDamage::ResetTracking() {
    wasGrounded_ = TestGrounded();
    peakHeight_ = GetTransform().Position().y;
}

bool FallDamage::TestGrounded() const {
    // The sphere cast below stands in when there is no active controller; it ignores triggers so
    // that a trigger volume does not count as ground.
    if (engine::CharacterController* cc = characterController_.Get(); cc && cc->IsActiveAndEnabled()) {
        return cc->IsGrounded();
    }
    engine::Vec3 origin = GetTransform().Position() + groundCheckOffset;
    engine::RaycastHit hit;
    return engine::Physics::SphereCast(origin, std::max(groundCheckRadius, 0.001f), engine::Vec3(0, -1, 0), hit,
                                       std::max(groundCheckDistance, 0.0f), groundMask,
                                       engine::QueryTriggerInteraction::Ignore);
}

void FallDamage::Update() {
    bool grounded = TestGrounded();
    float height = GetTransform().Position().y;
    if (grounded && !wasGrounded_) {
        ApplyFall(std::max(peakHeight_ - height, 0.0f));
        peakHeight_ = height;
    } else if (!grounded && !wasGrounded_) {
        peakHeight_ = std::max(peakHeight_, height);
    } else {
        // Also runs on the first airborne frame, so a fall is measured from that frame's height
        // upwards.
        peakHeight_ = height;
    }
    wasGrounded_ = grounded;
}

float FallDamage::DamageForDistance(float d) const {
    if (!std::isfinite(d) || d < minFallDistance) return 0;
    // Tested before the ramp. At the defaults a 15 m drop gives t = 0.5 and 55 damage, 24 m up to
    // 30 m stays at 100, and from 30 m it is 9999. A lethalDistance of 0 or less turns this case
    // off.
    if (lethalDistance > 0 && d >= lethalDistance) return std::max(maxDamage * 5, 9999.0f);
    float span = maxFallDistance - minFallDistance;
    float t = span > 0 ? std::clamp((d - minFallDistance) / span, 0.0f, 1.0f) : 0.0f;
    return minDamage + t * (maxDamage - minDamage);
}

float FallDamage::ImpulseForDistance(float d) const {
    float g = std::fabs(engine::Physics::Gravity().y);
    if (g <= 0 || d <= 0) return 0;
    // The speed after a free fall of d is sqrt(2gd): with gravity at 9.81, 12 m gives about 15.3
    // m/s and, times 180, an impulse near 2760.
    return std::sqrt(2 * g * d) * impulseFromSpeed;
}

void FallDamage::ApplyFall(float d) {
    IDamageable* target = damageable_.Get();
    if (!target || d < minFallDistance) return;
    DamageInfo info;
    info.amount = DamageForDistance(d);
    info.type = DamageType::Fall;
    info.hitPoint = GetTransform().Position();
    info.hitNormal = engine::Vec3(0, -1, 0);
    info.source = &GetObject();
    info.impulse = ImpulseForDistance(d);
    target->ApplyDamage(info);
    // Landing sounds join here with the audio content; the landing effect is a template.
    if (landingVfxPrefab) {
        if (engine::Object* fx = engine::Instantiate(*landingVfxPrefab, GetTransform().Position(), engine::QuatIdentity())) {
            if (landingVfxLifetime > 0) engine::Destroy(fx, landingVfxLifetime);
        }
    }
}

}  // namespace game
