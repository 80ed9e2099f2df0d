/*
 * Spawns police cars at traffic waypoints around a point behind the wanted player and removes them
 * again by age, distance, standing still or a cleared wanted level. Update runs on a 0.2 s beat:
 * CleanUp first, so freed places count, then TrySpawnVehicle if the level is high enough. Both
 * work on activeVehicles_, where a handle pairs a brain with its timers. The wanted event only
 * raises clearPending_, and the next Update or LateUpdate does the removing. The wanted system,
 * player and waypoint graph are looked up lazily, so they may appear after this component does.
 */
#include "game/Systems/Pursuit/PursuitVehicleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Template.h"
#include "engine/Core/Time.h"
#include "game/NPC/Pedestrians/SpawnVisibilityUtility.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/PopulationScale.h"
#include "game/Systems/Pursuit/PursuitTrafficNodeGraph.h"
#include "game/Systems/Pursuit/PursuitVehicleBrain.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/Vehicles/Traffic/TrafficNode.h"
#include "game/Vehicles/Traffic/TrafficSystem.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "game/Vehicles/VehicleHorn.h"

namespace game {

namespace {

// Every object of that name in the hierarchy, the root included.
void CollectNamed(engine::Object& o, std::string_view name, std::vector<engine::Object*>& out) {
    if (o.Name() == name) out.push_back(&o);
    for (engine::Transform* child : o.GetTransform().Children()) CollectNamed(child->GetObject(), name, out);
}

}  // namespace

void PursuitVehicleSystem::Awake() { Bind(); }

// Binding again here restores the subscription that OnDisable dropped; straight after Awake it
// changes nothing, because BindWanted returns early when already subscribed.
void PursuitVehicleSystem::OnEnable() {
    Bind();
    // The provider captures this, so it has to be taken out again in OnDisable through the stored
    // id.
    dumpProvider_ = engine::StateDump::AddProvider("policeCars", [this](engine::DumpValue& root) {
        auto& d = root["policeCars"];
        d["enabled"] = profile && profile->enabled;
        d["waypoints"] = Graph() ? static_cast<int>(Graph()->Nodes().size()) : 0;
        d["live"] = LiveCount();
        d["spawned"] = spawned_;
        d["removedAge"] = RemovedTotal(RemovalReason::Age);
        d["removedDistance"] = RemovedTotal(RemovalReason::Distance);
        d["removedStuck"] = RemovedTotal(RemovalReason::Stuck);
        d["removedCleared"] = RemovedTotal(RemovalReason::Cleared);
        d["rams"] = RamsTotal();
        const engine::Object* player = PlayerObject();
        const float now = engine::Time::GameTime();
        engine::DumpValue::Array cars;
        for (const PursuitVehicleHandle& h : activeVehicles_) {
            const PursuitVehicleBrain* b = h.brain.Get();
            // The same test as LiveCount, so the number of entries in "cars" agrees with "live".
            if (!b || b->GetObject().IsDestroyRequested()) continue;
            engine::DumpValue c;
            c["name"] = b->GetObject().Name();
            c["state"] = b->DebugState();
            c["backingOut"] = b->IsBackingOut();
            const engine::Vec3 p = b->GetTransform().Position();
            c["position"]["x"] = p.x;
            c["position"]["y"] = p.y;
            c["position"]["z"] = p.z;
            c["distance"] = player ? glm::length(player->GetTransform().Position() - p) : 0.0f;
            const VehicleController_Wheel* car = b->controller.Get();
            c["speedKmh"] = car ? car->SpeedKmh() : 0.0f;
            c["routeLength"] = b->DebugPathCount();
            c["startWaypoint"] = b->DebugStartNodeName();
            c["goalWaypoint"] = b->DebugGoalNodeName();
            c["nextWaypoint"] = b->DebugNextNodeName();
            engine::DumpValue::Array route;
            for (const auto& n : b->Route()) {
                // Waypoints that are gone are skipped, so the "route" array can be shorter than
                // "routeLength".
                if (!n) continue;
                const engine::Vec3 q = n->GetTransform().Position();
                engine::DumpValue w;
                // Just x and z are written: the route as seen from above.
                w.Append(q.x), w.Append(q.z);
                route.push_back(std::move(w));
            }
            c["route"] = std::move(route);
            c["waypointsReached"] = b->WaypointsReached();
            const TrafficNode* near = Graph() ? Graph()->GetClosestNode(p, 80.0f) : nullptr;
            // -1 means that no waypoint lies within 80 m of the car, or that there is no graph.
            c["nearestWaypointDistance"] = near ? glm::length(near->GetTransform().Position() - p) : -1.0f;
            c["seesPlayer"] = b->DebugCanSeeTarget();
            c["reportedSight"] = b->DebugReportedSight();
            c["rams"] = b->Rams();
            c["backOuts"] = b->BackOuts();
            c["age"] = now - h.spawnTime;
            // A car without a horn has no "siren" key at all, which differs from a siren that is
            // off.
            if (const auto* horn = b->GetObject().GetComponentInChildren<VehicleHorn>(true)) c["siren"] = horn->IsSirenActive();
            cars.push_back(std::move(c));
        }
        d["cars"] = std::move(cars);
    });
}

void PursuitVehicleSystem::OnDisable() {
    Unsubscribe();
    if (dumpProvider_) engine::StateDump::RemoveProvider(dumpProvider_);
    dumpProvider_ = 0;
}

void PursuitVehicleSystem::Bind() {
    BindWanted();
    if (!playerState) playerState = GetScene().FindObjectOfType<PlayerState>();
    nextBindTime_ = engine::Time::GameTime() + 1.0f;
    Graph();
}

// Safe to call repeatedly: it looks for the wanted system only while none is set, and resubscribes
// only when the set one differs from the one subscribed to. Swapping wantedSystem therefore takes
// effect at the next call, which first leaves the old system.
void PursuitVehicleSystem::BindWanted() {
    if (!wantedSystem) {
        WantedSystem* w = WantedSystem::Instance();
        if (!w) w = GetScene().FindObjectOfType<WantedSystem>();
        wantedSystem = w;
    }
    if (subscribedTo_.Get() == wantedSystem.Get() && levelHandle_) return;
    Unsubscribe();
    if (WantedSystem* w = wantedSystem.Get()) {
        levelHandle_ = w->WantedLevelChanged.Subscribe(
            [this](engine::Object* offender, WantedLevel level) { OnWantedLevelChanged(offender, level); });
        subscribedTo_ = w;
    }
}

// Works on subscribedTo_ rather than wantedSystem, because the latter is public and may already
// point at another system. The handle is zeroed even if the old system is gone, so a later bind
// starts fresh.
void PursuitVehicleSystem::Unsubscribe() {
    if (WantedSystem* w = subscribedTo_.Get(); w && levelHandle_) w->WantedLevelChanged.Unsubscribe(levelHandle_);
    levelHandle_ = 0;
    subscribedTo_.Reset();
}

// Returns the cached graph, searching again whenever the reference is empty. The result can be
// null, so callers have to check it.
PursuitTrafficNodeGraph* PursuitVehicleSystem::Graph() {
    if (!nodeGraph) {
        PursuitTrafficNodeGraph* g = PursuitTrafficNodeGraph::Instance();
        if (!g) g = GetScene().FindObjectOfType<PursuitTrafficNodeGraph>();
        nodeGraph = g;
    }
    return nodeGraph.Get();
}

engine::Object* PursuitVehicleSystem::PlayerObject() const {
    PlayerState* p = playerState.Get();
    return p ? &p->GetObject() : nullptr;
}

// Cars whose destruction has been requested still have a handle until the next clean-up but no
// longer count, so this can be lower than activeVehicles_.size().
int PursuitVehicleSystem::LiveCount() const {
    int n = 0;
    for (const PursuitVehicleHandle& h : activeVehicles_) {
        if (h.brain && !h.brain->GetObject().IsDestroyRequested()) ++n;
    }
    return n;
}

// Adds the counts of cars still listed to the sum saved when others were dropped. A car moves from
// one part to the other in the step that erases its handle, so it is not counted twice.
int PursuitVehicleSystem::RamsTotal() const {
    int n = ramsOfRemoved_;
    for (const PursuitVehicleHandle& h : activeVehicles_) {
        if (h.brain) n += h.brain->Rams();
    }
    return n;
}

void PursuitVehicleSystem::OnWantedLevelChanged(engine::Object* offender, WantedLevel level) {
    // The change may come from inside a physics contact or another event's delivery: the cars
    // go at the end of this frame, when nothing is walking them.
    if (level == WantedLevel::None && offender && offender == PlayerObject()) clearPending_ = true;
}

// Reads the ram count before the brain goes away and books the removal under its reason; a handle
// whose brain is already gone is erased without being counted. The erase shifts later handles
// down, so callers walk from the end and must not use a handle reference afterwards.
void PursuitVehicleSystem::Remove(size_t index, RemovalReason reason) {
    PursuitVehicleHandle& h = activeVehicles_[index];
    if (PursuitVehicleBrain* b = h.brain.Get()) {
        ramsOfRemoved_ += b->Rams();
        engine::Destroy(&b->GetObject());
        ++removed_[static_cast<int>(reason)];
    }
    activeVehicles_.erase(activeVehicles_.begin() + static_cast<std::ptrdiff_t>(index));
}

void PursuitVehicleSystem::RemoveAllCars() {
    clearPending_ = false;
    // The decrement sits in the condition because i is unsigned: with 3 cars it visits 2, 1, 0 and
    // stops without wrapping below zero.
    for (size_t i = activeVehicles_.size(); i-- > 0;) Remove(i, RemovalReason::Cleared);
}

void PursuitVehicleSystem::Update() {
    // A clearing raised after last frame's LateUpdate is carried out first thing.
    if (clearPending_) RemoveAllCars();
    // Comes after the pending clearing, so cars are still taken away when the profile is missing
    // or disabled. Below this point nothing runs without an enabled profile, the age and distance
    // rules included.
    if (!profile || !profile->enabled) return;
    const float now = engine::Time::GameTime();
    // A missing wanted system is searched for at most once a second, since the fallback is a
    // search of the scene.
    if (!wantedSystem && now >= nextBindTime_) {
        BindWanted();
        nextBindTime_ = now + 1.0f;
    }
    Graph();
    if (now < nextUpdateTime_) return;
    nextUpdateTime_ = now + UpdateInterval;
    CleanUp();
    if (!playerState) playerState = GetScene().FindObjectOfType<PlayerState>();
    WantedSystem* wanted = wantedSystem.Get();
    engine::Object* player = PlayerObject();
    if (!wanted || !player) return;
    const WantedLevel level = wanted->GetWantedLevelFor(player);
    // The test against None stands on its own, so a profile with None as its lowest level still
    // spawns nothing for an unwanted player.
    if (level != WantedLevel::None && level >= profile->minWantedLevel) TrySpawnVehicle();
}

void PursuitVehicleSystem::LateUpdate() {
    if (clearPending_) RemoveAllCars();
}

// Applies the rules in order: gone, too old, too far for too long, stuck. The timers grow by a
// fixed UpdateInterval per pass instead of measured time, so extra calls make them run fast: 4 s
// beyond the despawn distance is about 20 passes, 25 s stuck about 125.
void PursuitVehicleSystem::CleanUp() {
    if (!profile) return;
    const PursuitVehicleSpawnProfile& p = *profile;
    const float now = engine::Time::GameTime();
    const engine::Object* player = PlayerObject();
    for (size_t i = activeVehicles_.size(); i-- > 0;) {
        PursuitVehicleHandle& h = activeVehicles_[i];
        PursuitVehicleBrain* brain = h.brain.Get();
        // A car destroyed by someone else is dropped without a removal reason; its rams are kept
        // if the brain can still be read.
        if (!brain || brain->GetObject().IsDestroyRequested()) {
            if (brain) ramsOfRemoved_ += brain->Rams();
            activeVehicles_.erase(activeVehicles_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const float age = now - h.spawnTime;
        // The age limit applies even without a player and ignores the minimum alive time.
        if (p.MaxAliveTime() > 0 && age >= p.MaxAliveTime()) {
            Remove(i, RemovalReason::Age);
            continue;
        }
        // Without a player there is no distance to judge, so both timers hold their value until he
        // is back.
        if (!player) continue;
        const float distance = glm::length(player->GetTransform().Position() - brain->GetTransform().Position());
        h.lastDistanceTime = now;
        // One pass back inside the distance restarts the count, so only an unbroken stay outside
        // adds up.
        if (p.DespawnDistance() > 0 && distance > p.DespawnDistance()) {
            h.distanceTimer += UpdateInterval;
        } else {
            h.distanceTimer = 0;
        }
        // The timer also runs during the minimum alive time. With the defaults of 6 s and 4 s, a
        // car that is too far away from the start has its 4 s full early and goes once it is 6 s
        // old.
        if (age >= p.MinAliveTime() && p.DespawnDistanceDuration() > 0 && h.distanceTimer >= p.DespawnDistanceDuration()) {
            Remove(i, RemovalReason::Distance);
            continue;
        }
        // The three conditions must hold together, pass after pass; moving faster than 1 km/h,
        // seeing the player or being nearer than 70 m resets the timer.
        if (distance >= StuckDespawnDistance && !brain->DebugCanSeeTarget() &&
            brain->DebugSpeedKmh() <= StuckDespawnSpeedKmh) {
            h.stuckTimer += UpdateInterval;
            if (h.stuckTimer >= StuckDespawnDuration) Remove(i, RemovalReason::Stuck);
        } else {
            h.stuckTimer = 0;
        }
    }
}

// Each try turns the direction behind the player by a random yaw, goes out by the spawn distance,
// scatters the point and takes the closest waypoint. The outputs are written only on success.
bool PursuitVehicleSystem::TryFindSpawnNode(engine::Vec3& position, engine::Vec3& heading) {
    const engine::Object* player = PlayerObject();
    PursuitTrafficNodeGraph* graph = Graph();
    if (!player || !graph || !profile) return false;
    const PursuitVehicleSpawnProfile& p = *profile;
    const engine::Transform& pt = player->GetTransform();
    engine::Vec3 forward = engine::Horizontal(pt.Forward());
    // Facing straight up or down leaves almost no horizontal part, and normalizing that would give
    // garbage, so world forward stands in.
    if (glm::dot(forward, forward) < 0.001f) forward = engine::Vec3(0, 0, 1);
    forward = glm::normalize(forward);
    const engine::Vec3 behind = -forward;
    const float halfAngle = p.BehindAngle() * 0.5f;
    for (int attempt = 0; attempt < SpawnTries; ++attempt) {
        // The angle is the full width of the sector: 140 degrees gives a yaw from -70 to 70 around
        // straight behind.
        const float yaw = rng_.Range(-halfAngle, halfAngle);
        const engine::Vec3 dir = engine::AngleAxis(yaw, engine::Vec3(0, 1, 0)) * behind;
        const engine::Vec3 scatter = engine::Horizontal(rng_.InsideUnitSphere()) * p.SpawnRadius();
        // With the defaults, 45 m out and up to 18 m of scatter, the search point lies 27 to 63 m
        // from the player on the ground plane.
        const engine::Vec3 search = pt.Position() + dir * p.SpawnDistance() + scatter;
        TrafficNode* node = graph->GetClosestNode(search, p.SpawnNodeSearchRadius());
        if (!node) continue;
        const engine::Vec3 at = node->GetTransform().Position();
        // The waypoint can lie up to the search radius from the chosen point, even in front of the
        // player, so visibility is tested at the waypoint itself.
        if (p.avoidVisibleSpawn &&
            SpawnVisibilityUtility::IsVisibleToPlayer(at, &pt, p.MinVisibleSpawnDistance(), p.VisibleAngle())) {
            continue;
        }
        // The traffic spawner's rule: never onto a car or a person.
        if (p.SpawnClearance() > 0 && TrafficSystem::HasCarOrPersonWithin(at, p.SpawnClearance())) continue;
        position = at;
        heading = graph->GetForwardForNode(node);
        return true;
    }
    return false;
}

// The cooldown is set only at the end, after a car exists. A full road, a failed search or a
// failed instantiation costs nothing, and the next update tries again.
PursuitVehicleBrain* PursuitVehicleSystem::TrySpawnVehicle() {
    if (!profile) return nullptr;
    const PursuitVehicleSpawnProfile& p = *profile;
    const engine::Template* prefab = p.vehicleProfile ? p.vehicleProfile->vehiclePrefab : nullptr;
    if (!prefab) return nullptr;
    // The cap grows and shrinks with the population scale, like every other population.
    if (p.maxActive > 0 && LiveCount() >= PopulationScale::Scaled(p.maxActive)) return nullptr;
    const float now = engine::Time::GameTime();
    if (now < nextSpawnTime_) return nullptr;
    engine::Object* player = PlayerObject();
    engine::Vec3 at, heading;
    if (!TryFindSpawnNode(at, heading)) return nullptr;
    heading.y = 0;
    // The player needs no null check here, because TryFindSpawnNode succeeds only with one. A
    // waypoint without a usable heading gives the car the player's direction, and world forward if
    // that is vertical too.
    if (glm::dot(heading, heading) < 0.001f) heading = engine::Horizontal(player->GetTransform().Forward());
    const engine::Quat rotation = engine::LookRotation(engine::SafeNormalize(heading, engine::Vec3(0, 0, 1)));
    engine::Object* car = engine::Instantiate(*prefab, at + engine::Vec3(0, p.SpawnLift(), 0), rotation);
    if (!car) return nullptr;
    // Police cars cannot be entered.
    std::vector<engine::Object*> boxes;
    // The boxes are gathered before any is destroyed, so the walk does not run over a hierarchy it
    // is changing.
    CollectNamed(*car, "EntryBoxes", boxes);
    for (engine::Object* o : boxes) {
        // The search includes the root; if the car itself had this name, destroying it would take
        // the whole car away.
        if (o == car) continue;
        // Destruction waits for the end of the frame, so switching the box off is what stops it
        // from being used until then.
        o->SetActive(false);
        engine::Destroy(o);
    }
    PursuitVehicleBrain* brain = car->GetComponent<PursuitVehicleBrain>();
    if (!brain) brain = car->AddComponent<PursuitVehicleBrain>();
    brain->Initialize(p.vehicleProfile, p.brainProfile, &player->GetTransform());
    brain->showDebug = showDebug;
    // Horns in another mode are left as they are.
    if (VehicleHorn* horn = car->GetComponentInChildren<VehicleHorn>(true);
        horn && horn->Mode() == VehicleHorn::HornMode::SirenToggle) {
        horn->SetSirenActive(true);
    }
    PursuitVehicleHandle h;
    h.brain = brain;
    h.spawnTime = h.lastDistanceTime = now;
    activeVehicles_.push_back(h);
    ++spawned_;
    if (logSpawns) {
        const engine::Vec3 pos = car->GetTransform().Position();
        engine::Log::Info("PursuitVehicleSystem",
                          engine::Str("Spawned {} at ({}, {}, {})", car->Name(), pos.x, pos.y, pos.z));
    }
    nextSpawnTime_ = now + p.SpawnCooldown();
    return brain;
}

}  // namespace game
