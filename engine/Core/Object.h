#pragma once
// Scene objects: a name, an active flag, a layer (0-31), a Transform in the hierarchy and the
// components attached to it. Objects are owned by their Scene; keep a Ref<Object> to hold on to
// one across frames. Destroy requests are carried out at the end of the frame (or after a delay).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Core/Ref.h"
#include "engine/Core/Transform.h"

namespace engine {

class Component;
class Scene;
class Template;

class Object : public RefTarget {
public:
    Object(Scene& scene, std::string name);
    ~Object() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::uint64_t Id() const { return id_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    int Layer() const { return layer_; }
    void SetLayer(int layer);
    void SetLayerRecursively(int layer);

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    Scene& GetScene() const { return *scene_; }

    // The template this object was instantiated from, or null.
    const Template* SourceTemplate() const { return template_; }
    void SetSourceTemplate(const Template* t) { template_ = t; }

    // True once Destroy was requested (the object lives until the deferred destruction point).
    bool IsDestroyRequested() const { return destroyRequested_; }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }

    template <typename T> T* GetComponent() const {
        for (auto& c : components_) {
            if (auto* p = dynamic_cast<T*>(c.get()); p && !IsRemoved(*c)) return p;
        }
        return nullptr;
    }
    template <typename T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_) {
            if (auto* p = dynamic_cast<T*>(c.get()); p && !IsRemoved(*c)) out.push_back(p);
        }
        return out;
    }
    // Nearest first: this object, then its parents.
    template <typename T> T* GetComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = &transform_; t; t = t->Parent()) {
            const Object& o = t->GetObject();
            if (!includeInactive && !o.ActiveInHierarchy()) continue;
            if (T* p = o.GetComponent<T>()) return p;
        }
        return nullptr;
    }
    // This object first, then its descendants depth first in sibling order.
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitSubtree(includeInactive, [&](const Object& o) {
            if (!found) found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitSubtree(includeInactive, [&](const Object& o) {
            for (T* p : o.GetComponents<T>()) out.push_back(p);
            return true;
        });
        return out;
    }
    size_t ComponentCount() const { return components_.size(); }
    Component* ComponentAt(size_t i) const { return components_[i].get(); }

    // Child by path "A/B/C" below this object.
    Object* FindChild(std::string_view path) const;

    // Keeps this root object (and its children) alive across scene loads.
    void DontDestroyOnLoad();

    // Walks this object and its descendants depth first; visit returns false to stop.
    template <typename F> void VisitSubtree(bool includeInactive, F&& visit) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        std::vector<const Transform*> stack{&transform_};
        while (!stack.empty()) {
            const Transform* t = stack.back();
            stack.pop_back();
            const Object& o = t->GetObject();
            if (!includeInactive && !o.activeSelf_) continue;
            if (!visit(o)) return;
            const auto& ch = t->Children();
            for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
        }
    }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    void Attach(std::unique_ptr<Component> c);
    static bool IsRemoved(const Component& c);
    void OnParentChanged(bool wasRoot);
    void MoveToScene(Scene& target);
    void ExpireAllRefs() { ExpireRefs(); }

    Scene* scene_;
    std::string name_;
    std::uint64_t id_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    const Template* template_ = nullptr;
    size_t storageIndex_ = 0;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyRequested_ = false;
};

// Destruction at the end of this frame (delay 0) or after a delay in game seconds.
void Destroy(Object* object, float delay = 0.0f);
void Destroy(Component* component);

}  // namespace engine

#include "engine/Core/Component.h"
