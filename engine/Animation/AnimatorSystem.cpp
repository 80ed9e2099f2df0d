/*
 * Decides for each listed animator whether it is posed this frame and how much time it then
 * receives. Each animator stores its own index in the list, and registering, unregistering and the
 * frame walk all keep that index matching as entries move. Time gathers on the animator itself
 * between poses and is handed over whole when it is evaluated.
 */
#include "engine/Animation/AnimatorSystem.h"

#include "engine/Animation/Animator.h"
#include <algorithm>

#include "engine/Core/FrameZones.h"
#include "engine/Core/Math.h"
#include "engine/Core/Transform.h"
#include "engine/Rendering/Bounds.h"
#include "engine/Rendering/Camera.h"

namespace engine {

// A slot of -1 means not listed, so registering twice adds no second entry.
void AnimatorSystem::Register(Animator& animator) {
    if (animator.systemSlot_ >= 0) return;
    animator.systemSlot_ = static_cast<int>(animators_.size());
    animators_.emplace_back(&animator);
}

void AnimatorSystem::Unregister(Animator& animator) {
    const int slot = animator.systemSlot_;
    if (slot < 0 || slot >= static_cast<int>(animators_.size())) return;
    animator.systemSlot_ = -1;
    // Swap-remove: the last animator takes the freed slot.
    if (slot != static_cast<int>(animators_.size()) - 1) {
        animators_[static_cast<size_t>(slot)] = animators_.back();
        // Without its new slot, the moved animator would later unregister some other entry.
        if (Animator* moved = animators_[static_cast<size_t>(slot)].Get()) moved->systemSlot_ = slot;
    }
    animators_.pop_back();
}

void AnimatorSystem::PostUpdate(float dt) {
    FrameZone zone(FramePhase::Animation);
    const Camera* cam = Camera::Main();
    const Vec3 eye = cam ? cam->GetTransform().Position() : Vec3(0.0f);
    const Frustum frustum = cam ? cam->GetFrustum() : Frustum();
    const float always = IsFinite(detail.alwaysFullDistance) ? std::max(detail.alwaysFullDistance, 0.0f) : 4.0f;
    // A finite distance is raised to at least the one before it: with always at 4, a setting of 2
    // becomes 4.
    const float full = IsFinite(detail.fullDistance) ? std::max(detail.fullDistance, always) : 20.0f;
    const float frozen = IsFinite(detail.frozenDistance) ? std::max(detail.frozenDistance, full) : 60.0f;
    // The lower bound of 1 keeps the modulo below from dividing by zero.
    const unsigned every = static_cast<unsigned>(std::clamp(detail.reducedEvery, 1, 30));
    const float catchUp = IsFinite(detail.maxCatchUp) ? Clamp(detail.maxCatchUp, 0.0f, 5.0f) : 0.5f;
    ++frame_;
    counts_ = {};
    // Pose functions never enable or disable components, so the list is stable during the walk;
    // an entry whose animator is gone (destroyed without a disable call) is dropped.
    for (size_t i = 0; i < animators_.size();) {
        Animator* a = animators_[i].Get();
        if (!a) {
            // The index stays put so that the entry swapped in is looked at next.
            animators_[i] = animators_.back();
            if (Animator* moved = animators_[i].Get()) moved->systemSlot_ = static_cast<int>(i);
            animators_.pop_back();
            continue;
        }
        Tier tier = Tier::Full;
        if (cam) {
            const Vec3 p = a->GetTransform().Position();
            const float d = glm::distance(p, eye);
            if (d > always) {
                // A box about a standing character over its root.
                const bool seen = d <= frozen && frustum.Intersects(Bounds(p + Vec3(0.0f, 0.9f, 0.0f), Vec3(2.0f, 2.4f, 2.0f)));
                tier = !seen ? Tier::Frozen : d > full ? Tier::Reduced : Tier::Full;
            }
        }
        // Reads the tier of the last frame, so it must come before the store below.
        const bool returning = static_cast<Tier>(a->detailTier_) == Tier::Frozen && tier != Tier::Frozen;
        a->detailTier_ = static_cast<unsigned char>(tier);
        // The cap holds at full detail too: with 0.5, a frame of 0.8 s advances the animator by
        // 0.5 s.
        a->pendingDt_ = std::min(a->pendingDt_ + dt, catchUp);
        // With every = 3, frame 7 poses reduced slots 2, 5 and 8, and frame 8 poses slots 1, 4 and
        // 7.
        if (tier == Tier::Full || returning || (tier == Tier::Reduced && (frame_ + static_cast<unsigned>(i)) % every == 0)) {
            a->Evaluate(a->pendingDt_);
            a->pendingDt_ = 0.0f;
        }
        (tier == Tier::Full ? counts_.full : tier == Tier::Reduced ? counts_.reduced : counts_.frozen) += 1;
        ++i;
    }
}

}  // namespace engine
