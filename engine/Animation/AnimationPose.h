#pragma once
// Poses as data: the local position and rotation of each bone an animator drives, indexed like
// the controller's bone list. Layers and cross-fades blend whole poses; only the final pose is
// written to the bone Transforms, so evaluation is a pure function of its inputs.
#include <vector>

#include "engine/Core/Math.h"

namespace engine {

struct BoneLocal {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

using PoseBuffer = std::vector<BoneLocal>;

// Moves `target` towards `source` by t in [0,1] (0 keeps target, 1 takes source), for every bone
// or only where mask[i] is true (an empty mask means every bone).
void BlendPose(PoseBuffer& target, const PoseBuffer& source, float t, const std::vector<bool>& mask = {});

}  // namespace engine
