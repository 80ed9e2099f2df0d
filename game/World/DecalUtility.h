#pragma once
// Lays flat marks (bullet holes, blood) on what a ray struck: a square quad without a collider,
// just off the surface and facing into it, optionally riding on the struck object.
#include <memory>

namespace engine {
class Material;
class Object;
struct RaycastHit;
}  // namespace engine

namespace game {

class DecalUtility {
public:
    // A quad of `size` metres at hit point + normal × normalOffset facing into the surface,
    // turned by yawDegrees about the normal, attached to the struck collider's transform (world
    // pose kept) when parentToHit, destroyed after lifetime seconds when that is > 0. Null
    // without a material or with a non-finite hit.
    static engine::Object* SpawnQuadDecal(const engine::RaycastHit& hit, const std::shared_ptr<engine::Material>& decalMat,
                                          float size, float lifetime, bool parentToHit, float normalOffset,
                                          float yawDegrees = 0.0f);
};

}  // namespace game
