/*
 * Tracks one ejected shell from launch until it goes back to the pool or is destroyed.
 * ConfigureLifetime starts the Life routine, which waits for age or distance to end the shell and
 * then calls Release. Separate flags for counted and released keep the active-shell count right
 * whichever way the shell ends.
 */
#include "game/Weapons/ShellPooled.h"

#include <algorithm>

#include "engine/Core/Object.h"
#include "game/Weapons/WeaponData.h"

namespace game {

engine::Vec3 ShellPooled::BaseScale() const {
    if (baseScale_ != engine::Vec3(0.0f)) return baseScale_;
    return GetTransform().LocalScale();
}

// Only the first call records the scale; later ones find it set, so a resized shell keeps its
// original base.
void ShellPooled::SetKey(WeaponEffectPools::Key key) {
    if (baseScale_ == engine::Vec3(0.0f)) baseScale_ = GetTransform().LocalScale();
    poolKey_ = key;
}

void ShellPooled::MarkCounted() {
    if (isCounted_) return;
    isCounted_ = true;
    WeaponEffectPools::AddActiveShell(poolKey_);
}

void ShellPooled::ConfigureLifetime(float lifeTime, bool usePooling, WeaponEffectPools::Key key, float cullDistance,
                                    float cullCheckInterval, engine::Transform* viewer) {
    SetKey(key);
    isReleased_ = false;
    usePooling_ = usePooling;
    lifeTime_ = WeaponData::FiniteOr(lifeTime, 0.0f);
    cullDistance_ = WeaponData::FiniteOr(cullDistance, 0.0f);
    cullCheckInterval_ = WeaponData::FiniteOr(cullCheckInterval, 0.5f);
    viewer_ = viewer ? &viewer->GetObject() : nullptr;
    // A reused shell must not be ended by the timer of its earlier use.
    if (life_) StopRoutine(life_);
    life_ = StartRoutine(Life());
}

engine::Routine ShellPooled::Life() {
    const float interval = std::max(cullCheckInterval_, 0.05f);
    const bool hasLifetime = lifeTime_ > 0.0f;
    float elapsed = 0.0f;
    while (true) {
        if (engine::Object* v = viewer_.Get(); v && cullDistance_ > 0.0f) {
            if (glm::distance(GetTransform().Position(), v->GetTransform().Position()) > cullDistance_) break;
        }
        float wait = interval;
        // Shortens the last wait to end on time: a lifetime of 1.2 with an interval of 0.5 waits
        // 0.5, 0.5 and 0.2.
        if (hasLifetime) wait = std::min(wait, lifeTime_ - elapsed);
        if (wait <= 0.0f) break;
        co_await engine::WaitForSeconds(wait);
        elapsed += wait;
        if (hasLifetime && elapsed >= lifeTime_) break;
    }
    life_ = 0;
    Release();
}

void ShellPooled::Release() {
    if (isReleased_) return;
    isReleased_ = true;
    Uncount();
    if (usePooling_) {
        WeaponEffectPools::ReturnShell(GetObject(), poolKey_);
    } else {
        engine::Destroy(&GetObject());
    }
}

void ShellPooled::Uncount() {
    if (!isCounted_) return;
    isCounted_ = false;
    WeaponEffectPools::RemoveActiveShell(poolKey_);
}

// A shell switched off from outside gives up its place in the count here.
void ShellPooled::OnDisable() {
    if (!isReleased_) Uncount();
}

void ShellPooled::OnDestroy() {
    if (!isReleased_) Uncount();
}

}  // namespace game
