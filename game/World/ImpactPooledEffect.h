#pragma once
// The life of one impact effect the ImpactSystem spawned: Activate restarts its particles and
// (re)starts a timer; when the timer ends the effect releases itself once, back to its owner's
// pool. Without a live, active owner it lowers the owner's live count (when there still is an
// owner) and is destroyed. Destroying an unreleased effect gives its place in the count back.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class ImpactSystem;

class ImpactPooledEffect : public engine::Component {
public:
    using Key = long long;

    void Activate(ImpactSystem* owner, Key key, float lifetime);
    Key PoolKey() const { return poolKey_; }
    bool IsReleased() const { return isReleased_; }

    void OnDestroy() override;

private:
    engine::Routine Life(float seconds);
    void Release();

    Key poolKey_ = 0;
    bool isReleased_ = false;
    engine::Ref<ImpactSystem> owner_;
    bool gathered_ = false;
    std::vector<engine::Ref<engine::ParticleSystem>> particles_;
    engine::RoutineId timer_ = 0;
};

}  // namespace game
