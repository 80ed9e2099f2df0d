/*
 * Implements the parts of a scene object that involve its scene: activation, component attachment,
 * root bookkeeping, moving between scenes and destroy requests. The object holds its components
 * and transform, while the scene holds the object and the list of root transforms. Changes made
 * here therefore have to keep both sides in step.
 */
#include "engine/Core/Object.h"

#include <algorithm>
#include <atomic>

#include "engine/Core/Component.h"
#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"

namespace engine {
namespace {
std::atomic<std::uint64_t> nextObjectId{1};
}

Object::Object(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), id_(nextObjectId++), transform_(*this) {}

Object::~Object() = default;

// One inactive ancestor is enough to make the object inactive, whatever its own flag says.
bool Object::ActiveInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->Parent()) {
        if (!t->GetObject().activeSelf_) return false;
    }
    return true;
}

void Object::SetActive(bool active) {
    if (active == activeSelf_) return;
    bool before = ActiveInHierarchy();
    activeSelf_ = active;
    bool after = ActiveInHierarchy();
    // Under an inactive parent the flag changes but the effective state does not, so the scene is
    // not notified.
    if (before != after) scene_->ActivationChanged(*this, after);
}

void Object::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void Object::SetLayerRecursively(int layer) {
    VisitSubtree(true, [layer](const Object& o) {
        const_cast<Object&>(o).SetLayer(layer);
        return true;
    });
}

// The back pointers are set and ownership is taken before the scene is told, so the scene receives
// a component that already knows its object.
void Object::Attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    c->scene_ = scene_;
    Component& ref = *c;
    components_.push_back(std::move(c));
    scene_->OnComponentAttached(ref);
}

// Lets the lookups in the header skip components marked for destruction that still sit in
// components_.
bool Object::IsRemoved(const Component& c) { return c.destroying_; }

Object* Object::FindChild(std::string_view path) const {
    Transform* t = transform_.Find(path);
    return t ? &t->GetObject() : nullptr;
}

void Object::DontDestroyOnLoad() {
    if (transform_.Parent()) {
        Log::Warning("Object", Str("DontDestroyOnLoad works on root objects only ({}).", name_));
        return;
    }
    MoveToScene(SceneManager::Persistent());
}

// Keeps the scene's root list matching the hierarchy; a move from one parent to another leaves it
// untouched.
void Object::OnParentChanged(bool wasRoot) {
    bool isRoot = transform_.Parent() == nullptr;
    if (wasRoot && !isRoot) {
        std::erase(scene_->roots_, &transform_);
    } else if (!wasRoot && isRoot) {
        scene_->roots_.push_back(&transform_);
    }
}

void Object::MoveToScene(Scene& target) {
    if (&target == scene_) return;
    Scene& source = *scene_;
    if (!transform_.Parent()) std::erase(source.roots_, &transform_);
    transform_.DetachFromParent();
    // The subtree is collected before any ownership changes hands, so the walk is finished when
    // objects start to leave the source.
    std::vector<Object*> subtree;
    VisitSubtree(true, [&](const Object& o) {
        subtree.push_back(const_cast<Object*>(&o));
        return true;
    });
    for (Object* o : subtree) {
        auto owned = source.Release(*o);
        for (auto& c : o->components_) {
            // Components that were updating, or waiting to, are queued to join the target's
            // updates; others stay out.
            bool wasListed = c->updateIndex_ >= 0 || c->queued_;
            source.RemoveFromUpdateList(*c);
            c->queued_ = false;
            if (wasListed) {
                c->queued_ = true;
                target.pendingJoin_.push_back(Ref<Component>(c.get()));
            }
        }
        // Scene pointers are switched before Adopt, while `owned` keeps the object alive between
        // the two scenes.
        o->scene_ = &target;
        for (auto& c : o->components_) c->scene_ = &target;
        target.Adopt(std::move(owned));
    }
    target.roots_.push_back(&transform_);
}

// The request goes to the scene that holds the object now, which may differ from the one it was
// created in.
void Destroy(Object* object, float delay) {
    if (!object) return;
    object->GetScene().RequestDestroy(*object, delay);
}

void Destroy(Component* component) {
    if (!component) return;
    component->GetScene().RequestDestroy(*component);
}

}  // namespace engine
