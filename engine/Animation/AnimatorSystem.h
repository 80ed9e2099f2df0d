#pragma once
// The per-scene list of live animators. After every Update of a frame (so parameters set in
// Update are seen the same frame, and LateUpdate code such as cameras reads the new pose) it
// advances and poses each of them with the frame's game time.
#include <vector>

#include "engine/Core/Ref.h"
#include "engine/Core/Scene.h"

namespace engine {

class Animator;

class AnimatorSystem : public SceneSystem {
public:
    void Register(Animator& animator);
    void Unregister(Animator& animator);
    size_t Count() const { return animators_.size(); }

    void PostUpdate(float dt) override;

private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
