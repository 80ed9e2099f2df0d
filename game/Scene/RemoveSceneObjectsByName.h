#pragma once
// Clears development markers out of a loaded scene: every object whose name is in
// namesToRemove goes (inactive ones too when includeInactive). A hook installed once per run
// does this after every scene load, at once and again one frame later, with every clean-up
// component in the scene, or with the default names when the scene has none.
#include <string>
#include <vector>

#include "engine/Core/Component.h"

namespace engine {
class Scene;
}

namespace game {

class RemoveSceneObjectsByName : public engine::Component {
public:
    static inline const std::vector<std::string> DefaultNames{"TrafficNodeCube", "PedTrafficNodeCube", "PedestrianCube"};

    std::vector<std::string> namesToRemove = DefaultNames;
    bool includeInactive = true;

    // Removes the listed objects of the active scene now; returns how many were removed.
    int Remove();
    // The after-load pass on the active scene (also called by the save load).
    static int RemoveOnLoad();
    // Installs the after-load hook (once per run).
    static void InstallSceneHook();
    static bool SceneHookInstalled();
    static int RemoveNames(engine::Scene& scene, const std::vector<std::string>& names, bool includeInactive);

    void Awake() override;
};

}  // namespace game
