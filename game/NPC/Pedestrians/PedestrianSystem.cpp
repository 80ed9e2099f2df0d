#include "game/NPC/Pedestrians/PedestrianSystem.h"

#include <set>
#include <vector>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Core/Time.h"
#include "engine/Navigation/NavMesh.h"
#include "game/NPC/Pedestrians/NpcBrainContract.h"
#include "game/NPC/Pedestrians/PedestrianPool.h"
#include "game/NPC/Pedestrians/PedestrianZoneRegistry.h"
#include "game/NPC/Pedestrians/SpawnVisibilityUtility.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/Player/FirstPersonController.h"

namespace game {

void PedestrianSystem::Start() {
    if (player) return;
    if (auto* fpc = GetScene().FindObjectOfType<FirstPersonController>()) player = engine::Ref<engine::Object>(&fpc->GetObject());
}

bool PedestrianSystem::IsVisible(const engine::Vec3& p) const {
    return SpawnVisibilityUtility::IsVisibleToPlayer(p, player ? &player->GetTransform() : nullptr, minVisibleSpawnDistance, visibleAngle);
}

void PedestrianSystem::Update() {
    // A built mesh has at least one polygon; the cheap look-up stands in for a triangulation.
    if (!engine::NavMesh::Current()) {
        if (!navMeshWarningShown) {
            navMeshWarningShown = true;
            engine::Log::Warning("PedestrianSystem",
                                 "PedestrianSystem: No baked NavMesh found. Build a navigation mesh for the scene "
                                 "(a NavMeshSurface) so pedestrians can spawn.");
        }
        return;
    }
    const float now = engine::Time::GameTime();
    // Visits may despawn objects and so touch the registry: walk a snapshot.
    std::vector<engine::Ref<ZoneAnchor>> zones;
    for (ZoneAnchor* z : PedestrianZoneRegistry::All()) zones.emplace_back(z);
    for (const auto& ref : zones) {
        ZoneAnchor* zone = ref.Get();
        if (!zone || !zone->definition || now < zone->nextUpdateTime) continue;
        zone->nextUpdateTime = now + zone->definition->UpdateIntervalClamped();
        VisitZone(*zone);
    }
}

void PedestrianSystem::VisitZone(ZoneAnchor& zone) {
    if (!zone.definition) return;
    const ZoneDefinition& def = *zone.definition;
    zone.PruneDestroyed();
    const engine::Transform* playerTransform = player ? &player->GetTransform() : nullptr;
    if (playerTransform && glm::length(playerTransform->Position() - zone.GetTransform().Position()) > def.despawnRadius) {
        // Emptied: its strays go too, wherever they are (unless the player is among them).
        zone.DespawnAll();
        retired_ += zone.RetireStrays(playerTransform, strayKeepNearPlayer, true);
        return;
    }
    retired_ += zone.RetireStrays(playerTransform, strayKeepNearPlayer);
    zone.TakeBackStrays();
    // Strays still out count: a resident that left to fight is not replaced behind its back.
    const int missing = def.maxPopulation - zone.PopulationCount();
    for (int i = 0; i < missing; ++i) SpawnOne(zone);
}

bool PedestrianSystem::TryFindSpawnPoint(ZoneAnchor& zone, engine::Vec3& out) {
    if (!zone.definition) return false;
    const ZoneDefinition& def = *zone.definition;
    const int mask = def.AreaMask();
    if (def.usePoiSpawns || def.poiOnly) {
        const float r = def.PoiSampleRadiusClamped();
        PedestrianPoiGroup* group = zone.poiGroup.Get();
        for (int i = 0; group && i < def.PoiAttemptsClamped(); ++i) {
            engine::Vec3 poi;
            if (!group->TryGetPoint(poi, rng_)) break;
            engine::NavMeshHit hit;
            if (engine::NavMesh::SamplePosition(poi, hit, r, mask) && !IsVisible(hit.position)) {
                out = hit.position;
                return true;
            }
        }
        if (def.poiOnly) return false;
    }
    const float r = def.SpawnRadiusClamped();
    const engine::Vec3 centre = zone.GetTransform().Position();
    for (int i = 0; i < 10; ++i) {
        engine::NavMeshHit hit;
        if (!engine::NavMesh::SamplePosition(centre + r * rng_.InsideUnitSphere(), hit, r, mask)) continue;
        if (IsVisible(hit.position)) continue;
        out = hit.position;
        return true;
    }
    return false;
}

INpcBrain* PedestrianSystem::SpawnOne(ZoneAnchor& zone) {
    if (!zone.definition) return nullptr;
    std::shared_ptr<const NpcProfile> kind = zone.definition->PickProfile(rng_);
    if (!kind || !kind->prefab) return nullptr;
    engine::Vec3 point;
    if (!TryFindSpawnPoint(zone, point)) return nullptr;
    INpcBrain* brain = nullptr;
    if (PedestrianPool* pool = PedestrianPool::Instance()) {
        brain = pool->Get(kind, point);
    } else {
        engine::Object* o = engine::Instantiate(*kind->prefab, point, engine::Quat(1, 0, 0, 0));
        if (!o) return nullptr;
        brain = PedestrianPool::FindBrain(*o);
        if (!brain) {
            // Nobody would ever remove this object: destroy it and say so once per template.
            static std::set<const engine::Template*> warned;
            if (warned.insert(kind->prefab).second)
                engine::Log::Warning("PedestrianSystem", engine::Str("No INpcBrain found on prefab '{}'", kind->prefab->Name()));
            engine::Destroy(o);
            return nullptr;
        }
        brain->Initialize(kind, kind->behaviorProfile);
        brain->OnSpawned();
    }
    if (!brain) return nullptr;
    // Gang loadouts per progression tier are applied here once that system exists.
    if (auto* resident = dynamic_cast<INpcZoneResident*>(brain)) resident->SetOwnerZone(&zone);
    zone.Register(brain);
    ++spawned_;
    if (logSpawns) engine::Log::Info("PedestrianSystem", engine::Str("Spawned in zone {}", zone.GetObject().Name()));
    return brain;
}

}  // namespace game
