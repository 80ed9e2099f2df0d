/*
 * Hires NPC companions for a player and later takes them back. TryHire spawns an NPC near the
 * owner, asks it to become a companion and, on success, records it in the runtime of the owner's
 * scene, which For finds or creates. Update then runs CheckNow at intervals; it drops entries that
 * no longer matter and returns far or betrayed companions through ReturnToPool. CountActive stands
 * apart: it scans the scene's controllers and does not read the tracked list.
 */
#include "game/Missions/FactionCompanionRuntime.h"

#include <algorithm>

#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Core/Time.h"
#include "engine/Navigation/NavMesh.h"
#include "game/NPC/Cops/CopController.h"
#include "game/NPC/Gangsters/GangsterController.h"
#include "game/NPC/INpcBrain.h"
#include "game/NPC/INpcZoneResident.h"
#include "game/NPC/IPlayerCompanionBrain.h"
#include "game/NPC/NpcCombatControllerBase.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/Pedestrians/PedestrianPool.h"
#include "game/NPC/Pedestrians/SpawnVisibilityUtility.h"
#include "game/Player/PlayerState.h"

namespace game {
namespace {

// What counts as "in the player's sight" for a betrayed companion: inside his view cone and
// nearer than the retire distance.
constexpr float SightAngle = 110.0f;

engine::Component* AsComponent(INpcBrain* brain) {
    return dynamic_cast<engine::Component*>(brain);
}

template <typename Controller>
int CountOwned(const engine::Scene& scene, const PlayerState* owner) {
    int n = 0;
    for (const Controller* c : scene.FindObjectsOfType<Controller>()) {
        if (c->IsAlive() && c->IsPlayerCompanion() && c->CompanionOwner() == owner) ++n;
    }
    return n;
}

// A brain on the object that can serve as a companion: the faction's own controller first.
INpcBrain* CompanionCapableBrain(engine::Object& o, NpcFaction faction) {
    INpcBrain* first = nullptr;
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        engine::Component* c = o.ComponentAt(i);
        auto* brain = dynamic_cast<INpcBrain*>(c);
        if (!brain || !dynamic_cast<IPlayerCompanionBrain*>(c)) continue;
        // Factions other than Gang look for a CopController here. A capable brain of another class
        // is only the fallback, returned when the loop finds no match.
        const bool own = faction == NpcFaction::Gang ? dynamic_cast<GangsterController*>(c) != nullptr
                                                     : dynamic_cast<CopController*>(c) != nullptr;
        if (own) return brain;
        if (!first) first = brain;
    }
    return first;
}

}  // namespace

int FactionCompanionRuntime::CountActive(const PlayerState* owner, NpcFaction faction) {
    if (!owner) return 0;
    const engine::Scene& scene = owner->GetScene();
    // Counting goes by controller class, so a hire that runs on another kind of brain is not
    // included.
    switch (faction) {
        case NpcFaction::Police: return CountOwned<CopController>(scene, owner);
        case NpcFaction::Gang: return CountOwned<GangsterController>(scene, owner);
        case NpcFaction::Civilian: break;
    }
    return 0;
}

// A returned brain is set up but is nobody's companion yet; the caller must hand it back if the
// hire falls through.
INpcBrain* FactionCompanionRuntime::TrySpawnCompanionBrain(const engine::Transform& owner,
                                                           const FactionHireConfig& config, NpcFaction faction) {
    const NpcProfilePtr& profile = config.companionProfile;
    if (!profile || !profile->prefab) return nullptr;
    const engine::Vec3 origin = owner.Position();
    const float radius = config.SpawnRadius();
    const float sample = config.NavSampleRadius();

    // Near the player on the mesh: a few random points around him, then his own spot.
    engine::NavMeshHit hit;
    bool found = false;
    for (int i = 0; i < SpawnAttempts && !found; ++i) {
        const engine::Vec2 d = engine::Random::Global().InsideUnitCircle();
        // The unit-circle point becomes an offset on the ground plane: with radius 4, (0.5, -0.25)
        // moves the spot by 2 along x and -1 along z. The loop ends at the first point the mesh
        // accepts.
        found = engine::NavMesh::SamplePosition(origin + radius * engine::Vec3(d.x, 0.0f, d.y), hit, sample,
                                                engine::NavMesh::AllAreas);
    }
    if (!found && !engine::NavMesh::SamplePosition(origin, hit, sample, engine::NavMesh::AllAreas)) return nullptr;

    engine::Vec3 forward = engine::Horizontal(owner.Forward());
    // Looking straight up or down leaves almost no horizontal direction, and normalizing a zero
    // vector would give NaN, so world +Z is used instead.
    if (glm::length(forward) < 0.01f) forward = engine::Vec3(0.0f, 0.0f, 1.0f);
    const engine::Quat rotation = engine::LookRotation(glm::normalize(forward), engine::Vec3(0.0f, 1.0f, 0.0f));

    INpcBrain* brain = nullptr;
    // With a pool present, a failed Get ends in null; Instantiate is not tried as a second way. In
    // this step only an instantiated NPC is initialized and started here.
    if (PedestrianPool* pool = PedestrianPool::Instance()) {
        brain = pool->Get(profile, hit.position, rotation);
    } else if (engine::Object* o = engine::Instantiate(*profile->prefab, hit.position, rotation)) {
        for (size_t i = 0; i < o->ComponentCount() && !brain; ++i) brain = dynamic_cast<INpcBrain*>(o->ComponentAt(i));
        if (!brain) {
            engine::Destroy(o);
            return nullptr;
        }
        brain->Initialize(profile, profile->behaviorProfile);
        brain->OnSpawned();
    }
    if (!brain) return nullptr;
    if (auto* resident = dynamic_cast<INpcZoneResident*>(brain)) resident->SetOwnerZone(nullptr);

    // The brain found first may be unable to serve as a companion while another on the same object
    // can. That one is then set up with the same profile, and the loadout below goes to the brain
    // finally chosen.
    if (!dynamic_cast<IPlayerCompanionBrain*>(brain)) {
        if (engine::Component* c = AsComponent(brain)) {
            if (INpcBrain* capable = CompanionCapableBrain(c->GetObject(), faction); capable && capable != brain) {
                brain = capable;
                brain->Initialize(profile, profile->behaviorProfile);
                brain->OnSpawned();
            }
        }
    }
    if (config.companionLoadoutOverride) {
        if (auto* armed = dynamic_cast<NpcCombatControllerBase*>(brain)) armed->SetLoadoutOverride(config.companionLoadoutOverride);
    }
    return brain;
}

void FactionCompanionRuntime::ReturnToPool(INpcBrain& brain) {
    engine::Component* c = AsComponent(&brain);
    if (!c) return;
    // The order matters: an NPC with health goes through RemoveBody, one without is released if
    // the pool has it on lease, and only the rest are destroyed.
    if (NpcHealth* health = c->GetObject().GetComponent<NpcHealth>()) {
        health->RemoveBody();
        return;
    }
    if (PedestrianPool* pool = PedestrianPool::Instance(); pool && pool->LeaseOf(&brain) != 0) {
        pool->Release(&brain);
        return;
    }
    engine::Destroy(&c->GetObject());
}

bool FactionCompanionRuntime::TryHire(PlayerState& owner, const FactionHireConfigPtr& config, NpcFaction faction,
                                      bool* spawned) {
    if (spawned) *spawned = false;
    if (!config) return false;
    INpcBrain* brain = TrySpawnCompanionBrain(owner.GetTransform(), *config, faction);
    if (!brain) return false;
    // Set before the companion check, so a false result with spawned true tells the caller that an
    // NPC appeared but was not taken on.
    if (spawned) *spawned = true;
    auto* companion = dynamic_cast<IPlayerCompanionBrain*>(brain);
    if (!companion || !companion->TryBecomeCompanion(owner, config)) {
        ReturnToPool(*brain);
        return false;
    }
    For(owner.GetScene()).Track(*brain, owner, faction);
    return true;
}

FactionCompanionRuntime& FactionCompanionRuntime::For(engine::Scene& scene) {
    if (FactionCompanionRuntime* r = scene.FindObjectOfType<FactionCompanionRuntime>(true)) return *r;
    return *scene.CreateObject("FactionCompanions")->AddComponent<FactionCompanionRuntime>();
}

void FactionCompanionRuntime::Track(INpcBrain& brain, PlayerState& owner, NpcFaction faction) {
    Tracked t;
    t.brain = engine::Ref<INpcBrain>(&brain, AsComponent(&brain)->LifeToken());
    PedestrianPool* pool = PedestrianPool::Instance();
    // The lease number identifies this use of the brain: CheckNow compares it to notice when the
    // pool has handed the same object out again. 0 means there is no lease to compare.
    t.lease = pool ? pool->LeaseOf(&brain) : 0;
    t.faction = faction;
    t.owner = &owner;
    t.lastSeenTime = engine::Time::GameTime();
    tracked_.push_back(std::move(t));
}

bool FactionCompanionRuntime::ShouldRetire(Tracked& t, float now) const {
    INpcBrain* brain = t.brain.Get();
    auto* companion = dynamic_cast<IPlayerCompanionBrain*>(brain);
    const PlayerState* owner = t.owner.Get();
    if (!brain || !companion || !owner) return false;
    const engine::Vec3 at = AsComponent(brain)->GetTransform().Position();
    const engine::Vec3 player = owner->GetTransform().Position();
    // Distance is tested first and applies to loyal and betrayed companions alike.
    if (glm::length(at - player) > RetireDistance) return true;
    if (companion->IsPlayerCompanion()) {
        // Refreshing this while the companion is loyal makes the unseen delay run from the last
        // check before it turned, not from the hire.
        t.lastSeenTime = now;
        return false;
    }
    // Turned on the player: it goes once he has not seen it for a while.
    if (SpawnVisibilityUtility::IsVisibleToPlayer(at, &owner->GetTransform(), RetireDistance, SightAngle)) {
        t.lastSeenTime = now;
        return false;
    }
    return now - t.lastSeenTime >= BetrayedUnseenRetireDelay;
}

void FactionCompanionRuntime::CheckNow() {
    const float now = engine::Time::GameTime();
    PedestrianPool* pool = PedestrianPool::Instance();
    // Work on a copy: returning an NPC to its pool may run code that hires or tracks.
    std::vector<INpcBrain*> retire;
    // Leaving the list and being given back are separate: gone, reused or dead NPCs are just
    // dropped, and only those ShouldRetire picks are returned and counted in retired_.
    std::erase_if(tracked_, [&](Tracked& t) {
        INpcBrain* brain = t.brain.Get();
        if (!brain || !t.owner) return true;
        if (pool && t.lease != 0 && pool->LeaseOf(brain) != t.lease) return true;  // reused since
        auto* armed = dynamic_cast<NpcCombatControllerBase*>(brain);
        if (armed && armed->IsDead()) return true;  // the death chain removes the body
        if (!ShouldRetire(t, now)) return false;
        retire.push_back(brain);
        return true;
    });
    for (INpcBrain* brain : retire) {
        ReturnToPool(*brain);
        ++retired_;
    }
}

void FactionCompanionRuntime::Update() {
    const float now = engine::Time::GameTime();
    if (now < nextCheckTime_) return;
    // Scheduled from now, not from the previous due time, so a long pause leads to one check and
    // not a burst.
    nextCheckTime_ = now + CheckInterval;
    CheckNow();
}

}  // namespace game
