/*
 * Blends one pose into another in place, bone by bone, moving positions linearly and rotations by
 * Slerp.
 */
#include "engine/Animation/AnimationPose.h"

#include <algorithm>

namespace engine {

void BlendPose(PoseBuffer& target, const PoseBuffer& source, float t, const std::vector<bool>& mask) {
    t = Clamp01(t);
    if (t <= 0.0f) return;
    const size_t n = std::min(target.size(), source.size());
    const bool useMask = !mask.empty();
    for (size_t i = 0; i < n; ++i) {
        // With a mask in use, a bone past the end of the mask counts as masked out.
        if (useMask && (i >= mask.size() || !mask[i])) continue;
        if (t >= 1.0f) {
            target[i] = source[i];
            continue;
        }
        target[i].position = target[i].position + (source[i].position - target[i].position) * t;
        target[i].rotation = Slerp(target[i].rotation, source[i].rotation, t);
    }
}

}  // namespace engine
