#pragma once
// A scene owns its objects, the per-frame call lists of their components, delayed destroy
// requests and its scene systems (the physics world, the render world and the like). The Engine
// steps the active scene and the persistent scene (objects kept across loads) each frame.
// Invariants: a component is in the update list only while it is live and started; lists are
// walked by index with removed slots left empty until the end of the frame, so components may be
// added, disabled or destroyed from any call.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Core/Object.h"

namespace engine {

namespace detail {
struct SceneStepping;
}

// Per-scene services driven by the frame loop, in the order of the hooks below.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual void FixedStep(float dt) {}       // after every FixedUpdate call of a step
    virtual void AfterFixedStep() {}          // contact and trigger delivery
    virtual void PostUpdate(float dt) {}      // after Update, before routines (navigation)
    virtual void PostLateUpdate(float dt) {}  // after LateUpdate (audio listener, render prep)
    virtual void EndOfFrame() {}              // after deferred destruction
};

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    // True for the active and the persistent scene, the two the frame steps and draws (a scene
    // being built by a load is neither). Kept by SceneManager.
    bool Stepped() const { return stepped_; }

    Object* CreateObject(std::string name, Transform* parent = nullptr);

    const std::vector<Transform*>& RootTransforms() const { return roots_; }
    std::vector<Transform*>& MutableRootTransforms() { return roots_; }
    size_t ObjectCount() const { return objects_.size(); }

    // First active object with this name (roots and descendants, hierarchy order).
    Object* FindObject(std::string_view name, bool includeInactive = false) const;
    // Root-relative path "A/B/C".
    Object* FindPath(std::string_view path) const;
    template <typename T> T* FindObjectOfType(bool includeInactive = false) const {
        for (Transform* root : roots_) {
            if (T* p = root->GetObject().GetComponentInChildren<T>(includeInactive)) return p;
        }
        return nullptr;
    }
    template <typename T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Transform* root : roots_) {
            for (T* p : root->GetObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(p);
        }
        return out;
    }

    template <typename T> T* GetSystem() const {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <typename T, typename... Args> T& GetOrAddSystem(Args&&... args) {
        if (T* s = GetSystem<T>()) return *s;
        auto sys = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = sys.get();
        systemIndex_[std::type_index(typeid(T))] = raw;
        systems_.push_back(std::move(sys));
        return *raw;
    }

    // Frame steps, called by the Engine.
    void ProcessStarts();
    void RunFixedUpdate();
    void RunSystemsFixedStep(float dt);
    void RunSystemsAfterFixedStep();
    void RunUpdate();
    void RunSystemsPostUpdate(float dt);
    void RunLateUpdate();
    void RunSystemsPostLateUpdate(float dt);
    void ProcessDestroys();
    void RunSystemsEndOfFrame();

    void RequestDestroy(Object& object, float delay);
    void RequestDestroy(Component& component);
    // Destroys every object now (scene unload).
    void DestroyAll();

    size_t UpdateListSize() const;

private:
    friend class Object;
    friend class Component;
    friend class Transform;
    friend struct detail::SceneStepping;

    void Adopt(std::unique_ptr<Object> object);
    std::unique_ptr<Object> Release(Object& object);
    void OnComponentAttached(Component& c);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void ActivationChanged(Object& root, bool nowActive);
    void DestroyObjectNow(Object& object);
    void DestroyComponentNow(Component& c);
    void RemoveFromUpdateList(Component& c);
    void CompactUpdateList();
    template <typename F> void ForEachLive(F&& call);

    std::string name_;
    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<Transform*> roots_;
    std::vector<Component*> updateList_;
    std::vector<Ref<Component>> pendingJoin_;
    size_t updateHoles_ = 0;
    struct DelayedDestroy {
        Ref<Object> object;
        double time;
    };
    std::vector<DelayedDestroy> delayed_;
    std::vector<Ref<Object>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    std::vector<std::unique_ptr<SceneSystem>> systems_;
    std::unordered_map<std::type_index, SceneSystem*> systemIndex_;
    bool tearingDown_ = false;
    bool stepped_ = false;
};

}  // namespace engine
