/*
 * Keeps officers on foot after the wanted player and calls in officers already in the scene.
 * Update first spawns: it picks a navmesh point behind the player, gets an officer from the pool
 * or a template, and StartPursuit records him in pursuitCops_. It then walks that list to note
 * sightings, advance timers, send search orders and despawn. Pooled officers can be reused, so
 * LiveHandleCop decides whether a handle still stands for the same one. Radio dispatch runs apart
 * from this, on the CrimeApplied event, and adds no handles.
 */
#include "game/Systems/Pursuit/WantedPursuit.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Core/Time.h"
#include "engine/Core/Transform.h"
#include "engine/Navigation/NavMesh.h"
#include "game/NPC/Cops/CopController.h"
#include "game/NPC/Pedestrians/PedestrianPool.h"
#include "game/NPC/Pedestrians/SpawnVisibilityUtility.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/Systems/PopulationScale.h"

namespace game {

namespace {

constexpr float SearchOrderInterval = 1.0f;  // at most one search order per officer per second
// Lower bound in metres for the navmesh search around an escape position, so a tiny or zero sample
// radius in the settings still finds ground nearby.
constexpr float EscapeSampleRadiusMin = 0.5f;

float Now() {
    return static_cast<float>(engine::Time::GameTime());
}

// A tier override applies when it is a finite value of 0 or more.
float TierCooldownOr(const EliminateTierSettings* tier, float fallback) {
    // 0 is a real override and means no wait, while a negative or non-finite value falls through
    // to the general cooldown.
    if (tier && std::isfinite(tier->spawnCooldown) && tier->spawnCooldown >= 0) return tier->spawnCooldown;
    return fallback;
}

// The officer behind a brain: the brain itself, else the officer on the brain's object.
CopController* OfficerOf(INpcBrain* brain) {
    if (!brain) return nullptr;
    if (auto* cop = dynamic_cast<CopController*>(brain)) return cop;
    // The brain may be a different component from the officer, so its object is asked for one.
    if (engine::Component* c = BrainComponent(brain)) return c->GetObject().GetComponent<CopController>();
    return nullptr;
}

}  // namespace

// ---- lifecycle ----

void WantedPursuit::Awake() {
    wanted_ = GetComponent<WantedSystem>();
    if (!wanted_) wanted_ = WantedSystem::Instance();
}

void WantedPursuit::OnEnable() {
    // Tries once more, since the wanted system may not have existed yet when Awake ran. Without
    // one, nothing is registered or subscribed.
    if (!wanted_) wanted_ = WantedSystem::Instance();
    WantedSystem* w = wanted_.Get();
    if (!w) return;
    w->SetPursuitDirector(this);
    crimeAppliedHandle_ = w->CrimeApplied.Subscribe(
        [this](const CrimeEvent& crime, WantedLevel level) { TryDispatchRadio(crime, level); });
}

void WantedPursuit::OnDisable() {
    WantedSystem* w = wanted_.Get();
    if (w && crimeAppliedHandle_) w->CrimeApplied.Unsubscribe(crimeAppliedHandle_);
    crimeAppliedHandle_ = 0;
    if (w) w->SetPursuitDirector(nullptr, this);
}

void WantedPursuit::Update() {
    float step = static_cast<float>(engine::Time::DeltaTime());
    // A NaN step would stick in the distance timers, since NaN plus anything stays NaN, and a
    // negative one would run them backwards.
    if (!std::isfinite(step) || step < 0) step = 0;
    UpdatePursuitSpawning();
    UpdatePursuitCops(step);
}

// Null when there is no wanted system or it has no profile. Methods that got a profile from here
// use wanted_ without another check, so the order of those tests matters.
const WantedProfile* WantedPursuit::Profile() const {
    const WantedSystem* w = wanted_.Get();
    return w ? w->profile.get() : nullptr;
}

engine::Object* WantedPursuit::Player() const {
    WantedSystem* w = wanted_.Get();
    return w ? w->Player() : nullptr;
}

// ---- handles ----

CopController* WantedPursuit::LiveHandleCop(const PursuitCopHandle& handle) const {
    CopController* cop = handle.cop.Get();
    if (!cop || cop->GetObject().IsDestroyRequested()) return nullptr;
    if (handle.lease != 0) {
        // Released to the pool (and perhaps handed out again) by someone else: no longer ours.
        PedestrianPool* pool = PedestrianPool::Instance();
        if (pool && pool->LeaseOf(cop) != handle.lease) return nullptr;
    }
    return cop;
}

// Forgets handles without touching the officers, who are gone or belong to someone else by now.
void WantedPursuit::PrunePursuitCops() {
    std::erase_if(pursuitCops_, [this](const PursuitCopHandle& h) { return LiveHandleCop(h) == nullptr; });
}

// Counts without pruning, so it stays const and can be lower than the size of the list.
int WantedPursuit::LivePursuitCopCount() const {
    int n = 0;
    for (const PursuitCopHandle& h : pursuitCops_) n += LiveHandleCop(h) ? 1 : 0;
    return n;
}

// ---- spawning ----

bool WantedPursuit::TryFindPursuitSpawnPoint(engine::Object* player, const PursuitSpawnSettings& settings,
                                            engine::Vec3& point) {
    if (!player) return false;
    const engine::Transform& pt = player->GetTransform();
    const engine::Vec3 origin = pt.Position();
    // A non-finite origin would spoil every candidate, so no attempts are spent on it.
    if (!engine::IsFinite(origin)) return false;
    engine::Vec3 forward = pt.Forward();
    forward.y = 0.0f;
    // Looking straight up or down leaves no horizontal facing: use the world's.
    if (!engine::IsFinite(forward) || glm::dot(forward, forward) < 0.001f) forward = engine::Vec3(0, 0, 1);
    const engine::Vec3 behind = -glm::normalize(forward);

    // The setting is the full width of the sector: 120 degrees would give angles from -60 to 60
    // around straight behind.
    const float halfAngle = settings.BehindAngle() * 0.5f;
    const float distance = settings.SpawnDistance();
    const float scatter = settings.SpawnRadius();
    const float sampleRadius = settings.SampleRadius();
    const float minVisible = settings.MinVisibleSpawnDistance();
    const float visibleAngle = settings.VisibleAngle();
    const int attempts = settings.SpawnAttempts();
    for (int i = 0; i < attempts; ++i) {
        const float angle = pursuitRandom_.Range(-halfAngle, halfAngle);
        const engine::Vec3 dir = engine::AngleAxis(angle, engine::Vec3(0, 1, 0)) * behind;
        const engine::Vec3 jitter = pursuitRandom_.InsideUnitSphere();
        // The vertical part of the jitter is dropped, so candidates stay at the player's height.
        // With a distance of 30 and a scatter of 5 they would lie 25 to 35 m away before snapping
        // to the navmesh.
        const engine::Vec3 candidate =
            origin + dir * distance + engine::Vec3(jitter.x, 0.0f, jitter.z) * scatter;
        engine::NavMeshHit hit;
        if (!engine::NavMesh::SamplePosition(candidate, hit, sampleRadius, engine::NavMesh::AllAreas))
            continue;
        // Tests the snapped position and not the candidate, because snapping can move the point
        // into view.
        if (settings.avoidVisibleSpawn &&
            SpawnVisibilityUtility::IsVisibleToPlayer(hit.position, &pt, minVisible, visibleAngle))
            continue;
        // Written only on success; after false the caller's point is unchanged.
        point = hit.position;
        return true;
    }
    return false;
}

// Warns once per template: insert reports whether the pointer is new, so repeated spawn attempts
// do not flood the log.
void WantedPursuit::WarnNoOfficerBrain(const engine::Template* tmpl) {
    if (!warnedBrainlessTemplates_.insert(tmpl).second) return;
    engine::Log::Warning("WantedSystem",
                         engine::Str("Pursuit template '{}' carries no officer brain; no officer spawned.",
                                     tmpl ? tmpl->Name() : std::string("?")));
}

// Gets an officer from the pool if there is one, otherwise builds him from the template. Returns
// null on bad input or when the object has no officer, and then hands back or destroys what was
// made. It does not start the chase; callers follow up with StartPursuit.
CopController* WantedPursuit::SpawnPursuitCop(const std::shared_ptr<const CopProfile>& copProfile,
                                             const engine::Vec3& position) {
    if (!copProfile || !copProfile->prefab || !engine::IsFinite(position)) return nullptr;
    const engine::Template* tmpl = copProfile->prefab;
    if (PedestrianPool* pool = PedestrianPool::Instance()) {
        INpcBrain* brain = pool->Get(copProfile, position, engine::QuatIdentity());
        CopController* cop = OfficerOf(brain);
        if (!cop) {
            // The pool destroys an object without any brain itself; another kind of brain goes
            // back to it, so nothing is left standing in the world.
            if (brain) pool->Release(brain);
            WarnNoOfficerBrain(tmpl);
        }
        return cop;
    }
    engine::Object* o = engine::Instantiate(*tmpl, position, engine::QuatIdentity());
    if (!o) return nullptr;
    INpcBrain* brain = PedestrianPool::FindBrain(*o);
    CopController* cop = OfficerOf(brain);
    if (!cop) {
        engine::Destroy(o);
        WarnNoOfficerBrain(tmpl);
        return nullptr;
    }
    // The brain cannot be null here, since OfficerOf finds no officer for a null brain. These two
    // calls set up an officer made without the pool; on the pool path this method leaves them out.
    brain->Initialize(copProfile, copProfile->behaviorProfile);
    brain->OnSpawned();
    return cop;
}

// Both ways of spawning end here, so each new officer gets his gear, his target and a handle in
// the same manner. Appending can move the list in memory, so references to other handles do not
// survive this call.
void WantedPursuit::StartPursuit(CopController& cop, WantedLevel level, engine::Object& player) {
    const WantedProfile* profile = Profile();
    // A pooled officer keeps the loadout and accuracy of its previous life: always set both.
    const EliminateTierSettings* tier = profile ? profile->GetTier(level) : nullptr;
    cop.SetLoadoutOverride(tier ? tier->loadoutOverride : nullptr);
    cop.SetAccuracyMultiplier(tier ? tier->AccuracyMultiplier() : 1.0f);
    cop.EnableWantedPursuit(&player.GetTransform());

    const float now = Now();
    PursuitCopHandle h;
    h.cop = &cop;
    // The lease is read now, while the officer is certainly ours; LiveHandleCop compares against
    // it later.
    if (PedestrianPool* pool = PedestrianPool::Instance()) h.lease = pool->LeaseOf(&cop);
    h.spawnTime = now;
    // Counting from the spawn gives an officer who has not seen the player yet the full lost-sight
    // time, instead of looking overdue from the start.
    h.lastSeenTime = now;
    pursuitCops_.push_back(h);
    // Escape officers set this too, so one of them also delays the next regular spawn.
    lastPursuitSpawnTime_ = now;
}

// Runs every frame and spawns at most one officer per call. The cheap tests come first; the random
// search for a place is reached only when level, limit and cooldown allow a spawn.
void WantedPursuit::UpdatePursuitSpawning() {
    const WantedProfile* profile = Profile();
    if (!profile) return;
    const PursuitSpawnSettings& ps = profile->pursuitSpawn;
    if (!ps.enabled || !ps.copProfile || !ps.copProfile->prefab) return;
    engine::Object* player = Player();
    if (!player) return;
    const WantedLevel level = wanted_->GetWantedLevelFor(player);
    // Never while the player is not wanted, whatever the content sets as the lowest level.
    if (level == WantedLevel::None || level < ps.minWantedLevel) return;
    // At Arrest with decay running no new officers join; those already out get search orders from
    // UpdatePursuitCops instead.
    if (level == WantedLevel::Arrest && wanted_->IsDecayActive(player)) return;

    const EliminateTierSettings* tier = profile->GetTier(level);
    // The limit below compares the raw list size, which is right only after dead handles are gone.
    PrunePursuitCops();
    // 0 is no limit; a set limit follows the population scale (down to none at all).
    const int limit = tier && tier->maxActive >= 0 ? tier->maxActive : ps.defaultMaxActive;
    if (limit > 0 && static_cast<int>(pursuitCops_.size()) >= PopulationScale::Scaled(limit)) return;
    const float now = Now();
    if (now - lastPursuitSpawnTime_ < TierCooldownOr(tier, ps.SpawnCooldown())) return;

    engine::Vec3 point;
    if (!TryFindPursuitSpawnPoint(player, ps, point)) return;  // next frame tries again
    CopController* cop = SpawnPursuitCop(ps.copProfile, point);
    if (!cop) {
        // A template without an officer brain would fail the same way every frame.
        lastPursuitSpawnTime_ = now;
        return;
    }
    StartPursuit(*cop, level, *player);
}

// Places an officer near a given position, not behind the player. It skips the lowest-level
// setting, the active limit, the cooldown and the visibility test, but the officer joins the same
// list and so counts towards the limit afterwards. The output is null whenever the result is
// false.
bool WantedPursuit::TrySpawnVehicleEscapeCop(const engine::Vec3& preferredPosition, CopController*& cop) {
    const WantedProfile* profile = Profile();
    cop = nullptr;
    if (!profile || !engine::IsFinite(preferredPosition)) return false;
    const PursuitSpawnSettings& ps = profile->pursuitSpawn;
    if (!ps.enabled || !ps.copProfile || !ps.copProfile->prefab) return false;
    engine::Object* player = Player();
    if (!player) return false;
    const WantedLevel level = wanted_->GetWantedLevelFor(player);
    // None and Arrest are both refused; an officer is placed only at a level above Arrest.
    if (level <= WantedLevel::Arrest) return false;
    engine::NavMeshHit hit;
    const float radius = std::max(ps.SampleRadius(), EscapeSampleRadiusMin);
    if (!engine::NavMesh::SamplePosition(preferredPosition, hit, radius, engine::NavMesh::AllAreas))
        return false;
    CopController* spawned = SpawnPursuitCop(ps.copProfile, hit.position);
    if (!spawned) return false;
    StartPursuit(*spawned, level, *player);
    cop = spawned;
    return true;
}

// ---- tracking ----

bool WantedPursuit::ShouldDespawnPursuit(const PursuitCopHandle& handle,
                                        const WantedPursuitDespawnCriteria* criteria, WantedLevel level,
                                        float distance, engine::Object* player) const {
    // Without criteria no pursuit officer is despawned by these rules.
    if (!criteria) return false;
    const float now = Now();
    // Once the level is cleared and this rule is on, it alone decides; the time and distance rules
    // below are not consulted.
    if (level == WantedLevel::None && criteria->despawnWhenWantedCleared) {
        const float delay = criteria->DespawnAfterWantedClearedDelay();
        if (delay <= 0 || !player) return true;
        std::optional<float> cleared = wanted_ ? wanted_->GetWantedClearedTime(player) : std::nullopt;
        // With a delay of 10 s and a level cleared at 100 s, the officer stays at 107 s and goes
        // at 110 s. If no clearing time is recorded he goes at once.
        return !cleared || now - *cleared >= delay;
    }
    const float maxPursuit = criteria->MaxPursuitTime();
    // Here and in the rules below, a limit of 0 or less switches the rule off.
    if (maxPursuit > 0 && now - handle.spawnTime >= maxPursuit) return true;
    const float farDuration = criteria->MaxDistanceDuration();
    if (farDuration > 0 && handle.maxDistanceTimer >= farDuration) return true;
    const float lostSight = criteria->LostSightDuration();
    const float lostDistance = criteria->LostSightDistance();
    // Time and distance must both be exceeded: an officer near the player stays however long ago
    // he last saw him.
    if (lostSight > 0 && now - handle.lastSeenTime >= lostSight && lostDistance > 0 &&
        distance >= lostDistance)
        return true;
    const float escapeDuration = criteria->VehicleEscapeDuration();
    if (escapeDuration > 0 && handle.vehicleDistanceTimer >= escapeDuration) return true;
    return false;
}

void WantedPursuit::DespawnPursuitCop(CopController* cop) {
    if (!cop) return;
    if (PedestrianPool* pool = PedestrianPool::Instance()) {
        pool->Release(cop);
    } else {
        engine::Destroy(&cop->GetObject());
    }
}

// Does the per-officer work in a fixed order: drop the dead, wait out the minimum alive time, note
// sightings, advance timers, send search orders, then decide on despawning. That last step uses
// the timers and the sighting time just updated.
void WantedPursuit::UpdatePursuitCops(float step) {
    const WantedProfile* profile = Profile();
    if (!profile || !profile->pursuitSpawn.enabled || pursuitCops_.empty()) return;
    engine::Object* player = Player();
    if (!player) return;
    const PursuitSpawnSettings& ps = profile->pursuitSpawn;
    // Null criteria switch off timers and despawning, but search orders are still sent.
    const WantedPursuitDespawnCriteria* criteria = ps.despawnCriteria ? &*ps.despawnCriteria : nullptr;
    const float now = Now();
    const PlayerState* state = player->GetComponent<PlayerState>();
    const bool driving = state && state->Mode() == PlayerMode::Driving;
    const WantedLevel level = wanted_->GetWantedLevelFor(player);
    const engine::Vec3 playerPos = player->GetTransform().Position();

    // While the player hides at Arrest the officers search where he was last seen.
    const bool searched = level == WantedLevel::Arrest && wanted_->IsDecayActive(player);
    engine::Vec3 fallbackSearch = playerPos;
    // Falls back to the player's present position when no last sighting is recorded.
    if (const std::optional<engine::Vec3> seen = wanted_->LastSeenPosition(player)) fallbackSearch = *seen;

    const float maxDistance = criteria ? criteria->MaxDistance() : 0.0f;
    const float escapeDistance = criteria ? criteria->VehicleEscapeDistance() : 0.0f;
    const float searchDuration = criteria ? criteria->LostSightDuration() : 0.0f;

    // From the end, so removals leave the part still to walk untouched.
    for (size_t i = pursuitCops_.size(); i-- > 0;) {
        // A search order in an earlier pass may have shortened the list by more than one, which
        // would leave i past its end.
        if (i >= pursuitCops_.size()) continue;
        PursuitCopHandle& h = pursuitCops_[i];
        CopController* cop = LiveHandleCop(h);
        // A dead officer is only forgotten here, neither released nor destroyed by this method.
        if (!cop || !cop->IsAlive()) {
            pursuitCops_.erase(pursuitCops_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Skips everything below for a fresh officer, so his distance timers do not start and he
        // gets no search order until the minimum time is over.
        if (criteria && now - h.spawnTime < criteria->MinAliveTime()) continue;

        if (cop->DebugCanSee()) {
            h.lastSeenTime = now;
            h.lastSeenPosition = playerPos;
            h.hasLastSeenPosition = true;
        } else if (!h.hasLastSeenPosition) {
            h.lastSeenPosition = fallbackSearch;
            h.hasLastSeenPosition = true;
        }

        const float distance = glm::length(cop->GetTransform().Position() - playerPos);
        // Counts unbroken time beyond the limit. With a limit of 60 m, 4 s at 70 m followed by one
        // frame at 59 m starts again from zero.
        if (maxDistance > 0) h.maxDistanceTimer = distance > maxDistance ? h.maxDistanceTimer + step : 0.0f;
        // This timer runs only while the player drives, so getting out of the car resets it.
        if (escapeDistance > 0)
            h.vehicleDistanceTimer =
                driving && distance > escapeDistance ? h.vehicleDistanceTimer + step : 0.0f;

        if (searched && now - h.lastDispatchTime >= SearchOrderInterval) {
            // Stamped before the order goes out, because h may no longer be valid once that call
            // returns.
            h.lastDispatchTime = now;
            // A copy, because a reference into the list could dangle if the order changes the
            // list.
            const engine::Vec3 searchPoint = h.lastSeenPosition;
            cop->ReceiveRadioDispatch(searchPoint, searchDuration);
        }

        // The order above may have run other code: look the handle up again by index.
        if (i >= pursuitCops_.size() || pursuitCops_[i].cop.Get() != cop) continue;
        if (ShouldDespawnPursuit(pursuitCops_[i], criteria, level, distance, player)) {
            // The handle goes first, so whatever the release sets off finds a list that no longer
            // holds this officer.
            pursuitCops_.erase(pursuitCops_.begin() + static_cast<std::ptrdiff_t>(i));
            DespawnPursuitCop(cop);
        }
    }
}

// ---- orders to officers already in the scene ----

void WantedPursuit::TryDispatchRadio(const CrimeEvent& crime, WantedLevel level) {
    const WantedProfile* profile = Profile();
    if (!profile || !IsEliminateLevel(level)) return;
    const RadioDispatchSettings& rd = profile->radioDispatch;
    if (!rd.enabled || rd.copsToDispatch <= 0) return;
    const float radius = rd.DispatchRadius();
    // Written as a negation so that NaN is turned away along with zero and negative values.
    if (!(radius > 0)) return;
    if (!WantedSystem::IsPlayer(crime.offender.Get()) || !engine::IsFinite(crime.position)) return;
    const float now = Now();
    if (now - lastRadioDispatchTime_ < rd.DispatchCooldown()) return;
    const auto* obs = wanted_->Observers();
    if (!obs) return;

    dispatchCandidates_.clear();
    for (IWantedObserver* o : *obs) {
        auto* cop = dynamic_cast<CopController*>(o);
        // Observers that are not officers, dead officers and those already chasing the player are
        // passed over, so an order does not pull anyone off a chase.
        if (!cop || !cop->IsAlive() || cop->IsChasingPlayer()) continue;
        const engine::Vec3 d = cop->GetTransform().Position() - crime.position;
        // Squared distance is enough for sorting and saves a square root per officer; the radius
        // is squared to match. At a radius of 50 the bound is 2500, so an officer 60 m away, at
        // 3600, is out.
        dispatchCandidates_.emplace_back(glm::dot(d, d), cop);
    }
    if (dispatchCandidates_.empty()) return;
    // Officers at equal distance keep their order in the observer list, so the choice between them
    // is repeatable.
    std::stable_sort(dispatchCandidates_.begin(), dispatchCandidates_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Officers are destroyed only at the end of the frame, so the pointers hold for this call.
    const float radiusSqr = radius * radius;
    const float duration = rd.DispatchDuration();
    int sent = 0;
    for (const auto& [distSqr, cop] : dispatchCandidates_) {
        if (sent >= rd.copsToDispatch || distSqr > radiusSqr) break;  // sorted: the rest are farther
        cop->ReceiveRadioDispatch(crime.position, duration);
        ++sent;
    }
    dispatchCandidates_.clear();
    // The cooldown starts only when someone was sent; a crime with nobody in reach leaves the next
    // one free to call for help at once.
    if (sent > 0) lastRadioDispatchTime_ = now;
}

}  // namespace game
