/*
 * Turns a hit into an effect, a sound and a mark, and keeps count of the effects and marks it
 * made. HandleHit reads the struck surface's data and calls SpawnImpact, which reuses a pooled
 * object or instantiates one, raises the template's count and activates its ImpactPooledEffect.
 * That component later calls back through ReleaseImpact or NotifyImpactDestroyed, and both lower
 * the same count. Marks wait in a separate queue, oldest first. OnEnable and OnDisable must pair
 * up, as they register and remove callbacks.
 */
#include "game/World/ImpactSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Console.h"
#include "engine/Core/Log.h"
#include "engine/Core/Math.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Template.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Physics.h"
#include "game/World/DecalUtility.h"
#include "game/Systems/ViolenceSettings.h"
#include "game/World/Surface.h"

namespace game {

namespace {

engine::Ref<ImpactSystem>& Current() {
    static engine::Ref<ImpactSystem> current;
    return current;
}

}  // namespace

ImpactSystem* ImpactSystem::Find(engine::Scene& scene) {
    // The remembered system may belong to another scene, so it counts only when the scenes match;
    // otherwise the scene is searched.
    if (ImpactSystem* s = Current().Get(); s && &s->GetScene() == &scene) return s;
    return scene.FindObjectOfType<ImpactSystem>();
}

ImpactSystem::Key ImpactSystem::KeyOf(const engine::Template* tmpl) {
    // Key 0 stands for no template; ReleaseImpact destroys such effects instead of pooling them.
    return tmpl ? static_cast<Key>(tmpl->Id()) : 0;
}

bool ImpactSystem::HandleHit(const engine::RaycastHit& hit, bool spawnDecal, bool spawnVFX) {
    engine::Collider* collider = hit.collider.Get();
    if (!collider || !engine::IsFinite(hit.point)) return false;
    Surface* surface = collider->GetComponentInParent<Surface>(true);
    if (!surface) return false;
    const SurfaceData* data = surface->data.get();
    if (!data) {
        engine::Log::Warning("ImpactSystem", "Surface has no data assigned on: " + surface->Name());
        return false;
    }
    // Counted before the blood check and the random picks, so a hit that shows nothing still
    // appears in the dump.
    ++hitsBySurface_[data->id];
    const bool suppressed = data->suppressWhenBloodDisabled && ViolenceSettings::DisableBlood();
    engine::Random& rng = engine::Random::Global();

    if (spawnVFX && !suppressed) {
        if (const engine::Template* const* pick = rng.Pick(data->impactPrefabs); pick && *pick) SpawnImpact(**pick, hit);
    }
    if (const engine::AudioClipPtr* clip = rng.Pick(data->impactSounds); clip && *clip) {
        engine::AudioSource::PlayClipAtPoint(*clip, hit.point, 1.0f);
    }
    if (spawnDecal && !suppressed) {
        if (const auto* mat = rng.Pick(data->decalMaterials); mat && *mat) {
            const float lo = engine::IsFinite(data->decalSizeRange.x) ? data->decalSizeRange.x : 0.1f;
            // A non-finite upper size falls back to the lower one: a range of 0.08 and NaN gives
            // marks of exactly 0.08 m.
            const float hi = engine::IsFinite(data->decalSizeRange.y) ? data->decalSizeRange.y : lo;
            const float life = engine::IsFinite(decalLifetime) ? decalLifetime : 20.0f;
            AddDecal(DecalUtility::SpawnQuadDecal(hit, *mat, rng.Range(lo, hi), life, true, 0.005f,
                                                  rng.Range(0.0f, 360.0f)));
        }
    }
    return true;
}

void ImpactSystem::SpawnImpact(const engine::Template& tmpl, const engine::RaycastHit& hit) {
    const Key key = KeyOf(&tmpl);
    // At the cap the new effect is skipped and no running one is cut short. With a cap of 24, a
    // hit while 24 are alive gets no effect, but HandleHit still goes on to the sound and the
    // mark.
    if (maxActivePerPrefab > 0 && ActiveCount(key) >= maxActivePerPrefab) return;
    engine::Object* fx = nullptr;
    if (auto it = impactPool_.find(key); it != impactPool_.end()) {
        auto& stack = it->second;
        // Pooled objects can be destroyed while they wait, so dead entries are thrown away until a
        // usable one turns up or the stack is empty.
        while (!fx && !stack.empty()) {
            engine::Object* o = stack.back().Get();
            stack.pop_back();
            if (o && !o->IsDestroyRequested()) fx = o;
        }
    }
    const engine::Vec3 normal = engine::SafeNormalize(hit.normal, engine::Vec3Up());
    const engine::Quat facing = engine::LookRotation(normal);
    if (!fx) fx = engine::Instantiate(tmpl, hit.point, facing);
    if (!fx) return;
    engine::Transform& t = fx->GetTransform();
    t.SetParent(nullptr, true);
    // A reused object still has the pose of its last hit; a fresh one already has this pose.
    t.SetPositionAndRotation(hit.point, facing);
    fx->SetActive(true);
    ImpactPooledEffect* life = fx->GetComponent<ImpactPooledEffect>();
    if (!life) life = fx->AddComponent<ImpactPooledEffect>();
    // Raised only once an object exists and before Activate starts the timer, so each later
    // decrement has an increment to match.
    ++impactActiveCounts_[key];
    templateNames_.emplace(key, tmpl.Name());
    life->Activate(this, key, impactLifetime);
}

void ImpactSystem::ReleaseImpact(engine::Object& impact, Key key) {
    // Done first so that all three ways out below lower the count. The calling effect has already
    // marked itself released, so its OnDestroy will not lower it again.
    NotifyImpactDestroyed(key);
    if (key == 0) {
        engine::Destroy(&impact);
        return;
    }
    auto& stack = impactPool_[key];
    // Dead references must not take up pool places, or the size check below would turn away live
    // effects.
    std::erase_if(stack, [](const engine::Ref<engine::Object>& r) { return !r; });
    if (maxPoolSizePerPrefab < 1 || static_cast<int>(stack.size()) >= maxPoolSizePerPrefab) {
        engine::Destroy(&impact);
        return;
    }
    impact.GetTransform().SetParent(nullptr, true);
    impact.SetActive(false);
    stack.emplace_back(&impact);
}

void ImpactSystem::NotifyImpactDestroyed(Key key) {
    auto it = impactActiveCounts_.find(key);
    if (it == impactActiveCounts_.end()) return;
    // The entry goes when it reaches zero, so the map holds only templates with live effects, and
    // a call for an unknown key changes nothing.
    if (--it->second <= 0) impactActiveCounts_.erase(it);
}

int ImpactSystem::ActiveCount(Key key) const {
    auto it = impactActiveCounts_.find(key);
    return it == impactActiveCounts_.end() ? 0 : it->second;
}

int ImpactSystem::PooledCount(Key key) const {
    auto it = impactPool_.find(key);
    if (it == impactPool_.end()) return 0;
    return static_cast<int>(std::count_if(it->second.begin(), it->second.end(),
                                          [](const engine::Ref<engine::Object>& r) { return static_cast<bool>(r); }));
}

int ImpactSystem::TotalActive() const {
    int n = 0;
    for (const auto& [key, count] : impactActiveCounts_) n += count;
    return n;
}

void ImpactSystem::AddDecal(engine::Object* decal) {
    if (!decal) return;
    // Marks also vanish when their lifetime ends or the object they ride on is destroyed. Drop
    // those first, or they would count towards the cap and push out marks still visible.
    std::erase_if(decals_, [](const engine::Ref<engine::Object>& r) { return !r || r->IsDestroyRequested(); });
    decals_.emplace_back(decal);
    // The clamp keeps room for at least the mark just added: maxDecals of 0 acts as 1, and 5000
    // acts as 1024.
    const size_t cap = static_cast<size_t>(std::clamp(maxDecals, 1, MaxDecalsCap));
    while (decals_.size() > cap) {
        if (engine::Object* oldest = decals_.front().Get()) engine::Destroy(oldest);
        decals_.pop_front();
    }
}

int ImpactSystem::LiveDecals() {
    std::erase_if(decals_, [](const engine::Ref<engine::Object>& r) { return !r || r->IsDestroyRequested(); });
    return static_cast<int>(decals_.size());
}

void ImpactSystem::OnEnable() {
    // The system enabled last becomes the current one.
    Current() = this;
    // The callback holds a raw this, so OnDisable has to remove it before the system goes away.
    dumpProvider_ = engine::StateDump::AddProvider("impacts", [this](engine::DumpValue& root) {
        auto& d = root["impacts"];
        // The maps' members appear once there is something to count.
        for (const auto& [key, count] : impactActiveCounts_) {
            auto name = templateNames_.find(key);
            d["liveByEffect"][name != templateNames_.end() ? name->second : std::to_string(key)] = count;
        }
        d["liveEffects"] = TotalActive();
        int pooled = 0;
        for (const auto& [key, stack] : impactPool_) pooled += PooledCount(key);
        d["pooledEffects"] = pooled;
        for (const auto& [id, count] : hitsBySurface_) d["hitsBySurface"][id] = count;
        d["decals"] = LiveDecals();
        d["bloodDisabled"] = ViolenceSettings::DisableBlood();
    });
    consoleBlood_ = engine::Console::Register("blood", "blood [on|off]: show or turn off blood effects",
                                              [](const std::vector<std::string>& args) -> std::string {
        // Without an argument nothing changes and the current setting is reported.
        if (!args.empty()) {
            if (args[0] == "on") {
                ViolenceSettings::SetDisableBlood(false);
            } else if (args[0] == "off") {
                ViolenceSettings::SetDisableBlood(true);
            } else {
                return "usage: blood [on|off]";
            }
        }
        return ViolenceSettings::DisableBlood() ? "blood off" : "blood on";
    });
}

void ImpactSystem::OnDisable() {
    // Another system may have been enabled since; only the current one may clear the reference.
    if (Current().Get() == this) Current().Reset();
    if (dumpProvider_) engine::StateDump::RemoveProvider(dumpProvider_);
    if (consoleBlood_) engine::Console::Unregister(consoleBlood_);
    dumpProvider_ = consoleBlood_ = 0;
}

}  // namespace game
