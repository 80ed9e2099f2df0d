#pragma once
#include "game/Core/DamageInfo.h"

namespace engine {
class Object;
}

namespace game {

class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual void ApplyDamage(const DamageInfo& info) = 0;
};

// The receiver of a hit on this object: the first IDamageable on the object, then on its
// parents, nearest first (inactive ones included, as limp bodies may be inactive branches).
IDamageable* FindDamageable(engine::Object& struck);

}  // namespace game
