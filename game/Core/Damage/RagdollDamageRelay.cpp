#include "game/Core/Damage/RagdollDamageRelay.h"

namespace game {

void RagdollDamageRelay::SetTarget(engine::Component* target) {
    target_ = engine::RefToInterface<IDamageable>(target);
    // A relay pointing at itself would forward forever.
    if (target_.Get() == this) target_.Reset();
}

void RagdollDamageRelay::ApplyDamage(const DamageInfo& info) {
    if (IDamageable* t = target_.Get()) t->ApplyDamage(info);
}

}  // namespace game
