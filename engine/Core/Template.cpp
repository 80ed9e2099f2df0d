/*
 * Maps names to object factories in one process-wide registry and builds instances from them.
 * Registration owns each template on the heap, and Find hands back a plain pointer to it. Both
 * Instantiate overloads build in the parent's scene, or the current one, before attaching the
 * result.
 */
#include "engine/Core/Template.h"

#include <map>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"

namespace engine {
namespace {
struct Registry {
    std::map<std::string, std::unique_ptr<Template>, std::less<>> byName;
    std::uint64_t nextId = 1;
};
Registry& R() {
    static Registry r;
    return r;
}
}  // namespace

Object* Template::Build(Scene& scene) const {
    if (!factory_) return nullptr;
    Object* o = factory_(scene);
    if (o) o->SetSourceTemplate(this);
    return o;
}

const Template& TemplateRegistry::Register(std::string name, Template::Factory factory) {
    auto& r = R();
    auto it = r.byName.find(name);
    if (it != r.byName.end()) {
        // Assigning into the existing object keeps its address and id, so references handed out
        // earlier see the new factory.
        std::uint64_t id = it->second->Id();
        *it->second = Template(name, std::move(factory), id);
        return *it->second;
    }
    auto t = std::make_unique<Template>(name, std::move(factory), r.nextId++);
    // Taken before the move below; the heap object stays put when its owning pointer enters the
    // map.
    const Template& ref = *t;
    r.byName.emplace(std::move(name), std::move(t));
    return ref;
}

const Template* TemplateRegistry::Find(std::string_view name) {
    auto it = R().byName.find(name);
    return it == R().byName.end() ? nullptr : it->second.get();
}

// Ends the life of the registered templates, so references to them must be dropped first. nextId
// keeps counting, so ids are not reused.
void TemplateRegistry::Clear() { R().byName.clear(); }

Object* Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation, Transform* parent) {
    Scene& scene = parent ? parent->GetObject().GetScene() : SceneManager::Current();
    Object* o = tmpl.Build(scene);
    if (!o) {
        Log::Warning("Instantiate", Str("Template '{}' built nothing.", tmpl.Name()));
        return nullptr;
    }
    // Parent first: the world pose below is converted to local values against it.
    if (parent) o->GetTransform().SetParent(parent, false);
    o->GetTransform().SetPositionAndRotation(position, rotation);
    return o;
}

Object* Instantiate(const Template& tmpl, Transform* parent) {
    Scene& scene = parent ? parent->GetObject().GetScene() : SceneManager::Current();
    Object* o = tmpl.Build(scene);
    if (o && parent) o->GetTransform().SetParent(parent, false);
    return o;
}

}  // namespace engine
