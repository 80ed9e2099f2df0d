/*
 * Collects matching objects from the scene's trees and then destroys them. Awake does this with
 * one component's own list, while RemoveOnLoad covers the whole active scene. InstallSceneHook
 * hands RemoveOnLoad to the save service and to the scene-loaded event.
 */
#include "game/Scene/RemoveSceneObjectsByName.h"

#include <algorithm>

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "game/Scene/CoroutineHandler.h"
#include "game/Systems/Save/SaveGameService.h"

namespace game {
namespace {
bool& HookInstalled() {
    static bool installed = false;
    return installed;
}
}  // namespace

int RemoveSceneObjectsByName::RemoveNames(engine::Scene& scene, const std::vector<std::string>& names, bool includeInactive) {
    if (names.empty()) return 0;
    // Matches are gathered first and destroyed afterwards, so the walk does not run over a tree
    // that is changing under it.
    std::vector<engine::Object*> doomed;
    for (engine::Transform* root : scene.RootTransforms()) {
        root->GetObject().VisitSubtree(includeInactive, [&](const engine::Object& o) {
            if (!o.IsDestroyRequested() && std::find(names.begin(), names.end(), o.Name()) != names.end()) {
                doomed.push_back(const_cast<engine::Object*>(&o));
            }
            return true;
        });
    }
    for (engine::Object* o : doomed) engine::Destroy(o);
    return static_cast<int>(doomed.size());
}

int RemoveSceneObjectsByName::Remove() { return RemoveNames(GetScene(), namesToRemove, includeInactive); }

void RemoveSceneObjectsByName::Awake() {
    if (Enabled()) Remove();
}

int RemoveSceneObjectsByName::RemoveOnLoad() {
    engine::Scene& scene = engine::SceneManager::Active();
    std::vector<RemoveSceneObjectsByName*> cleaners = scene.FindObjectsOfType<RemoveSceneObjectsByName>(true);
    // The defaults apply only without any component; one with an empty list removes nothing and
    // still keeps them out.
    if (cleaners.empty()) return RemoveNames(scene, DefaultNames, true);
    int removed = 0;
    for (RemoveSceneObjectsByName* c : cleaners) removed += c->Remove();
    return removed;
}

void RemoveSceneObjectsByName::InstallSceneHook() {
    // A loaded save clears the markers again once the player is in place.
    SaveGameService::SetSceneCleanup([] { return RemoveOnLoad(); });
    // A second subscription would run both passes twice for each loaded scene.
    if (HookInstalled()) return;
    HookInstalled() = true;
    engine::SceneManager::SceneLoaded().Subscribe([](engine::Scene&) {
        RemoveOnLoad();
        // The lambda captures nothing, because the temporary closure is gone by the time the
        // coroutine resumes.
        CoroutineHandler::StartStaticCoroutine([]() -> engine::Routine {
            co_await engine::NextFrame{};
            RemoveOnLoad();
        }());
    });
}

bool RemoveSceneObjectsByName::SceneHookInstalled() { return HookInstalled(); }

}  // namespace game
