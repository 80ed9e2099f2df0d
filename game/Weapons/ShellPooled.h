#pragma once
// An ejected cartridge case. Its life routine releases it when its lifetime ends or when it is
// farther than the cull distance from the viewer (tested every cull interval); a released shell
// goes back to the shell pool of its key (pooled) or is destroyed. While it is counted it holds
// one place in WeaponEffectPools' live count of its key, and gives it back exactly once: when
// released, disabled or destroyed. So the count always equals the shells lying in the world.
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/Weapons/WeaponEffectPools.h"

namespace game {

class ShellPooled : public engine::Component {
public:
    WeaponEffectPools::Key PoolKey() const { return poolKey_; }
    // The template's scale recorded when the key was first set, else the current local scale.
    engine::Vec3 BaseScale() const;
    bool IsCounted() const { return isCounted_; }
    bool IsReleased() const { return isReleased_; }

    // Sets the key; the first time (while no base scale is recorded) records the local scale.
    void SetKey(WeaponEffectPools::Key key);
    // Takes one place in the live count of its key (once).
    void MarkCounted();
    // Stores the settings and (re)starts the life routine.
    void ConfigureLifetime(float lifeTime, bool usePooling, WeaponEffectPools::Key key, float cullDistance,
                           float cullCheckInterval, engine::Transform* viewer);

    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine Life();
    void Release();
    void Uncount();

    WeaponEffectPools::Key poolKey_ = 0;
    engine::Vec3 baseScale_{0.0f};
    bool isCounted_ = false;
    bool isReleased_ = false;
    bool usePooling_ = true;
    float lifeTime_ = 15.0f;
    float cullDistance_ = 3.0f;
    float cullCheckInterval_ = 0.5f;
    engine::Ref<engine::Object> viewer_;
    engine::RoutineId life_ = 0;
};

}  // namespace game
