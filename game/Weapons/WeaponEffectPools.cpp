/*
 * Recycles effect objects through three maps of stacks and keeps a count of live shells beside
 * them. Return deactivates an object and pushes it; Take pops from the back, so the last one
 * returned is the first handed out. Neither of them touches the live count, so callers pair
 * AddActiveShell with RemoveActiveShell themselves. All of this state sits in one static reached
 * through P().
 */
#include "game/Weapons/WeaponEffectPools.h"

#include <map>
#include <vector>

#include "engine/Core/Object.h"
#include "engine/Core/Template.h"
#include "engine/Rendering/Material.h"

namespace game {

namespace {

using Pool = std::map<WeaponEffectPools::Key, std::vector<engine::Ref<engine::Object>>>;

struct Pools {
    Pool shells;
    Pool smoke;
    Pool timed;
    std::map<WeaponEffectPools::Key, int> activeShells;
    std::shared_ptr<engine::Material> tracerMaterial;
};

// Built on the first call, so use during static initialisation of another source file is still
// well ordered.
Pools& P() {
    static Pools p;
    return p;
}

engine::Object* Take(Pool& pool, WeaponEffectPools::Key key) {
    auto it = pool.find(key);
    if (it == pool.end()) return nullptr;
    auto& stack = it->second;
    // Dead entries are discarded as they are popped: with a live A below a destroyed B, B is
    // dropped and A returned.
    while (!stack.empty()) {
        engine::Object* o = stack.back().Get();
        stack.pop_back();
        if (o && !o->IsDestroyRequested()) return o;
    }
    return nullptr;
}

void Return(Pool& pool, engine::Object& object, WeaponEffectPools::Key key) {
    object.GetTransform().SetParent(nullptr, true);
    object.SetActive(false);
    auto& stack = pool[key];
    // A second entry for the same object would let two later Takes hand it to two users at once.
    // The scan covers this key's stack only.
    for (const auto& r : stack) {
        if (r.Get() == &object) return;  // already pooled
    }
    stack.emplace_back(&object);
}

int Count(const Pool& pool, WeaponEffectPools::Key key) {
    auto it = pool.find(key);
    return it == pool.end() ? 0 : static_cast<int>(it->second.size());
}

}  // namespace

WeaponEffectPools::Key WeaponEffectPools::KeyOf(const engine::Template* tmpl) {
    return tmpl ? static_cast<Key>(tmpl->Id()) : 0;
}

engine::Object* WeaponEffectPools::TakeShell(Key key) { return Take(P().shells, key); }
engine::Object* WeaponEffectPools::TakeSmoke(Key key) { return Take(P().smoke, key); }
engine::Object* WeaponEffectPools::TakeTimedEffect(Key key) { return Take(P().timed, key); }
void WeaponEffectPools::ReturnShell(engine::Object& o, Key key) { Return(P().shells, o, key); }
void WeaponEffectPools::ReturnSmoke(engine::Object& o, Key key) { Return(P().smoke, o, key); }
void WeaponEffectPools::ReturnTimedEffect(engine::Object& o, Key key) { Return(P().timed, o, key); }
int WeaponEffectPools::PooledShells(Key key) { return Count(P().shells, key); }
int WeaponEffectPools::PooledSmoke(Key key) { return Count(P().smoke, key); }
int WeaponEffectPools::PooledTimedEffects(Key key) { return Count(P().timed, key); }

int WeaponEffectPools::ActiveShells(Key key) {
    auto it = P().activeShells.find(key);
    return it == P().activeShells.end() ? 0 : it->second;
}

int WeaponEffectPools::TotalActiveShells() {
    int n = 0;
    for (const auto& [key, count] : P().activeShells) n += count;
    return n;
}

int WeaponEffectPools::TotalPooled() {
    int n = 0;
    for (const Pool* pool : {&P().shells, &P().smoke, &P().timed}) {
        for (const auto& [key, stack] : *pool) n += static_cast<int>(stack.size());
    }
    return n;
}

void WeaponEffectPools::AddActiveShell(Key key) { ++P().activeShells[key]; }

// Surplus calls do no harm: from 2, the first leaves 1, the second erases the entry and a third
// finds nothing.
void WeaponEffectPools::RemoveActiveShell(Key key) {
    auto it = P().activeShells.find(key);
    if (it == P().activeShells.end()) return;
    if (--it->second <= 0) P().activeShells.erase(it);
}

// The reference is to the shared slot itself, which ResetRuntimeState empties; copy the pointer to
// keep the material beyond a reset.
const std::shared_ptr<engine::Material>& WeaponEffectPools::TracerMaterial() {
    auto& m = P().tracerMaterial;
    if (!m) {
        engine::ShaderKind kind = engine::ShaderKind::Transparent;
        // Tried in order of preference. If no name resolves, kind stays Transparent and a material
        // is still made.
        for (const char* name : {"Sprites/Default", "Unlit/Color", "Standard"}) {
            if (auto k = engine::Material::FindShader(name)) {
                kind = *k;
                break;
            }
        }
        m = engine::Material::Create(kind, engine::Color::White, "TracerMaterial");
    }
    return m;
}

// Forgets the pooled objects without calling Destroy on them. A shell still live at this point may
// report its removal later, which is ignored while its key has no entry.
void WeaponEffectPools::ResetRuntimeState() {
    Pools& p = P();
    p.shells.clear();
    p.smoke.clear();
    p.timed.clear();
    p.activeShells.clear();
    p.tracerMaterial.reset();
}

}  // namespace game
