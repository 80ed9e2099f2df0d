/*
 * Keeps two lists for a zone: the characters it owns now, and a record of the registered ones with
 * the pool lease they had then. Register fills both while Unregister shortens only the first, so a
 * character that is recorded and still out, but not owned, is a stray. The recorded lease is
 * compared with the pool's present one to tell the same spawn from a reused body. Both stray
 * passes prune first, then work from a separate list of settled strays, so neither member list is
 * walked while it changes.
 */
#include "game/NPC/Pedestrians/ZoneAnchor.h"

#include <algorithm>

#include "engine/Core/Object.h"
#include "game/NPC/Pedestrians/PedestrianPool.h"
#include "game/NPC/Pedestrians/PedestrianZoneRegistry.h"

namespace game {

// A run-time cross-cast, as INpcBrain itself is not a component type; null comes back for a null
// brain or one that is no component. The const_cast lets const queries such as IsStillOut share
// it.
engine::Component* BrainComponent(const INpcBrain* brain) {
    return const_cast<engine::Component*>(dynamic_cast<const engine::Component*>(brain));
}

engine::Ref<INpcBrain> BrainRef(INpcBrain* brain) {
    engine::Component* c = BrainComponent(brain);
    if (!c) return {};
    return engine::RefToInterface<INpcBrain>(c);
}

void ZoneAnchor::OnEnable() { PedestrianZoneRegistry::Register(this); }
void ZoneAnchor::OnDisable() { PedestrianZoneRegistry::Unregister(this); }

void ZoneAnchor::Register(INpcBrain* brain) {
    if (!brain || Owns(brain)) return;
    engine::Ref<INpcBrain> ref = BrainRef(brain);
    if (!ref) return;
    active.push_back(ref);
    PedestrianPool* pool = PedestrianPool::Instance();
    // Without a pool the lease stays 0, and the lease checks are skipped for as long as there is
    // none.
    std::uint64_t lease = pool ? pool->LeaseOf(brain) : 0;
    // A stray taken back already has a record. Refreshing it avoids a second one, which
    // PopulationCount would count twice once the character strays again.
    auto it = std::find_if(spawned.begin(), spawned.end(), [&](const SpawnRecord& r) { return r.brain.Get() == brain; });
    if (it != spawned.end()) it->lease = lease;
    else spawned.push_back({ref, lease});
}

void ZoneAnchor::Unregister(INpcBrain* brain) {
    // Dead handles go too. The spawn record stays, which is what turns a living character into a
    // stray here.
    active.erase(std::remove_if(active.begin(), active.end(),
                                [&](const engine::Ref<INpcBrain>& r) { return !r || r.Get() == brain; }),
                 active.end());
}

bool ZoneAnchor::Owns(const INpcBrain* brain) const {
    return std::any_of(active.begin(), active.end(), [&](const engine::Ref<INpcBrain>& r) { return r.Get() == brain; });
}

void ZoneAnchor::PruneDestroyed() {
    PedestrianPool* pool = PedestrianPool::Instance();
    // Gone, or released to the pool by someone else: no longer part of the population.
    active.erase(std::remove_if(active.begin(), active.end(),
                                [&](const engine::Ref<INpcBrain>& r) { return !r || (pool && pool->IsPooled(r.Get())); }),
                 active.end());
    spawned.erase(std::remove_if(spawned.begin(), spawned.end(),
                                 [&](const SpawnRecord& r) {
                                     // Tested first, so the lease look-up below gets a living
                                     // brain. A record with lease 7 whose body now runs under
                                     // lease 8 is dropped although the object still exists.
                                     if (!r.brain) return true;
                                     // Back in the pool or handed out again by someone else.
                                     return pool && pool->LeaseOf(r.brain.Get()) != r.lease;
                                 }),
                  spawned.end());
}

// Touches neither list itself; the callers clear or prune afterwards.
void ZoneAnchor::Despawn(INpcBrain* brain) {
    if (!brain) return;
    if (PedestrianPool* pool = PedestrianPool::Instance()) {
        pool->Release(brain);
        return;
    }
    if (engine::Component* c = BrainComponent(brain)) engine::Destroy(&c->GetObject());
}

void ZoneAnchor::DespawnAll() {
    // Walk a copy from the end: releasing may call back into Unregister.
    std::vector<engine::Ref<INpcBrain>> list = active;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        INpcBrain* brain = it->Get();
        if (!brain) continue;
        if (auto* resident = dynamic_cast<INpcZoneResident*>(brain)) {
            // Asked before the owner is cleared, so the answer is the one given while the zone
            // still owned the resident.
            const bool keep = resident->ProtectFromZoneDespawn();
            resident->SetOwnerZone(nullptr);
            if (keep) continue;
        }
        Despawn(brain);
    }
    // Protected residents leave this list as well, but their records stay, so they count as strays
    // from here on.
    active.clear();
    PruneDestroyed();
}

bool ZoneAnchor::IsStillOut(const SpawnRecord& r) const {
    const INpcBrain* brain = r.brain.Get();
    if (!brain) return false;
    const engine::Component* c = BrainComponent(brain);
    if (!c || c->GetObject().IsDestroyRequested()) return false;
    // Back in the pool, or handed out again by someone else since.
    const PedestrianPool* pool = PedestrianPool::Instance();
    return !pool || pool->LeaseOf(brain) == r.lease;
}

// With 5 owned, one stray out and one record whose character is back in the pool, the result is 5
// + 1 = 6.
int ZoneAnchor::PopulationCount() const {
    int n = ActiveCount();
    for (const SpawnRecord& r : spawned) {
        if (!Owns(r.brain.Get()) && IsStillOut(r)) ++n;
    }
    return n;
}

std::vector<INpcBrain*> ZoneAnchor::SettledStrays() const {
    std::vector<INpcBrain*> out;
    for (const SpawnRecord& r : spawned) {
        INpcBrain* brain = r.brain.Get();
        if (!brain || Owns(brain) || !IsStillOut(r)) continue;
        engine::Component* c = BrainComponent(brain);
        if (!c || !c->GetObject().ActiveInHierarchy()) continue;
        // Both interfaces are optional: a character without them passes as unprotected and calm.
        if (auto* resident = dynamic_cast<INpcZoneResident*>(brain); resident && resident->ProtectFromZoneDespawn()) continue;
        if (auto* calm = dynamic_cast<INpcCalmState*>(brain); calm && !calm->IsCalm()) continue;
        out.push_back(brain);
    }
    return out;
}

int ZoneAnchor::RetireStrays(const engine::Transform* player, float keepNearPlayer, bool everywhere) {
    PruneDestroyed();
    if (!definition) return 0;
    const engine::Vec3 centre = GetTransform().Position();
    const float radius = definition->despawnRadius;
    std::vector<INpcBrain*> retire;
    for (INpcBrain* brain : SettledStrays()) {
        const engine::Vec3 at = BrainComponent(brain)->GetTransform().Position();
        // The exact radius counts as inside, matching TakeBackStrays: with a radius of 80, a stray
        // at 80 m can be taken back and one at 81 m retired.
        if (!everywhere && glm::length(at - centre) <= radius) continue;
        if (player && glm::length(at - player->Position()) < keepNearPlayer) continue;
        retire.push_back(brain);
    }
    for (INpcBrain* b : retire) Despawn(b);
    PruneDestroyed();
    return static_cast<int>(retire.size());
}

int ZoneAnchor::TakeBackStrays() {
    PruneDestroyed();
    if (!definition) return 0;
    const engine::Vec3 centre = GetTransform().Position();
    int back = 0;
    for (INpcBrain* brain : SettledStrays()) {
        auto* resident = dynamic_cast<INpcZoneResident*>(brain);
        if (!resident) continue;
        if (glm::length(BrainComponent(brain)->GetTransform().Position() - centre) > definition->despawnRadius) continue;
        resident->SetOwnerZone(this);
        // Register finds the existing record and renews its lease, so the stray becomes owned
        // without a duplicate.
        Register(brain);
        ++back;
    }
    return back;
}

bool ZoneAnchor::TryGetPoiPosition(engine::Vec3& out) {
    // Set first, so a zone without a group returns false with the centre in `out`.
    out = GetTransform().Position();
    PedestrianPoiGroup* g = poiGroup.Get();
    if (!g) return false;
    return g->TryGetPoint(out);
}

bool ZoneAnchor::TryGetPoiPosition(engine::Vec3& out, int& index, bool roundRobin) {
    if (!roundRobin) return TryGetPoiPosition(out);
    out = GetTransform().Position();
    PedestrianPoiGroup* g = poiGroup.Get();
    if (!g) return false;
    return g->TryGetPointRoundRobin(index, out);
}

}  // namespace game
