#pragma once
// What a surface does when a shot or a blow strikes it. A weapon hands its hit to HandleHit:
// when the struck collider (or a parent) carries a Surface with data, the surface's impact
// effect is spawned at the hit (pooled per template, at most maxActivePerPrefab alive at once),
// one of its sounds plays there and, when the weapon asks for it and the surface has marks, a
// bullet hole is laid on it; the weapon then plays no effect or sound of its own. Blood-type
// surfaces show no effect while blood is turned off (their sounds still play).
//
// One per scene; weapons find the first one at bind time. The live count of a template always
// equals its effects in the world: each effect gives its place back exactly once, whether it
// is pooled, destroyed because its owner went inactive, or destroyed while alive. The system
// reports itself in the state dump ("impacts"; the blood marks add their own figures there) and
// owns the `blood on|off` console command.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/World/ImpactPooledEffect.h"

namespace engine {
class Object;
class Scene;
class Template;
struct RaycastHit;
}  // namespace engine

namespace game {

class ImpactSystem : public engine::Component {
public:
    using Key = ImpactPooledEffect::Key;
    static constexpr int MaxDecalsCap = 1024;

    float impactLifetime = 1.0f;     // seconds, at least 0.01
    int maxActivePerPrefab = 24;     // 0 or less: no cap
    int maxPoolSizePerPrefab = 32;   // below 1: nothing is pooled
    float decalLifetime = 20.0f;     // seconds a bullet hole stays; 0 or less: until pushed out
    int maxDecals = 64;              // bullet holes at once (1..1024); the oldest goes first

    // The enabled impact system of the scene, else the first one in it (null without one). Weapons
    // ask once when they are bound; the answer is kept so spawning crowds never scan the scene.
    static ImpactSystem* Find(engine::Scene& scene);

    // True when the struck collider belongs to a Surface with data (even one without effects).
    bool HandleHit(const engine::RaycastHit& hit, bool spawnDecal, bool spawnVFX);
    // An effect's time is up: lowers the count, then pools it (or destroys it when it has no
    // key or the pool is full).
    void ReleaseImpact(engine::Object& impact, Key key);
    // An effect went without being pooled: lowers the count (never below 0).
    void NotifyImpactDestroyed(Key key);

    int ActiveCount(Key key) const;
    int PooledCount(Key key) const;
    int TotalActive() const;
    // Bullet holes still in the world.
    int LiveDecals();
    static Key KeyOf(const engine::Template* tmpl);

    void OnEnable() override;
    void OnDisable() override;

private:
    void SpawnImpact(const engine::Template& tmpl, const engine::RaycastHit& hit);
    void AddDecal(engine::Object* decal);

    std::map<Key, std::vector<engine::Ref<engine::Object>>> impactPool_;
    std::map<Key, int> impactActiveCounts_;
    std::map<Key, std::string> templateNames_;  // for the state dump
    std::map<std::string, int> hitsBySurface_;  // hits handled per surface id, for the dump
    std::deque<engine::Ref<engine::Object>> decals_;
    int dumpProvider_ = 0;
    int consoleBlood_ = 0;
};

}  // namespace game
