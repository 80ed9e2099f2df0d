/*
 * Carries components through their life and keeps the list that the per-frame calls walk. An
 * enabled component goes from EnableComponent into pendingJoin_; ProcessStarts calls its Start and
 * gives it a slot in updateList_, and the Run functions walk those slots. Disabling empties the
 * slot at once, while destroy requests wait in queues for ProcessDestroys, which also closes the
 * empty slots. Callbacks can change the scene in mid-loop, so the code works on swapped-out
 * batches and Ref handles and tests the component flags again after calling into a component.
 */
#include "engine/Core/Scene.h"

#include <algorithm>

#include "engine/Core/Component.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"

namespace engine {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    // OnDestroy handlers run in here and may still use the scene systems, so systems_ must be
    // emptied afterwards.
    DestroyAll();
    systems_.clear();
}

Object* Scene::CreateObject(std::string name, Transform* parent) {
    auto obj = std::make_unique<Object>(*this, std::move(name));
    Object* raw = obj.get();
    Adopt(std::move(obj));
    roots_.push_back(&raw->transform_);
    if (parent) raw->transform_.SetParent(parent, false);
    return raw;
}

void Scene::Adopt(std::unique_ptr<Object> object) {
    object->storageIndex_ = objects_.size();
    objects_.push_back(std::move(object));
}

std::unique_ptr<Object> Scene::Release(Object& object) {
    size_t i = object.storageIndex_;
    std::unique_ptr<Object> owned = std::move(objects_[i]);
    // The last object fills the gap: with four objects, releasing index 1 moves the one at index 3
    // there and sets its storageIndex_ to 1. If the released object is itself the last, its slot
    // is already null and must not be written through.
    if (i + 1 != objects_.size()) {
        objects_[i] = std::move(objects_.back());
        objects_[i]->storageIndex_ = i;
    }
    objects_.pop_back();
    return owned;
}

Object* Scene::FindObject(std::string_view name, bool includeInactive) const {
    for (Transform* root : roots_) {
        Object* found = nullptr;
        root->GetObject().VisitSubtree(includeInactive, [&](const Object& o) {
            if (o.Name() == name && !o.IsDestroyRequested()) found = const_cast<Object*>(&o);
            return found == nullptr;
        });
        if (found) return found;
    }
    return nullptr;
}

// For "A/B/C" the part "A" is compared with the root names and "B/C" goes to that root's Find.
// Roots may share a name: if one has no such descendant, the search goes on with the next. Without
// a slash the whole path is taken as a root name.
Object* Scene::FindPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (Transform* root : roots_) {
        if (root->GetObject().Name() != first) continue;
        if (slash == std::string_view::npos) return &root->GetObject();
        if (Transform* t = root->Find(path.substr(slash + 1))) return &t->GetObject();
    }
    return nullptr;
}

void Scene::OnComponentAttached(Component& c) {
    Object& o = c.GetObject();
    if (!o.ActiveInHierarchy()) return;
    // Set before the call, so that enabling the component from inside Awake does not run Awake a
    // second time.
    c.awoken_ = true;
    c.Awake();
    if (c.enabled_ && !c.destroying_ && o.ActiveInHierarchy() && !c.live_) EnableComponent(c);
}

void Scene::EnableComponent(Component& c) {
    // Awake may have moved the object to another scene (DontDestroyOnLoad): that scene owns it.
    if (&c.GetScene() != this) {
        c.GetScene().EnableComponent(c);
        return;
    }
    if (c.live_ || c.destroying_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
        if (!c.enabled_ || c.live_ || c.destroying_ || !c.GetObject().ActiveInHierarchy()) return;
    }
    c.live_ = true;
    // queued_ stays set while the component waits, so switching it off and on before the next
    // ProcessStarts leaves one entry, not two.
    if (!c.queued_ && c.updateIndex_ < 0) {
        c.queued_ = true;
        pendingJoin_.push_back(Ref<Component>(&c));
    }
    // OnEnable runs at once, while Start and the per-frame calls wait for ProcessStarts. live_ is
    // already set, so a handler may disable the component again.
    c.OnEnable();
}

void Scene::DisableComponent(Component& c) {
    if (&c.GetScene() != this) {
        c.GetScene().DisableComponent(c);
        return;
    }
    if (!c.live_) return;
    // Cleared before the callback, so a nested disable returns at the test above and OnDisable
    // runs once for each time the component went live.
    c.live_ = false;
    RoutineScheduler::StopAll(&c);
    RemoveFromUpdateList(c);
    c.OnDisable();
}

void Scene::RemoveFromUpdateList(Component& c) {
    if (c.updateIndex_ >= 0) {
        // The slot is emptied, not erased: ForEachLive may be walking the list, and erasing would
        // shift later components away from their stored updateIndex_.
        updateList_[static_cast<size_t>(c.updateIndex_)] = nullptr;
        c.updateIndex_ = -1;
        ++updateHoles_;
    }
}

void Scene::ActivationChanged(Object& root, bool nowActive) {
    // Collect first: the calls below may change the hierarchy.
    std::vector<Ref<Component>> comps;
    root.VisitSubtree(true, [&](const Object& o) {
        if (&o != &root && !o.ActiveSelf()) return true;  // that branch keeps its own state
        for (auto& c : o.components_) comps.emplace_back(c.get());
        return true;
    });
    for (auto& ref : comps) {
        Component* c = ref.Get();
        if (!c || c->destroying_) continue;
        if (nowActive) {
            // Tested for each component, because an Awake or OnEnable earlier in this loop may
            // have switched the object off again.
            if (!c->GetObject().ActiveInHierarchy()) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            if (c->enabled_ && !c->destroying_ && c->GetObject().ActiveInHierarchy()) EnableComponent(*c);
        } else {
            if (c->live_ && !c->GetObject().ActiveInHierarchy()) DisableComponent(*c);
        }
    }
}

void Scene::ProcessStarts() {
    if (pendingJoin_.empty()) return;
    std::vector<Ref<Component>> batch;
    // Components enabled by a Start call below land in the now empty pendingJoin_ and wait for the
    // next pass, so the batch does not change while it is walked.
    batch.swap(pendingJoin_);
    for (auto& ref : batch) {
        Component* c = ref.Get();
        if (!c) continue;
        // Cleared even if the component is skipped below, so that enabling it later can queue it
        // again.
        c->queued_ = false;
        if (!c->live_ || &c->GetScene() != this) continue;
        if (!c->started_) {
            c->started_ = true;
            c->Start();
            if (!c->live_ || &c->GetScene() != this) continue;
        }
        if (c->updateIndex_ < 0) {
            c->updateIndex_ = static_cast<int>(updateList_.size());
            updateList_.push_back(c);
        }
    }
}

// The size is read once, so slots added during the walk wait for the next one. Access by index
// still works if the vector grows, and a component disabled by an earlier call has left null and
// is skipped.
template <typename F> void Scene::ForEachLive(F&& call) {
    const size_t count = updateList_.size();
    for (size_t i = 0; i < count; ++i) {
        if (Component* c = updateList_[i]) call(*c);
    }
}

void Scene::RunFixedUpdate() {
    ForEachLive([](Component& c) { c.FixedUpdate(); });
}
void Scene::RunUpdate() {
    ForEachLive([](Component& c) { c.Update(); });
}
void Scene::RunLateUpdate() {
    ForEachLive([](Component& c) { c.LateUpdate(); });
}

void Scene::RunSystemsFixedStep(float dt) {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(dt);
}
void Scene::RunSystemsAfterFixedStep() {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterFixedStep();
}
void Scene::RunSystemsPostUpdate(float dt) {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->PostUpdate(dt);
}
void Scene::RunSystemsPostLateUpdate(float dt) {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->PostLateUpdate(dt);
}
void Scene::RunSystemsEndOfFrame() {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndOfFrame();
}

size_t Scene::UpdateListSize() const { return updateList_.size() - updateHoles_; }

// Moves the filled slots forward in order: [A, null, B] becomes [A, B], and B's updateIndex_ goes
// from 2 to 1. It must not run during ForEachLive, whose index and count would no longer fit the
// list.
void Scene::CompactUpdateList() {
    if (updateHoles_ == 0) return;
    size_t w = 0;
    for (size_t r = 0; r < updateList_.size(); ++r) {
        if (Component* c = updateList_[r]) {
            c->updateIndex_ = static_cast<int>(w);
            updateList_[w++] = c;
        }
    }
    updateList_.resize(w);
    updateHoles_ = 0;
}

void Scene::RequestDestroy(Object& object, float delay) {
    if (object.destroyRequested_) return;
    // A delayed request leaves destroyRequested_ unset, so the object can still be destroyed
    // sooner; ProcessDestroys then drops the entry because its Ref is empty. A zero or negative
    // delay queues the object right away.
    if (delay > 0.0f) {
        delayed_.push_back({Ref<Object>(&object), Time::GameTimeD() + delay});
        return;
    }
    object.destroyRequested_ = true;
    destroyObjects_.emplace_back(&object);
}

void Scene::RequestDestroy(Component& component) {
    // destroying_ is set only when destruction begins, so a component may be queued twice; the
    // second Ref then finds it gone.
    if (component.destroying_) return;
    destroyComponents_.emplace_back(&component);
}

void Scene::ProcessDestroys() {
    if (!delayed_.empty()) {
        double now = Time::GameTimeD();
        std::vector<DelayedDestroy> due;
        std::erase_if(delayed_, [&](DelayedDestroy& d) {
            if (!d.object) return true;
            // A time equal to now counts as due: with a delay of 2 requested at 10, the entry
            // stays at 11.9 and goes at 12.
            if (d.time > now) return false;
            due.push_back(d);
            return true;
        });
        for (auto& d : due) {
            if (Object* o = d.object.Get()) RequestDestroy(*o, 0.0f);
        }
    }
    // OnDestroy handlers may request more destruction; keep going until nothing is left.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        std::vector<Ref<Component>> comps;
        comps.swap(destroyComponents_);
        for (auto& ref : comps) {
            if (Component* c = ref.Get()) DestroyComponentNow(*c);
        }
        std::vector<Ref<Object>> objs;
        objs.swap(destroyObjects_);
        // If a parent earlier in the batch was destroyed, this object went with it and its Ref
        // gives null.
        for (auto& ref : objs) {
            if (Object* o = ref.Get()) DestroyObjectNow(*o);
        }
    }
    CompactUpdateList();
}

void Scene::DestroyComponentNow(Component& c) {
    c.destroying_ = true;
    DisableComponent(c);
    // DisableComponent stops routines only for a live component; this also catches those of one
    // that was not live, and those started in OnDisable.
    RoutineScheduler::StopAll(&c);
    if (c.awoken_) c.OnDestroy();
    Object& o = c.GetObject();
    auto it = std::find_if(o.components_.begin(), o.components_.end(),
                           [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
    if (it == o.components_.end()) return;
    std::unique_ptr<Component> owned = std::move(*it);
    o.components_.erase(it);
    owned->ExpireRefs();
}

void Scene::DestroyObjectNow(Object& object) {
    std::vector<Object*> subtree;
    object.VisitSubtree(true, [&](const Object& o) {
        subtree.push_back(const_cast<Object*>(&o));
        return true;
    });
    for (Object* o : subtree) o->destroyRequested_ = true;
    // Parents before children, as they were listed: disable everything, then OnDestroy.
    for (Object* o : subtree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            c.destroying_ = true;
            DisableComponent(c);
        }
    }
    for (Object* o : subtree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            RoutineScheduler::StopAll(&c);
            if (c.awoken_) {
                c.awoken_ = false;
                c.OnDestroy();
            }
        }
    }
    // Expire every handle before anything is freed, so destructors see consistent Refs.
    for (Object* o : subtree) {
        for (auto& c : o->components_) c->ExpireRefs();
        o->ExpireAllRefs();
    }
    // Only the top object is unhooked from outside; the links inside the subtree are cut one by
    // one below.
    if (object.transform_.Parent()) {
        object.transform_.DetachFromParent();
    } else {
        std::erase(roots_, &object.transform_);
    }
    // Free children first.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        Object* o = *it;
        o->transform_.children_.clear();
        o->transform_.parent_ = nullptr;
        auto owned = Release(*o);
        owned->components_.clear();
    }
}

void Scene::DestroyAll() {
    tearingDown_ = true;
    // Objects created by OnDestroy handlers during teardown go in the next round; a handler that
    // keeps creating objects cannot hold the unload forever.
    for (int round = 0; round < 8 && !roots_.empty(); ++round) {
        // Works on a copy, since DestroyObjectNow erases from roots_.
        std::vector<Transform*> roots = roots_;
        for (Transform* r : roots) {
            Object& o = r->GetObject();
            o.destroyRequested_ = true;
            DestroyObjectNow(o);
        }
    }
    if (!roots_.empty()) Log::Warning("Scene", Str("{} objects were created while unloading '{}'.", roots_.size(), name_));
    destroyObjects_.clear();
    destroyComponents_.clear();
    delayed_.clear();
    pendingJoin_.clear();
    updateList_.clear();
    updateHoles_ = 0;
    tearingDown_ = false;
}

}  // namespace engine
