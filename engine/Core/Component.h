#pragma once
// Components are the units of behaviour attached to an Object. The engine calls them in a fixed
// order each frame (see Engine.h): Awake when created on an active object (or when the object is
// first activated), OnEnable/OnDisable whenever they start or stop being live (enabled and on an
// active object), Start once before their first frame, then FixedUpdate each physics step,
// Update each frame, LateUpdate after every Update, contact and trigger calls after each physics
// step, and OnDestroy at the deferred destruction point. A component enabled during a frame
// starts updating on the next frame. Routines started by a component stop when it is disabled.
#include <string>
#include <vector>

#include "engine/Core/Ref.h"
#include "engine/Core/Routine.h"

namespace engine {

class Object;
class Transform;
class Scene;
class Collider;
struct Collision;

class Component : public RefTarget {
public:
    Component() = default;
    ~Component() override = default;

    Object& GetObject() const { return *object_; }
    Transform& GetTransform() const;
    Scene& GetScene() const { return *scene_; }
    const std::string& Name() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy (and not yet destroyed).
    bool IsActiveAndEnabled() const { return live_; }
    bool IsStarted() const { return started_; }

    // Look-ups starting at this component's object (see Object for the variants).
    template <typename T> T* GetComponent() const;
    template <typename T> T* GetComponentInParent(bool includeInactive = false) const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Routines owned by this component.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Lifecycle calls made by the engine.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}

private:
    friend class Object;
    friend class Scene;
    Object* object_ = nullptr;
    // The object's scene, kept here because renderers check it for every draw: following
    // object_ to it is a cache miss per component. Object keeps it current on scene moves.
    Scene* scene_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;
    bool queued_ = false;       // waiting to join the update list next frame
    bool destroying_ = false;
    int updateIndex_ = -1;      // slot in the scene's update list, -1 when not in it
};

// Ref to an interface implemented by a component (for example a damage receiver).
template <typename I>
Ref<I> RefToInterface(Component* component) {
    if (!component) return {};
    I* p = dynamic_cast<I*>(component);
    if (!p) return {};
    return Ref<I>(p, component->LifeToken());
}

}  // namespace engine

#include "engine/Core/Object.h"

namespace engine {
template <typename T> T* Component::GetComponent() const { return object_->GetComponent<T>(); }
template <typename T> T* Component::GetComponentInParent(bool includeInactive) const {
    return object_->GetComponentInParent<T>(includeInactive);
}
template <typename T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return object_->GetComponentInChildren<T>(includeInactive);
}
template <typename T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return object_->GetComponentsInChildren<T>(includeInactive);
}
}  // namespace engine
