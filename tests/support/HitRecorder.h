#pragma once
// A damage receiver that remembers every hit it is given, in order.
#include <vector>

#include "engine/Core/Component.h"
#include "game/Core/IDamageable.h"

namespace testing_support {

class HitRecorder : public engine::Component, public game::IDamageable {
public:
    void ApplyDamage(const game::DamageInfo& info) override { hits.push_back(info); }
    std::vector<game::DamageInfo> hits;
};

}  // namespace testing_support
