#pragma once
// The process-wide pools of the effects ranged weapons spawn: ejected shells, barrel smoke and
// timed effects (muzzle flashes and tracers). Each pool is a stack of inactive, parentless
// objects keyed by the identity of the template they came from (tracers, which have no
// template, use TracerEffectPoolKey). Objects are handed out again when they are taken; a pooled
// object that has been destroyed meanwhile (its scene unloaded) is skipped. Live shells are
// counted per key so a weapon can cap them. Everything lasts for the whole run;
// ResetRuntimeState empties it (tests, a fresh start).
#include <cstdint>
#include <memory>

namespace engine {
class Material;
class Object;
class Template;
}  // namespace engine

namespace game {

class WeaponEffectPools {
public:
    using Key = std::int64_t;
    static constexpr Key TracerEffectPoolKey = -100001;

    // The pool key of a template: its identity; 0 without one.
    static Key KeyOf(const engine::Template* tmpl);

    // A live pooled object of the key, or null when none is left. The object stays inactive.
    static engine::Object* TakeShell(Key key);
    static engine::Object* TakeSmoke(Key key);
    static engine::Object* TakeTimedEffect(Key key);
    // Detaches and deactivates the object and keeps it for the next Take of the key.
    static void ReturnShell(engine::Object& object, Key key);
    static void ReturnSmoke(engine::Object& object, Key key);
    static void ReturnTimedEffect(engine::Object& object, Key key);
    // Objects waiting in a pool (including ones destroyed since they were returned).
    static int PooledShells(Key key);
    static int PooledSmoke(Key key);
    static int PooledTimedEffects(Key key);

    // Live shells of a key (never negative; an entry goes away at 0).
    static int ActiveShells(Key key);
    // Live shells of every key, and objects waiting in each kind of pool (for the state dump).
    static int TotalActiveShells();
    static int TotalPooled();
    static void AddActiveShell(Key key);
    static void RemoveActiveShell(Key key);

    // The material tracers share: the first of "Sprites/Default", "Unlit/Color", "Standard"
    // that names a shader, made on first use.
    static const std::shared_ptr<engine::Material>& TracerMaterial();

    static void ResetRuntimeState();
};

}  // namespace game
