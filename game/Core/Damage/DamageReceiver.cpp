#include "game/Core/Damage/DamageReceiver.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Log.h"
#include "game/Core/Damage/Health.h"
#include "game/Core/Physics/RagdollController.h"

namespace game {

void DamageReceiver::Awake() {
    health_ = GetComponent<Health>();
    if (!health_) engine::Log::Warning("DamageReceiver", engine::Str("No Health beside the receiver on '{}'.", Name()));
    if (!ragdoll) ragdoll = GetComponentInChildren<RagdollController>(true);
}

void DamageReceiver::OnEnable() {
    if (Health* h = health_.Get()) diedHandle_ = h->Died.Subscribe([this] { OnDied(); });
}

void DamageReceiver::OnDisable() {
    if (Health* h = health_.Get()) h->Died.Unsubscribe(diedHandle_);
    diedHandle_ = 0;
}

void DamageReceiver::ApplyDamage(const DamageInfo& info) {
    float m = profile ? profile->GetMultiplier(info.type) : 1.0f;
    lastDamage_ = info;
    float amount = m * info.amount;
    if (!std::isfinite(amount)) amount = 0;
    // Without a Health there is nothing to lower; the hit is still recorded.
    if (Health* h = health_.Get()) h->ApplyDamage(std::max(amount, 0.0f));
    // A heavy hit throws the body over, dead or alive (a limp body ignores it).
    const float threshold = std::isfinite(ragdollImpulseThreshold) ? ragdollImpulseThreshold : 12.0f;
    if (RagdollController* r = ragdoll.Get();
        r && ragdollOnHeavyHit && std::isfinite(info.impulse) && info.impulse >= threshold) {
        r->EnableRagdoll(info);
    }
}

void DamageReceiver::OnDied() {
    // The record of the killing hit is already stored: the body is thrown by it.
    if (RagdollController* r = ragdoll.Get(); r && ragdollOnDeath) r->EnableRagdoll(lastDamage_);
}

}  // namespace game
