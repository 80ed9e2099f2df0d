#pragma once
// A generic damage target beside a Health (vehicles carry one): applies the profile's
// multiplier and keeps the last hit, stored before health is lowered so death handlers can
// attribute the kill. With a ragdoll, the body goes limp at death (pushed by the killing hit) and,
// when asked, on a hit whose impulse reaches ragdollImpulseThreshold.
#include <optional>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "game/Core/Damage/DamageProfile.h"
#include "game/Core/IDamageable.h"

namespace game {

class Health;
class RagdollController;

class DamageReceiver : public engine::Component, public IDamageable {
public:
    std::optional<DamageProfile> profile;
    // The first one on the object or below it when not set.
    engine::Ref<RagdollController> ragdoll;
    bool ragdollOnDeath = true;
    bool ragdollOnHeavyHit = false;
    float ragdollImpulseThreshold = 12;  // inclusive

    void ApplyDamage(const DamageInfo& info) override;
    const DamageInfo& LastDamage() const { return lastDamage_; }
    Health* GetHealth() const { return health_.Get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnDied();

    engine::Ref<Health> health_;
    DamageInfo lastDamage_{};
    engine::EventHandle diedHandle_ = 0;
};

}  // namespace game
