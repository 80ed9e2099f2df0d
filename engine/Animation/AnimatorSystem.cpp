#include "engine/Animation/AnimatorSystem.h"

#include "engine/Animation/Animator.h"
#include "engine/Core/FrameZones.h"

namespace engine {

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
        if (Animator* moved = animators_[static_cast<size_t>(slot)].Get()) moved->systemSlot_ = slot;
    }
    animators_.pop_back();
}

void AnimatorSystem::PostUpdate(float dt) {
    FrameZone zone(FramePhase::Animation);
    // Pose functions never enable or disable components, so the list is stable during the walk;
    // an entry whose animator is gone (destroyed without a disable call) is dropped.
    for (size_t i = 0; i < animators_.size();) {
        Animator* a = animators_[i].Get();
        if (!a) {
            animators_[i] = animators_.back();
            if (Animator* moved = animators_[i].Get()) moved->systemSlot_ = static_cast<int>(i);
            animators_.pop_back();
            continue;
        }
        a->Evaluate(dt);
        ++i;
    }
}

}  // namespace engine
