/*
 * Keeps the traffic zones stocked with cars around the player. Update visits each zone when its
 * own interval has run out; UpdateZone then empties a zone that is too far away, or retires stuck
 * cars out of view and spawns towards the target count. SpawnInZone draws a template, a route and
 * a waypoint, places the car and hands it to its driver and zone. The random generator and the
 * waypoint cooldowns are shared by all zones, and the running totals end up in the state dump.
 */
#include "game/Vehicles/Traffic/TrafficSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Template.h"
#include "engine/Core/Time.h"
#include "engine/Physics/CapsuleCollider.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Physics.h"
#include "game/NPC/Pedestrians/SpawnVisibilityUtility.h"
#include "game/Player/FirstPersonController.h"
#include "game/Systems/PopulationScale.h"
#include "game/Vehicles/Traffic/TrafficDriver.h"
#include "game/Vehicles/Traffic/TrafficNode.h"
#include "game/Vehicles/Traffic/TrafficPath.h"
#include "game/Vehicles/Traffic/TrafficZoneAnchor.h"
#include "game/Vehicles/Traffic/TrafficZoneRegistry.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "game/Vehicles/VehiclePaintTarget.h"

namespace game {

namespace {

// A function-local static is built on first use, so it does not depend on the start-up order of
// other globals.
engine::Ref<TrafficSystem>& InstanceRef() {
    static engine::Ref<TrafficSystem> instance;
    return instance;
}

void PaintCar(engine::Object& car, const TrafficZoneDefinition& def, engine::Random& rng) {
    if (!def.randomizePaint || def.paintMaterials.empty()) return;
    const auto& paint = def.paintMaterials[rng.NextBelow(static_cast<uint32_t>(def.paintMaterials.size()))];
    if (VehiclePaintTarget* target = car.GetComponentInChildren<VehiclePaintTarget>(true)) target->ApplyPaint(paint);
}

}  // namespace

TrafficSystem* TrafficSystem::Instance() { return InstanceRef().Get(); }

void TrafficSystem::Awake() {
    // Only an empty place is taken here, but Start claims it regardless, so with several systems
    // the last one started is the instance.
    if (!InstanceRef()) InstanceRef() = engine::Ref<TrafficSystem>(this);
}

void TrafficSystem::Start() {
    InstanceRef() = engine::Ref<TrafficSystem>(this);
    // A player set beforehand is kept. The scene is searched only at this point, so without a
    // result PlayerTransform stays null until someone sets the player.
    if (player) return;
    if (auto* fpc = GetScene().FindObjectOfType<FirstPersonController>()) player = engine::Ref<engine::Object>(&fpc->GetObject());
}

void TrafficSystem::OnDestroy() {
    // Only the current holder clears the reference, so destroying an older system leaves its
    // successor in place.
    if (Instance() == this) InstanceRef() = {};
}

const engine::Transform* TrafficSystem::PlayerTransform() const { return player ? &player->GetTransform() : nullptr; }

void TrafficSystem::Update() {
    const float now = engine::Time::GameTime();
    // Visits destroy cars and so may touch the registry: walk a snapshot.
    std::vector<engine::Ref<TrafficZoneAnchor>> zones;
    zones.reserve(TrafficZoneRegistry::All().size());
    for (TrafficZoneAnchor* z : TrafficZoneRegistry::All()) zones.emplace_back(z);
    for (const auto& ref : zones) {
        TrafficZoneAnchor* zone = ref.Get();
        if (!zone || !zone->definition || now < zone->nextUpdateTime) continue;
        // Counted from now, not from the missed due time, so a late visit is not made up for: with
        // an interval of 2 s, a visit at 10.3 is followed by one at 12.3 or later.
        zone->nextUpdateTime = now + zone->definition->UpdateIntervalClamped();
        UpdateZone(*zone);
    }
    // Runs every frame over all registered zones, visited or not, so a peak between two visits
    // still counts. The registry is read anew because the visits may have changed it.
    for (TrafficZoneAnchor* z : TrafficZoneRegistry::All()) {
        for (const auto& d : z->active) {
            if (d) longestStuckEver_ = std::max(longestStuckEver_, d->StuckSeconds());
        }
    }
}

// The order matters: pruning comes before the counts, a far zone is left before any spawning, and
// stuck cars go before the shortfall is worked out, so their places can be refilled in the same
// visit.
void TrafficSystem::UpdateZone(TrafficZoneAnchor& zone) {
    if (!zone.definition) return;
    const TrafficZoneDefinition& def = *zone.definition;
    zone.PruneDestroyed();
    // Without a player there is no distance to judge by, so the zone is kept and filled.
    if (const engine::Transform* p = PlayerTransform()) {
        const engine::Vec3 d = p->Position() - zone.GetTransform().Position();
        const float r = def.DespawnRadiusClamped();
        if (glm::dot(d, d) > r * r) {
            // Taken before the cars go, while they can still be counted.
            despawned_ += zone.ActiveCount();
            zone.DespawnAll();
            return;
        }
    }
    // A limit of 0 or less, or one that is not finite, turns retiring off.
    if (std::isfinite(retireStuckSeconds) && retireStuckSeconds > 0.0f) {
        const engine::Transform* viewer = PlayerTransform();
        // Walks backwards so that erasing does not shift entries still to be checked: with three
        // cars, erasing index 1 moves only the last one, which has had its turn. The decrement
        // inside the test also ends the loop cleanly on an empty list.
        for (size_t i = zone.active.size(); i-- > 0;) {
            TrafficDriver* d = zone.active[i].Get();
            if (!d || d->StuckSeconds() < retireStuckSeconds) continue;
            // A stuck car in view stays, so the player does not see it vanish; a later visit
            // checks it again.
            if (SpawnVisibilityUtility::IsVisibleToPlayer(d->GetTransform().Position(), viewer, minVisibleSpawnDistance,
                                                          visibleAngle)) {
                continue;
            }
            zone.active.erase(zone.active.begin() + static_cast<std::ptrdiff_t>(i));
            engine::Destroy(&d->GetObject());
            ++retiredStuck_;
        }
    }
    // Can be negative when the scaled target drops below the live count; the loop then does not
    // run. With a target of 10, 7 cars and a limit of 2 attempts, this visit tries twice, and a
    // failed try is not repeated. A limit below 1 still allows one.
    const int missing = PopulationScale::Scaled(def.MaxPopulationClamped()) - zone.ActiveCount();
    const int attempts = std::min(missing, std::max(maxSpawnAttemptsPerUpdate, 1));
    for (int i = 0; i < attempts; ++i) SpawnInZone(zone);
}

// Expired entries are erased when asked about, so a waypoint's entry lasts until the first query
// after its time is up.
bool TrafficSystem::IsNodeOnCooldown(const TrafficNode& node) {
    auto it = nodeCooldowns.find(node.GetObject().Id());
    if (it == nodeCooldowns.end()) return false;
    if (engine::Time::GameTime() < it->second) return true;
    nodeCooldowns.erase(it);
    return false;
}

// Any non-trigger capsule counts as a person, and any collider on or below a wheel controller
// counts as a car; other geometry, such as the road itself, does not block a spawn.
bool TrafficSystem::HasCarOrPersonWithin(const engine::Vec3& p, float clearance) {
    std::array<engine::Collider*, 32> found{};
    const int n = engine::Physics::OverlapSphereNonAlloc(p, clearance, found, engine::LayerMask::AllLayers,
                                                         engine::QueryTriggerInteraction::Ignore);
    for (int i = 0; i < n; ++i) {
        engine::Collider* c = found[static_cast<size_t>(i)];
        if (!c) continue;
        if (c->GetComponentInParent<VehicleController_Wheel>(true)) return true;
        // A car must not appear inside the player or a pedestrian either.
        if (dynamic_cast<engine::CharacterController*>(c) || dynamic_cast<engine::CapsuleCollider*>(c)) return true;
    }
    return false;
}

// Returns at the first candidate that passes all three tests. Flags from earlier rejections stay
// set in the result, and when every candidate fails, the node is the last one rejected.
TrafficSystem::SpawnSearch TrafficSystem::FindSpawnNode(const TrafficPath& route, float clearance) {
    SpawnSearch s;
    // Each candidate costs a visibility test and an overlap query: a long route is sampled,
    // not walked whole, and the zone tries again at its next visit.
    const int tries = std::clamp(std::min(static_cast<int>(route.Nodes().size()), maxSpawnCandidatesPerAttempt), 1, 64);
    const engine::Transform* viewer = PlayerTransform();
    for (int i = 0; i < tries; ++i) {
        TrafficNode* node = route.GetRandomNode(rng_);
        s.node = node;
        if (!node) break;
        const engine::Vec3 at = node->GetTransform().Position();
        if (SpawnVisibilityUtility::IsVisibleToPlayer(at, viewer, minVisibleSpawnDistance, visibleAngle)) {
            s.visibilityBlocked = true;
            continue;
        }
        if (clearance > 0.0f && HasCarOrPersonWithin(at, clearance)) {
            s.blocked = true;
            continue;
        }
        if (IsNodeOnCooldown(*node)) {
            s.cooldownActive = true;
            continue;
        }
        return s;
    }
    if (s.visibilityBlocked || s.blocked || s.cooldownActive) return s;
    s.node = nullptr;
    return s;
}

// Returns null as soon as a step fails. The zone, the cooldown and the spawn count are touched
// only once a car with a driver exists, so a failed try leaves them as they were.
TrafficDriver* TrafficSystem::SpawnInZone(TrafficZoneAnchor& zone) {
    if (!zone.definition) return nullptr;
    const TrafficZoneDefinition& def = *zone.definition;
    const engine::Template* prefab = def.PickPrefab(rng_);
    TrafficPath* route = zone.PickPath(rng_);
    if (!prefab || !route) return nullptr;
    const SpawnSearch search = FindSpawnNode(*route, def.SpawnClearanceClamped());
    // A waypoint found only after a rejected candidate waits for the zone's next visit.
    if (!search.Usable()) return nullptr;
    TrafficNode* node = search.node;
    engine::Vec3 heading = route->GetForwardForNode(node, rng_);
    // GetForwardForNode may return a waypoint's own tilted forward; the car has to be placed
    // level. If nothing horizontal is left, the waypoint's flattened forward is tried, then +Z.
    heading.y = 0.0f;
    if (glm::dot(heading, heading) < 0.001f) heading = engine::Horizontal(node->GetTransform().Forward());
    const engine::Quat rotation = engine::LookRotation(engine::SafeNormalize(heading, {0, 0, 1}));
    engine::Object* car = engine::Instantiate(*prefab, node->GetTransform().Position(), rotation);
    if (!car) return nullptr;
    PaintCar(*car, def, rng_);
    TrafficDriver* driver = car->GetComponent<TrafficDriver>();
    // Without a driver the car could not be registered with the zone, which would then never count
    // or remove it, so it is destroyed here.
    if (!driver) {
        engine::Log::Warning("TrafficSystem", engine::Str("Template '{}' has no TrafficDriver.", prefab->Name()));
        engine::Destroy(car);
        return nullptr;
    }
    // The driver gets its route, waypoint and zone before the zone lists it.
    driver->Initialize(route, node, &zone);
    zone.Register(driver);
    // A spawn at 50 s with a cooldown of 2 blocks this waypoint until 52. An infinite value is
    // ignored, as it would block the waypoint for good.
    if (const float cd = node->spawnCooldown; std::isfinite(cd) && cd > 0.0f) {
        nodeCooldowns[node->GetObject().Id()] = engine::Time::GameTime() + cd;
    }
    ++spawned_;
    if (logSpawns) {
        engine::Log::Info("TrafficSystem", engine::Str("Spawned {} in {} at {}", car->Name(), zone.GetObject().Name(),
                                                       node->GetObject().Name()));
    }
    return driver;
}

void TrafficSystem::OnEnable() {
    // The callback captures this object, so it must be removed before the system goes away;
    // OnDisable does that.
    dumpProvider_ = engine::StateDump::AddProvider("traffic", [this](engine::DumpValue& root) {
        auto& t = root["traffic"];
        int live = 0, stuck = 0;
        float longest = 0.0f;
        engine::DumpValue::Object zones;
        engine::DumpValue::Array stuckCars;
        for (TrafficZoneAnchor* z : TrafficZoneRegistry::All()) {
            int n = 0;
            for (const auto& d : z->active) {
                // A car whose destruction is requested can still be listed, but no longer counts
                // as live.
                if (!d || d->GetObject().IsDestroyRequested()) continue;
                ++n;
                longest = std::max(longest, d->StuckSeconds());
                if (d->StuckSeconds() < stuckReportSeconds) continue;
                ++stuck;
                // Only the details are capped: with 14 stuck cars the count says 14 and the list
                // holds ten.
                if (stuckCars.size() >= 10) continue;
                engine::DumpValue c;
                c["name"] = d->GetObject().Name();
                const engine::Vec3 p = d->GetTransform().Position();
                c["position"]["x"] = p.x;
                c["position"]["y"] = p.y;
                c["position"]["z"] = p.z;
                c["seconds"] = d->StuckSeconds();
                c["waypoint"] = d->currentNode ? d->currentNode->GetObject().Name() : std::string();
                const engine::Collider* blocker = d->LastObstacle();
                c["obstacle"] = blocker ? blocker->GetObject().Name() : std::string();
                stuckCars.push_back(std::move(c));
            }
            live += n;
            const int max = z->definition ? PopulationScale::Scaled(z->definition->MaxPopulationClamped()) : 0;
            engine::DumpValue e;
            e["live"] = n;
            e["max"] = max;
            zones[z->GetObject().Name()] = std::move(e);
        }
        t["live"] = live;
        t["zones"] = std::move(zones);
        t["stuck"] = stuck;
        t["stuckCars"] = std::move(stuckCars);
        t["longestStuckSeconds"] = longest;
        // The dump may be taken before Update has recorded the newest peak, so the current longest
        // is merged in.
        t["longestStuckEverSeconds"] = std::max(longestStuckEver_, longest);
        t["spawned"] = spawned_;
        t["despawned"] = despawned_;
        t["retiredStuck"] = retiredStuck_;
        int fleeing = 0, honks = 0;
        const engine::Transform* viewer = PlayerTransform();
        const TrafficDriver* nearest = nullptr;
        float nearestDistance = 0.0f;
        // Searches the scene, not the zone lists, so drivers outside any zone count too. The honk
        // total covers only drivers present now and can fall when cars are removed.
        for (TrafficDriver* d : GetScene().FindObjectsOfType<TrafficDriver>()) {
            if (d->IsDetached()) continue;
            if (d->state == TrafficDriver::TrafficState::Flee) ++fleeing;
            honks += d->HonkCount();
            if (!viewer) continue;
            const float dist = glm::length(d->GetTransform().Position() - viewer->Position());
            if (!nearest || dist < nearestDistance) nearest = d, nearestDistance = dist;
        }
        t["fleeing"] = fleeing;
        t["honks"] = honks;
        // Also the case when there is no player to measure from; the entry is then written empty.
        if (!nearest) {
            t["nearest"] = engine::DumpValue();
            return;
        }
        auto& n = t["nearest"];
        n["name"] = nearest->GetObject().Name();
        n["distance"] = nearestDistance;
        const VehicleController_Wheel* car = nearest->controller.Get();
        n["speedKmh"] = car ? car->SpeedKmh() : 0.0f;
        n["braking"] = car && car->IsBraking();
        n["state"] = nearest->state == TrafficDriver::TrafficState::Flee ? "Flee" : "Cruise";
        n["stuckSeconds"] = nearest->StuckSeconds();
        const engine::Collider* blocker = nearest->LastObstacle();
        n["obstacle"] = blocker ? blocker->GetObject().Name() : std::string();
    });
}

void TrafficSystem::OnDisable() {
    if (dumpProvider_) engine::StateDump::RemoveProvider(dumpProvider_);
    // Zero marks that no provider is registered, so a repeated disable removes nothing twice.
    dumpProvider_ = 0;
}

}  // namespace game
