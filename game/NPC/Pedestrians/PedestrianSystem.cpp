/*
 * Keeps the zones around the player stocked with NPCs and empties those he has left behind. Update
 * picks the zones that are due and VisitZone settles each one, calling SpawnOne once per missing
 * NPC. SpawnOne draws a profile, asks TryFindSpawnPoint for a mesh point that is both clear of the
 * player and unseen, and takes the NPC from the pool, or builds it directly when there is no pool.
 * The placement tests rely on the player reference, which Start looks up if it was not assigned.
 */
#include "game/NPC/Pedestrians/PedestrianSystem.h"

#include "game/Core/GameEvents.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Core/Time.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Physics/CharacterController.h"
#include "game/NPC/Pedestrians/NpcBrainContract.h"
#include "game/NPC/Pedestrians/PedestrianPool.h"
#include "game/NPC/Pedestrians/PedestrianZoneRegistry.h"
#include "game/NPC/Pedestrians/SpawnVisibilityUtility.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/Player/FirstPersonController.h"
#include "game/Systems/PopulationScale.h"

namespace game {

namespace {

// Stands in when the player has no capsule or its radius is not finite.
constexpr float DefaultPlayerRadius = 0.35f;
// Points farther than this above or below the player's feet count as clear, so someone on another
// floor does not block them.
constexpr float StoreyHeight = 2.5f;

engine::Ref<PedestrianSystem>& InstanceRef() {
    static engine::Ref<PedestrianSystem> instance;
    return instance;
}

}  // namespace

PedestrianSystem* PedestrianSystem::Instance() { return InstanceRef().Get(); }

// Takes the slot only when it is empty; Start then claims it unconditionally.
void PedestrianSystem::Awake() {
    if (!InstanceRef()) InstanceRef() = engine::Ref<PedestrianSystem>(this);
}

void PedestrianSystem::Start() {
    // The scene that starts takes over from a previous scene's system still being torn down.
    InstanceRef() = engine::Ref<PedestrianSystem>(this);
    if (player) return;
    if (auto* fpc = GetScene().FindObjectOfType<FirstPersonController>()) player = engine::Ref<engine::Object>(&fpc->GetObject());
}

void PedestrianSystem::OnDestroy() {
    // A system that has already been replaced must not clear its successor's reference.
    if (Instance() == this) InstanceRef() = {};
}

// With a 0.35 m radius and 1 m clearance the limit is 1.35 m: a point 1.2 m away on the same floor
// fails, one at 1.5 m passes. A point that is not finite is reported as clear, so callers must not
// take true as proof of a usable position.
bool PedestrianSystem::IsClearOfPlayer(const engine::Vec3& p) const {
    const engine::Object* o = player.Get();
    if (!o || !engine::IsFinite(p)) return true;
    const engine::Vec3 feet = o->GetTransform().Position();
    if (std::abs(p.y - feet.y) > StoreyHeight) return true;
    const engine::CharacterController* capsule = o->GetComponent<engine::CharacterController>();
    const float radius = capsule && engine::IsFinite(capsule->radius) ? std::clamp(capsule->radius, 0.0f, 5.0f) : DefaultPlayerRadius;
    // Clamping alone would let NaN through, and every comparison with it is false, so a value that
    // is not finite falls back to 1 m.
    const float clearance = engine::IsFinite(playerClearance) ? std::clamp(playerClearance, 0.0f, 10.0f) : 1.0f;
    return glm::length(engine::Horizontal(p - feet)) >= radius + clearance;
}

bool PedestrianSystem::IsVisible(const engine::Vec3& p) const {
    const engine::Transform* t = PlayerTransform();
    if (SpawnVisibilityUtility::IsVisibleToPlayer(p, t, minVisibleSpawnDistance, visibleAngle)) return true;
    // Close by, anything in front counts as seen, from the camera and from the player himself
    // (the camera may not have reached him yet on the first frames of a scene).
    const float near = engine::IsFinite(nearViewDistance) ? std::clamp(nearViewDistance, 0.0f, 50.0f) : 6.0f;
    if (SpawnVisibilityUtility::IsVisibleToPlayer(p, t, near, 180.0f)) return true;
    // Needs its own null test because the transform is dereferenced here, while the calls above
    // take it as a pointer.
    return t && SpawnVisibilityUtility::IsVisibleFrom(p, *t, near, 180.0f);
}

void PedestrianSystem::Update() {
    // A built mesh has at least one polygon; the cheap look-up stands in for a triangulation.
    if (!engine::NavMesh::Current()) {
        // The flag is not cleared here when a mesh appears, so a later loss of the mesh stays
        // silent. Zone timers do not advance on this path, so overdue zones are visited on the
        // first frame that has a mesh.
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
        // The reference is resolved again at its turn, since an earlier visit may have destroyed
        // this zone.
        if (!zone || !zone->definition || now < zone->nextUpdateTime) continue;
        // Counted from now and not from the missed due time, so a late zone gets one visit and no
        // catch-up burst: due at 10.0 and visited at 10.4 with a 1.5 s interval, it is next due at
        // 11.9.
        zone->nextUpdateTime = now + zone->definition->UpdateIntervalClamped();
        VisitZone(*zone);
    }
}

void PedestrianSystem::VisitZone(ZoneAnchor& zone) {
    if (!zone.definition) return;
    const ZoneDefinition& def = *zone.definition;
    // Must precede the population count below, or destroyed NPCs would still fill places.
    zone.PruneDestroyed();
    const engine::Transform* playerTransform = player ? &player->GetTransform() : nullptr;
    // Without a player this branch is skipped, so zones are still filled but not emptied by
    // distance.
    if (playerTransform && glm::length(playerTransform->Position() - zone.GetTransform().Position()) > def.despawnRadius) {
        // Emptied: its strays go too, wherever they are (unless the player is among them).
        zone.DespawnAll();
        retired_ += zone.RetireStrays(playerTransform, strayKeepNearPlayer, true);
        return;
    }
    retired_ += zone.RetireStrays(playerTransform, strayKeepNearPlayer);
    zone.TakeBackStrays();
    // Strays still out count: a resident that left to fight is not replaced behind its back.
    const int missing = PopulationScale::Scaled(def.maxPopulation) - zone.PopulationCount();
    // With a target of 8 and 5 present, three attempts are made; with 10 present the count is -2
    // and the loop does not run, so a surplus is left alone. A failed attempt is not repeated
    // until the zone's next visit.
    for (int i = 0; i < missing; ++i) SpawnOne(zone);
}

bool PedestrianSystem::TryFindSpawnPoint(ZoneAnchor& zone, engine::Vec3& out) {
    if (!zone.definition) return false;
    const ZoneDefinition& def = *zone.definition;
    const int mask = def.AreaMask();
    // Setting poiOnly is enough to use the points of interest, even with usePoiSpawns off.
    if (def.usePoiSpawns || def.poiOnly) {
        const float r = def.PoiSampleRadiusClamped();
        PedestrianPoiGroup* group = zone.poiGroup.Get();
        for (int i = 0; group && i < def.PoiAttemptsClamped(); ++i) {
            engine::Vec3 poi;
            // A false result ends the search at once, also when only the drawn point is gone; the
            // random search below then takes over unless poiOnly is set.
            if (!group->TryGetPoint(poi, rng_)) break;
            engine::NavMeshHit hit;
            // The tests use the snapped position, because snapping to the mesh can move the point
            // into the player's view or clearance.
            if (engine::NavMesh::SamplePosition(poi, hit, r, mask) && IsClearOfPlayer(hit.position) &&
                !IsVisible(hit.position)) {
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
        // The radius bounds both the random offset and the mesh search around it, so with r = 20 a
        // hit can lie up to 40 m from the centre.
        if (!engine::NavMesh::SamplePosition(centre + r * rng_.InsideUnitSphere(), hit, r, mask)) continue;
        if (!IsClearOfPlayer(hit.position) || IsVisible(hit.position)) continue;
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
    // The point is found before anything is created, so a failed search leaves no object to clean
    // up.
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
        // Same order as the pool's Spawn: the brain gets its profile and behaviour before it is
        // told it has spawned.
        brain->Initialize(kind, kind->behaviorProfile);
        brain->OnSpawned();
    }
    // The pool can also come back empty-handed, for instance when the prefab carries no brain.
    if (!brain) return nullptr;
    // Gang members are armed for the gang progression's current tier.
    events::ZoneNpcSpawned().Raise(zone, *brain);
    // Brains that are not zone residents get no owner but are still registered, so they count
    // towards the population too.
    if (auto* resident = dynamic_cast<INpcZoneResident*>(brain)) resident->SetOwnerZone(&zone);
    zone.Register(brain);
    ++spawned_;
    if (logSpawns) engine::Log::Info("PedestrianSystem", engine::Str("Spawned in zone {}", zone.GetObject().Name()));
    return brain;
}

}  // namespace game
