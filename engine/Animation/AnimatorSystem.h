#pragma once
// The per-scene list of live animators. After every Update of a frame (so parameters set in
// Update are seen the same frame, and LateUpdate code such as cameras reads the new pose) it
// advances and poses each of them with the frame's game time.
//
// Level of detail, against the main camera (every animator is posed every frame without one):
// within `fullDistance` and in view, every frame; farther but within `frozenDistance` and in
// view, one frame in `reducedEvery` (staggered over the animators) with the time gathered
// since; out of view or beyond `frozenDistance`, not at all: the pose stays as it was while
// the clock gathers up to `maxCatchUp` seconds. The first frame an animator is seen again it is
// posed at once, so its feet are placed before it is drawn. Animators within
// `alwaysFullDistance` (the player's own body, someone at his shoulder) are never reduced.
// Distances in metres.
#include <vector>

#include "engine/Core/Ref.h"
#include "engine/Core/Scene.h"

namespace engine {

class Animator;

class AnimatorSystem : public SceneSystem {
public:
    struct DetailSettings {
        float alwaysFullDistance = 4.0f;
        float fullDistance = 20.0f;
        float frozenDistance = 60.0f;
        int reducedEvery = 3;
        float maxCatchUp = 0.5f;
    };
    // The animators of the last frame per tier.
    struct DetailCounts {
        int full = 0, reduced = 0, frozen = 0;
    };
    enum class Tier : unsigned char { Full, Reduced, Frozen };

    DetailSettings detail;

    void Register(Animator& animator);
    void Unregister(Animator& animator);
    size_t Count() const { return animators_.size(); }
    const DetailCounts& Counts() const { return counts_; }

    void PostUpdate(float dt) override;

private:
    std::vector<Ref<Animator>> animators_;
    DetailCounts counts_;
    unsigned frame_ = 0;
};

}  // namespace engine
