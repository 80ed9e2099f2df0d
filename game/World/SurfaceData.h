#pragma once
// What one kind of material does when a shot or a blow strikes it: the impact effects it
// throws up, the sounds it makes and the marks bullets leave on it. Shared by every Surface
// of that kind. A kind whose effects are blood (flesh) sets suppressWhenBloodDisabled, so its
// effects are skipped while the player has blood turned off; its sounds still play.
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Core/Math.h"

namespace engine {
class Material;
class Template;
}  // namespace engine

namespace game {

struct SurfaceData {
    std::string id = "Wood";
    bool suppressWhenBloodDisabled = false;
    std::vector<const engine::Template*> impactPrefabs;
    std::vector<engine::AudioClipPtr> impactSounds;
    // Bullet holes: one is drawn at random when a weapon asks for a mark; none, no mark.
    std::vector<std::shared_ptr<engine::Material>> decalMaterials;
    engine::Vec2 decalSizeRange{0.08f, 0.12f};  // metres
};

using SurfaceDataPtr = std::shared_ptr<const SurfaceData>;

}  // namespace game
