/*
 * Turns crimes into a wanted level per offender and lets that level fade while no officer can see
 * him. A crime raised on the event channel is resolved to a player, driver or NPC, filtered by
 * type and witness, turned into a level from faction, crime rules and cop-kill heat, and stored in
 * an entry keyed by object id. Each Update decays arrest progress first, then levels and heat;
 * full arrests wait for LateUpdate. Changes go out through WantedLevelChanged and the player's
 * status event, whose listeners may call back in, so loops look entries up again and state is
 * written before it is announced.
 */
#include "game/Systems/Wanted/WantedSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"
#include "engine/Core/Transform.h"
#include "engine/Physics/Physics.h"
#include "game/NPC/INpcBrain.h"
#include "game/Player/PlayerState.h"
#include "game/Core/WantedStatus.h"
#include "game/Systems/Wanted/WantedConsole.h"
#include "game/Core/IPlayerVehicle.h"

namespace game {

namespace {

// The system that the static calls answer from. Awake and Start set it, and only its own OnDestroy
// clears it, so it can belong to an older scene while a new one is being built.
WantedSystem* g_instance = nullptr;

float Now() { return static_cast<float>(engine::Time::GameTime()); }

// Walks up from t, so t being the root itself counts as inside, and a null t gives false.
bool IsInHierarchyOf(const engine::Transform* t, const engine::Transform& root) {
    for (; t; t = t->Parent()) {
        if (t == &root) return true;
    }
    return false;
}

}  // namespace

WantedSystem* WantedSystem::Instance() { return g_instance; }

// Goes straight to HandleCrime without ResolveOffender, so the offender must already be the object
// the state is kept under. A child part passed here would get an entry of its own.
void WantedSystem::ReportCrime(const CrimeEvent& crime) {
    WantedSystem* w = g_instance;
    if (!w) w = engine::SceneManager::Active().FindObjectOfType<WantedSystem>();
    if (w) w->HandleCrime(crime);
}

// The player test comes first, so a player parented under his car resolves to himself before the
// car is asked. A driver found through the car goes through the same steps again.
engine::Object* WantedSystem::ResolveOffender(engine::Object* source) {
    if (!source) return nullptr;
    if (PlayerState* p = source->GetComponentInParent<PlayerState>(true)) return &p->GetObject();
    // What a driven car does, its driver did.
    if (IPlayerVehicle* car = source->GetComponentInParent<IPlayerVehicle>(true)) {
        if (engine::Object* driver = car->Driver()) return ResolveOffender(driver);
    }
    // The nearest ancestor with a brain wins, so a limb or a held item leads to the NPC it hangs
    // on.
    for (engine::Transform* t = &source->GetTransform(); t; t = t->Parent()) {
        if (t->GetObject().GetComponent<INpcBrain>()) return &t->GetObject();
    }
    // With neither player nor brain above the source, the root is returned; IsValidOffender turns
    // it down, so HandleCrime drops the crime.
    return &source->GetTransform().Root()->GetObject();
}

bool WantedSystem::IsPlayer(engine::Object* object) {
    return object && object->GetComponentInParent<PlayerState>(true) != nullptr;
}

bool WantedSystem::IsValidOffender(engine::Object* object) {
    if (!object) return false;
    return IsPlayer(object) || object->GetComponentInParent<INpcBrain>(true) != nullptr;
}

// Whatever has no player, brain or profile counts as Civilian, null included. A kill without a
// victim is therefore never a police kill, but it does count as a civilian's for a player in the
// police.
NpcFaction WantedSystem::ResolveFaction(engine::Object* object) {
    if (!object) return NpcFaction::Civilian;
    if (PlayerState* p = object->GetComponentInParent<PlayerState>(true)) return p->Faction();
    if (INpcBrain* b = object->GetComponentInParent<INpcBrain>(true)) {
        if (const NpcProfile* prof = b->Profile()) return prof->faction;
    }
    return NpcFaction::Civilian;
}

// ---- lifecycle ----

void WantedSystem::Awake() {
    // The lambda asks for the instance at each call, so the source follows a change of scene
    // without being set again.
    IWantedLevels::SetCurrentSource([]() -> IWantedLevels* { return Instance(); });
    if (g_instance && g_instance != this && &g_instance->GetScene() == &GetScene()) {
        // Marks this object so that its OnEnable, Start and update callbacks return early; the
        // scene's first system keeps all the state.
        duplicate_ = true;
        engine::Log::Warning("WantedSystem", "A second wanted system was destroyed.");
        engine::Destroy(&GetObject());
        return;
    }
    // A scene being loaded is built while the previous one still runs: the old scene's system
    // stays the instance until it goes, and this one takes over when its scene starts.
    if (!g_instance) g_instance = this;
    // The mission services take this scene's reward and progression tuning (none: they are off).
    MissionProfileHandOff handOff;
    if (profile) {
        handOff.combatRewardProfile = profile->combatRewardProfile;
        handOff.gangsterSpawnProgressionProfile = profile->gangsterSpawnProgressionProfile;
    }
    events::MissionProfiles().Raise(handOff);
    if (!playerArrestPoint) playerArrestPoint = FindArrestPoint(GetScene());
    Player();
    if (!GetComponent<WantedConsole>()) GetObject().AddComponent<WantedConsole>();
}

void WantedSystem::Start() {
    if (duplicate_) return;
    // Takes over from a system of another scene or fills an empty slot, but never displaces one
    // from the same scene.
    if (g_instance != this && (!g_instance || &g_instance->GetScene() != &GetScene())) g_instance = this;
    PublishPlayerStatus();
}

void WantedSystem::OnEnable() {
    if (duplicate_) return;
    crimeHandle_ = events::Crimes().Subscribe([this](const CrimeEvent& c) { OnCrimeCommitted(c); });
    crimeSubscribed_ = true;
    // An object that is used again would still match its old entry in Find, so the entry is
    // dropped here, or the next NPC would inherit its level and heat.
    recycledHandle_ = events::NpcRecycled().Subscribe([this](engine::Object& npc) { ForgetOffender(&npc); });

}

// Both guards make this harmless when nothing was subscribed, as on a duplicate, and when it runs
// twice.
void WantedSystem::OnDisable() {
    if (crimeSubscribed_) events::Crimes().Unsubscribe(crimeHandle_);
    crimeSubscribed_ = false;
    if (recycledHandle_) events::NpcRecycled().Unsubscribe(recycledHandle_);
    recycledHandle_ = 0;
}

void WantedSystem::OnDestroy() {
    if (g_instance == this) g_instance = nullptr;
}

void WantedSystem::Update() {
    if (duplicate_) return;
    float step = static_cast<float>(engine::Time::DeltaTime());
    // A bad step counts as no time passed; otherwise one NaN would stay in the decay timers and
    // heat for good.
    if (!std::isfinite(step) || step < 0) step = 0;
    UpdateArrestDecay(step);
    UpdateWantedDecay(step);
}

void WantedSystem::LateUpdate() {
    if (duplicate_) return;
    CompletePendingArrests();
}

// The one place a raised crime's offender is resolved: sources name whatever did it.
void WantedSystem::OnCrimeCommitted(const CrimeEvent& crime) {
    // Resolved on a copy, because the event is const and other subscribers receive the same one.
    CrimeEvent resolved = crime;
    resolved.offender = ResolveOffender(crime.offender.Get());
    HandleCrime(resolved);
}

// Searches the scene, inactive objects included, only while the cached reference is empty, so a
// replaced player is found at the next call. The result may be null.
engine::Object* WantedSystem::Player() {
    if (engine::Object* p = cachedPlayer_.Get()) return p;
    if (PlayerState* ps = GetScene().FindObjectOfType<PlayerState>(true)) cachedPlayer_ = &ps->GetObject();
    return cachedPlayer_.Get();
}

// ---- state lookup ----

WantedSystem::OffenderState* WantedSystem::Find(engine::Object* offender) {
    if (!offender) return nullptr;
    auto it = offenders_.find(offender->Id());
    // The id alone is not enough: the entry must still refer to this very object, or it counts as
    // absent. The returned pointer leads into offenders_ and must not be kept across anything that
    // may erase entries, such as raising an event.
    if (it == offenders_.end() || it->second.object.Get() != offender) return nullptr;
    return &it->second;
}

const WantedSystem::OffenderState* WantedSystem::Find(engine::Object* offender) const {
    return const_cast<WantedSystem*>(this)->Find(offender);
}

// Finds or creates the entry, and wipes one left by another object under the same id. The offender
// must not be null. An entry made here has no level yet; it may exist just for heat or the witness
// cooldown.
WantedSystem::OffenderState& WantedSystem::Touch(engine::Object* offender) {
    OffenderState& s = offenders_[offender->Id()];
    if (s.object.Get() != offender) {
        s = OffenderState{};
        s.object = offender;
    }
    return s;
}

WantedLevel WantedSystem::GetWantedLevelFor(engine::Object* offender) const {
    const OffenderState* s = Find(offender);
    return s && s->hasLevel ? s->level : WantedLevel::None;
}

// Progress has a meaning only at the Arrest level, so leftovers at other levels read as 0.
float WantedSystem::GetArrestProgress(engine::Object* offender) const {
    const OffenderState* s = Find(offender);
    if (!s || !s->hasLevel || s->level != WantedLevel::Arrest || !s->arrestProgress) return 0.0f;
    return *s->arrestProgress;
}

float WantedSystem::GetEliminateHeat(engine::Object* offender) const {
    const OffenderState* s = Find(offender);
    return s ? s->heat : 0.0f;
}

// The time of the last clear. It stays set when a later crime raises the level again, so check the
// level as well.
std::optional<float> WantedSystem::GetWantedClearedTime(engine::Object* offender) const {
    const OffenderState* s = Find(offender);
    return s ? s->clearedTime : std::nullopt;
}

const std::vector<IWantedObserver*>* WantedSystem::Observers() const {
    WantedObserverRegistry* r = GetScene().GetSystem<WantedObserverRegistry>();
    return r ? &r->Observers() : nullptr;
}

size_t WantedSystem::ObserverCount() const {
    const auto* obs = Observers();
    return obs ? obs->size() : 0;
}

std::optional<engine::Vec3> WantedSystem::LastSeenPosition(engine::Object* offender) const {
    const OffenderState* s = Find(offender);
    if (!s || !s->lastSeenTime) return std::nullopt;
    return s->lastSeenPosition;
}

void WantedSystem::ResetCopsForPlayer() {
    const auto* obs = Observers();
    if (!obs) return;
    std::vector<IWantedObserver*> snapshot = *obs;  // a reset may leave the registry
    for (IWantedObserver* o : snapshot) {
        if (o->IsObserverAlive() && o->IsChasingPlayer()) o->ResetWantedState();
    }
}

// ---- the pursuit director ----

void WantedSystem::SetPursuitDirector(IPursuitDirector* director, IPursuitDirector* current) {
    // A null director with a given current one removes it only if it is still installed, so a
    // director that shuts down late cannot unseat its successor. Null for both removes whichever
    // is there. The director has to be a Component for the reference to hold it.
    if (director) {
        pursuit_ = engine::RefToInterface<IPursuitDirector>(dynamic_cast<engine::Component*>(director));
    } else if (!current || pursuit_.Get() == current) {
        pursuit_.Reset();
    }
}

bool WantedSystem::TrySpawnVehicleEscapeCop(const engine::Vec3& preferredPosition, CopController*& cop) {
    cop = nullptr;
    IPursuitDirector* director = pursuit_.Get();
    return director && director->TrySpawnVehicleEscapeCop(preferredPosition, cop);
}

// ---- levels ----

WantedLevel WantedSystem::ResolveEliminateLevelFromHeat(float heat) const {
    if (!profile) return WantedLevel::Eliminate;
    // With the header's defaults of 1 heat per kill and thresholds 3 and 6, the third cop kill
    // gives Eliminate2 and the sixth Eliminate3. The star limit caps this: at 2 stars, heat 6
    // still gives Eliminate2.
    int stars = profile->MaxStars();
    float t2 = static_cast<float>(profile->Star2Threshold());
    float t3 = static_cast<float>(profile->Star3Threshold());
    if (stars == 3 && heat >= t3) return WantedLevel::Eliminate3;
    if (stars >= 2 && heat >= t2) return WantedLevel::Eliminate2;
    return WantedLevel::Eliminate;
}

// Applies to eliminate levels only; Arrest passes through unchanged. When the crime itself added
// heat, the heat can only raise the request. Otherwise heat alone decides: a request for
// Eliminate3 at heat 0 comes out as Eliminate.
WantedLevel WantedSystem::AdjustLevel(WantedLevel requested, float heat, bool heatAdded) const {
    if (!profile || !profile->eliminateProgressionEnabled || !IsEliminateLevel(requested)) return requested;
    WantedLevel fromHeat = ResolveEliminateLevelFromHeat(heat);
    return heatAdded ? std::max(requested, fromHeat) : fromHeat;
}

void WantedSystem::RecordSighting(OffenderState& s, const engine::Vec3& position) {
    s.lastSeenTime = Now();
    s.lastSeenPosition = position;
    s.decayTimer = 0.0f;
    // The largest value marks the cached visibility as stale, so the next VisibleWithForgetRadius
    // call tests again instead of waiting for its slot.
    s.visibleFrame = ~std::uint64_t{0};
}

// Only ever raises a level. An equal or lower one still counts as a sighting, which restarts the
// hiding countdown, and still raises CrimeApplied.
void WantedSystem::ApplyLevel(const CrimeEvent& crime, WantedLevel level) {
    engine::Object* offender = crime.offender.Get();
    if (!offender) return;
    OffenderState& s = Touch(offender);
    RecordSighting(s, crime.position);
    WantedLevel current = s.hasLevel ? s.level : WantedLevel::None;
    if (level > current) {
        s.hasLevel = true;
        s.level = level;
        // Arrest progress belongs to the Arrest level, so it must not survive a jump to an
        // eliminate level.
        if (level != WantedLevel::Arrest) {
            s.arrestProgress.reset();
            s.arrestLastPressureTime.reset();
        }
        // The entry is complete before this, so listeners read the new level from the getters.
        // They may also change offenders_, which is why s is not used from here on.
        WantedLevelChanged.Raise(offender, level);
        PublishPlayerStatus();
        TryPlayWantedLevelUp(offender, current, level);
    }
    // Carries the level this crime asked for, which can be lower than the one the offender already
    // has.
    CrimeApplied.Raise(crime, level);
}

void WantedSystem::HandleCrime(const CrimeEvent& crime) {
    engine::Object* offender = crime.offender.Get();
    if (!offender || !profile || !IsValidOffender(offender)) return;
    if (!engine::IsFinite(crime.position)) return;
    // Crimes of this kind need a witness. A successful check also starts the offender's cooldown,
    // so the test must run once per crime.
    if (IsCopVisibleCrime(crime.type) && !IsCrimeVisibleToAnyCop(offender, crime.position)) return;

    bool heatAdded = false;
    if (profile->eliminateProgressionEnabled && IsKillCrime(crime.type) &&
        ResolveFaction(crime.victim.Get()) == NpcFaction::Police && profile->HeatPerCopKill() > 0) {
        // Added before the level is chosen, so the AdjustLevel calls below already count this
        // kill.
        Touch(offender).heat += profile->HeatPerCopKill();
        heatAdded = true;
    }

    PlayerState* player = IsPlayer(offender) ? offender->GetComponentInParent<PlayerState>(true) : nullptr;
    WantedLevel level = WantedLevel::None;
    // A gang player skips the crime table: any crime that got this far starts at Eliminate.
    if (player && player->Faction() == NpcFaction::Gang) {
        level = AdjustLevel(WantedLevel::Eliminate, GetEliminateHeat(offender), heatAdded);
        ApplyLevel(crime, level);
    } else if (player && player->Faction() == NpcFaction::Police) {
        // A police player answers only for killing civilians or other police. Such a kill puts him
        // out of the force before the level is applied, so his next crime goes through the crime
        // table.
        if (!IsKillCrime(crime.type)) return;
        NpcFaction victim = ResolveFaction(crime.victim.Get());
        if (victim != NpcFaction::Civilian && victim != NpcFaction::Police) return;
        player->JoinFaction(NpcFaction::Civilian);
        level = AdjustLevel(WantedLevel::Eliminate, GetEliminateHeat(offender), heatAdded);
        ApplyLevel(crime, level);
    } else {
        level = profile->GetLevelForCrime(crime.type);
        if (level == WantedLevel::None) return;
        // AdjustLevel ignores Arrest, so a cop kill whose rule says Arrest is lifted first. With
        // heat 2 plus 1 and a threshold of 3, it goes from Arrest to Eliminate and then to
        // Eliminate2.
        if (level == WantedLevel::Arrest && heatAdded) level = WantedLevel::Eliminate;
        level = AdjustLevel(level, GetEliminateHeat(offender), heatAdded);
        ApplyLevel(crime, level);
    }
    if (logCrimes) {
        engine::Log::Info("WantedSystem", engine::Str("Crime={} offender={} level={}", CrimeTypeName(crime.type),
                                                      offender->Name(), WantedLevelName(level)));
    }
}

// Skips the witness and validity tests but not the heat: an eliminate request ends at the level
// that the present heat supports. Like any ApplyLevel call, it cannot lower a level.
void WantedSystem::ForceWantedLevel(const CrimeEvent& crime, WantedLevel level) {
    if (level == WantedLevel::None || !crime.offender.Get() || !profile) return;
    if (level < WantedLevel::None || level > WantedLevel::Eliminate3) return;
    ApplyLevel(crime, AdjustLevel(level, GetEliminateHeat(crime.offender.Get()), false));
}

void WantedSystem::ForceWantedForPlayer(WantedLevel level) {
    engine::Object* p = Player();
    if (!p) return;
    ForceWantedLevel(CrimeEvent(CrimeType::NpcKill, p, nullptr, p->GetTransform().Position()), level);
}

// Returns true only when the level changed.
bool WantedSystem::SetPlayerLevelForDebug(WantedLevel level) {
    engine::Object* p = Player();
    if (!p || level < WantedLevel::None || level > WantedLevel::Eliminate3) return false;
    const WantedLevel current = GetWantedLevelFor(p);
    // The same level again changes nothing: clearing first would end every chase under way.
    if (level == current) return false;
    if (level == WantedLevel::None) {
        ClearWanted(p);
        return true;
    }
    const CrimeEvent crime(CrimeType::NpcKill, p, nullptr, p->GetTransform().Position());
    if (level > current) {
        // As a crime raises it: the exact level (no heat adjustment), stars, sound, dispatch.
        ApplyLevel(crime, level);
        return true;
    }
    // Lower, as hiding lowers it: the hunters stay on the chase.
    OffenderState& s = Touch(p);
    // Counts as a fresh sighting, so the hiding countdown for the lower level starts at zero.
    RecordSighting(s, crime.position);
    s.level = level;
    if (level != WantedLevel::Arrest) {
        s.arrestProgress.reset();
        s.arrestLastPressureTime.reset();
    } else if (profile && profile->eliminateHeatResetOnArrest) {
        s.heat = 0.0f;
    }
    WantedLevelChanged.Raise(p, level);
    PublishPlayerStatus();
    return true;
}

// Does no visibility test of its own; the caller vouches for the sighting. Offenders who are not
// wanted are ignored.
void WantedSystem::ReportSight(engine::Object* offender) {
    OffenderState* s = Find(offender);
    if (!s || !s->hasLevel || s->level == WantedLevel::None) return;
    RecordSighting(*s, offender->GetTransform().Position());
}

void WantedSystem::ClearWanted(engine::Object* offender) {
    OffenderState* s = Find(offender);
    if (!s || !s->hasLevel) return;
    // The entry stays, with hasLevel still true and the level at None, so that clearedTime and any
    // heat that is kept survive. This is why other code tests for both.
    s->level = WantedLevel::None;
    s->clearedTime = Now();
    s->arrestProgress.reset();
    s->arrestLastPressureTime.reset();
    s->lastSeenTime.reset();
    s->decayTimer.reset();
    if (!profile || profile->eliminateHeatResetOnClear) s->heat = 0.0f;
    WantedLevelChanged.Raise(offender, WantedLevel::None);
    // Only after the entry is cleared and announced, so officers being reset already find the
    // player unwanted.
    if (IsPlayer(offender)) ResetCopsForPlayer();
    PublishPlayerStatus();
}

void WantedSystem::TryPlayWantedLevelUp(engine::Object* offender, WantedLevel previous, WantedLevel next) {
    if (!profile || !profile->wantedLevelUpSfx || !IsPlayer(offender)) return;
    if (next == WantedLevel::None || next <= previous) return;
    // The source is created on the first level rise and then reused. A spatial blend of 0 makes
    // the sound play the same wherever this object stands.
    if (!wantedAudio_) {
        auto* source = GetObject().AddComponent<engine::AudioSource>();
        source->SetPlayOnAwake(false);
        source->SetLoop(false);
        source->SetSpatialBlend(0.0f);
        wantedAudio_ = source;
    }
    wantedAudio_->PlayOneShot(profile->wantedLevelUpSfx, profile->LevelUpVolume());
}

// Erases the whole entry, heat and cleared time included, and unlike ClearWanted raises no event
// and resets no officers.
void WantedSystem::ForgetOffender(engine::Object* offender) {
    if (!offender) return;
    auto it = offenders_.find(offender->Id());
    if (it != offenders_.end() && it->second.object.Get() == offender) offenders_.erase(it);
}

engine::Object* WantedSystem::FindArrestPoint(engine::Scene& scene) { return IWantedLevels::FindArrestPoint(scene); }

// The point may be null and is passed on as it is. The level is cleared last, after ArrestAt and
// PlayerArrested; an NPC offender is only cleared.
void WantedSystem::ArrestTarget(engine::Object* offender) {
    if (!offender) return;
    if (IsPlayer(offender)) {
        engine::Object* point = playerArrestPoint.Get();
        if (PlayerState* player = offender->GetComponentInParent<PlayerState>(true)) player->ArrestAt(point);
        PlayerArrested.Raise(offender, point);
    }
    ClearWanted(offender);
}

// ---- arrest ----

void WantedSystem::ReportArrestPressure(engine::Object* offender, float deltaTime) {
    if (!profile || !std::isfinite(deltaTime) || deltaTime < 0) return;
    OffenderState* s = Find(offender);
    if (!s || !s->hasLevel || s->level != WantedLevel::Arrest) return;
    // Each reporting officer adds his own time. With 2.5 s to complete, one officer needs 2.5 s,
    // and two who report every frame need 1.25 s.
    float p = s->arrestProgress.value_or(0.0f) + deltaTime / profile->ArrestTimeToComplete();
    s->arrestProgress = std::clamp(p, 0.0f, 1.0f);
    s->arrestLastPressureTime = Now();
    // A completed arrest clears the level and resets the chasing officers, the reporting one
    // among them: it waits for LateUpdate so no officer is reset inside its own update.
    if (*s->arrestProgress >= 1.0f) {
        // Several officers can report in the frame that fills the bar; the offender is queued
        // once.
        if (std::find(pendingArrests_.begin(), pendingArrests_.end(), offender) == pendingArrests_.end()) {
            pendingArrests_.emplace_back(offender);
        }
    }
    PublishPlayerStatus();
}

void WantedSystem::CompletePendingArrests() {
    if (pendingArrests_.empty()) return;
    std::vector<engine::Ref<engine::Object>> pending;
    // The queue is emptied before any arrest runs, so one queued by a listener waits for the next
    // LateUpdate and cannot disturb this loop.
    pending.swap(pendingArrests_);
    for (const engine::Ref<engine::Object>& ref : pending) {
        engine::Object* offender = ref.Get();
        const OffenderState* s = Find(offender);
        // Cleared or changed in the meantime: nothing left to complete.
        if (!s || !s->hasLevel || s->level != WantedLevel::Arrest || s->arrestProgress.value_or(0.0f) < 1.0f) continue;
        ArrestTarget(offender);
    }
}

void WantedSystem::UpdateArrestDecay(float step) {
    if (!profile) return;
    keys_.clear();
    for (auto& [id, s] : offenders_) {
        if (s.arrestProgress) keys_.push_back(id);
    }
    if (keys_.empty()) return;
    float now = Now();
    for (std::uint64_t id : keys_) {
        auto it = offenders_.find(id);
        if (it == offenders_.end()) continue;
        OffenderState& s = it->second;
        if (!s.object.Get() || !s.hasLevel || s.level != WantedLevel::Arrest) {
            s.arrestProgress.reset();
            s.arrestLastPressureTime.reset();
            continue;
        }
        // A missing time counts as pressure just now. With a delay of 0.25 s and a rate of 0.6 per
        // second, a bar at 0.3 is empty about 0.75 s after the last report.
        if (now - s.arrestLastPressureTime.value_or(now) < profile->ArrestDecayDelay()) continue;
        float p = *s.arrestProgress - profile->ArrestDecayRate() * step;
        if (p <= 0.0f) {
            // An empty bar is stored as no value, which keeps the entry out of the next frame's
            // keys.
            s.arrestProgress.reset();
            s.arrestLastPressureTime.reset();
        } else {
            s.arrestProgress = p;
        }
    }
    PublishPlayerStatus();
}

// ---- sight ----

bool WantedSystem::CanCopSeeOffense(const IWantedObserver& observer, engine::Object* offender,
                                    const engine::Vec3& position) const {
    float viewDistance = observer.ViewDistance();
    float viewAngle = observer.ViewAngle();
    if (!std::isfinite(viewDistance) || !std::isfinite(viewAngle) || viewDistance <= 0 || viewAngle <= 0) return false;
    if (!offender) return false;
    const engine::Transform& eyeT = observer.ObserverTransform();
    engine::Vec3 eye = eyeT.Position() + engine::Vec3(0, EyeHeight, 0);
    engine::Vec3 target = offender->GetTransform().Position() + engine::Vec3(0, TargetHeight, 0);
    (void)position;  // the offender's current position is what the officer sees
    engine::Vec3 delta = target - eye;
    float dist = glm::length(delta);
    if (dist > viewDistance) return false;
    // Standing on the same spot counts as seen; the division below needs a length above zero.
    if (dist < 1e-4f) return true;
    engine::Vec3 dir = delta / dist;
    engine::Vec3 fwd = eyeT.Forward();
    // Rounding can push the dot product just past 1, and acos would then return NaN.
    float cosA = std::clamp(glm::dot(glm::normalize(fwd), dir), -1.0f, 1.0f);
    float angle = glm::degrees(std::acos(cosA));
    // The view angle is the whole cone: 90 degrees means up to 45 to either side.
    if (angle > viewAngle * 0.5f) return false;

    int mask = observer.LosMask();
    if (mask == 0) mask = engine::LayerMask::AllLayers;
    // A reused buffer: the checks run per offender per observer every frame.
    static std::array<engine::RaycastHit, 32> buffer;
    // The ray ends at the target point, so nothing behind the offender can be hit.
    int count = engine::Physics::RaycastNonAlloc(eye, dir, buffer, dist, mask, engine::QueryTriggerInteraction::Ignore);
    count = std::clamp(count, 0, static_cast<int>(buffer.size()));
    // The loop lets the nearest hit that is not the observer's own decide, so the hits have to be
    // in order of distance. With a wall at 4 m and the offender at 6 m, the wall decides and he is
    // not seen.
    std::sort(buffer.begin(), buffer.begin() + count, [](const auto& a, const auto& b) { return a.distance < b.distance; });
    const engine::Transform& observerRoot = *const_cast<engine::Transform&>(eyeT).Root();
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& h = buffer[static_cast<size_t>(i)];
        engine::Object* o = h.object.Get();
        if (!o) continue;
        // Compared with the observer's root, so his own body and whatever he is attached to do not
        // block his view.
        if (IsInHierarchyOf(&o->GetTransform(), observerRoot)) continue;
        if (IsInHierarchyOf(&o->GetTransform(), offender->GetTransform())) return true;
        // A driver is seen through the car he drives.
        const IPlayerVehicle* car = offender->GetComponentInParent<IPlayerVehicle>(true);
        const auto* carPart = dynamic_cast<const engine::Component*>(car);
        return carPart && car->Driver() == offender && IsInHierarchyOf(&o->GetTransform(), carPart->GetTransform());
    }
    // No deciding hit means not seen: the offender needs a collider on the ray and in the mask.
    return false;
}

// After a witnessed crime, further ones of this kind by the same offender return false until the
// cooldown ends, so HandleCrime drops them. Crimes that nobody saw start no cooldown.
bool WantedSystem::IsCrimeVisibleToAnyCop(engine::Object* offender, const engine::Vec3& position) {
    if (!offender) return false;
    OffenderState& s = Touch(offender);
    float now = Now();
    if (s.copVisibleCooldownUntil > now) return false;
    const auto* obs = Observers();
    if (!obs) return false;
    for (IWantedObserver* o : *obs) {
        if (!o->IsObserverAlive()) continue;
        if (CanCopSeeOffense(*o, offender, position)) {
            s.copVisibleCooldownUntil = now + CopVisibleCrimeCooldown;
            return true;
        }
    }
    return false;
}

bool WantedSystem::IsOffenderVisibleToAnyCop(engine::Object* offender, float maxDistanceSqr) const {
    if (!offender) return false;
    const auto* obs = Observers();
    if (!obs) return false;
    engine::Vec3 pos = offender->GetTransform().Position();
    for (IWantedObserver* o : *obs) {
        if (!o->IsObserverAlive()) continue;
        // Works on squared metres, and 0 or less means no limit. A forget radius of 40 arrives as
        // 1600, so an officer 50 m away (2500) is skipped before any raycast.
        if (maxDistanceSqr > 0) {
            engine::Vec3 d = o->ObserverTransform().Position() - pos;
            if (glm::dot(d, d) > maxDistanceSqr) continue;
        }
        if (CanCopSeeOffense(*o, offender, pos)) return true;
    }
    return false;
}

bool WantedSystem::VisibleWithForgetRadius(OffenderState& s) {
    std::uint64_t frame = static_cast<std::uint64_t>(engine::Time::FrameCount());
    // Tests again after a new sighting, when the offender's slot is due, or when the frame counter
    // has gone backwards; otherwise the cached answer stands.
    if (s.visibleFrame == ~std::uint64_t{0} || frame >= s.visibleNextFrame || frame < s.visibleFrame) {
        float r = profile ? profile->ForgetRadius() : 0.0f;
        s.visibleCached = IsOffenderVisibleToAnyCop(s.object.Get(), r * r);
        s.visibleFrame = frame;
        // The next refresh falls in this offender's slot, one to SightRefreshFrames frames on.
        engine::Object* o = s.object.Get();
        std::uint64_t slot = o ? o->Id() % SightRefreshFrames : 0;
        const std::uint64_t k = SightRefreshFrames;
        // Slots spread the raycasts of many offenders over several frames. If k were 8, slot 3 at
        // frame 100 would give 108 - 105 % 8 = 107, and then 115, 123 and so on.
        s.visibleNextFrame = frame + k - (frame + k - slot) % k;
    }
    return s.visibleCached;
}

bool WantedSystem::IsHidden(OffenderState& s) {
    if (!s.lastSeenTime) return false;
    // Within the grace time he counts as seen, and the costlier visibility check is skipped.
    if (Now() - *s.lastSeenTime < SightGrace) return false;
    return !VisibleWithForgetRadius(s);
}

bool WantedSystem::IsDecayActive(engine::Object* offender) {
    OffenderState* s = Find(offender);
    if (!s || !s->hasLevel || s->level == WantedLevel::None) return false;
    return IsHidden(*s);
}

// ---- decay ----

void WantedSystem::UpdateHeatDecay(OffenderState& s, bool hidden, float step) {
    // At zero heat this returns before the level is compared, so an eliminate level that was set
    // without heat is not lowered here.
    if (!profile || !profile->eliminateProgressionEnabled || s.heat <= 0) return;
    if (profile->eliminateHeatDecayRequiresHidden && !hidden) return;
    float now = Now();
    if (now - s.lastSeenTime.value_or(now) < profile->HeatDecayDelay()) return;
    float rate = profile->HeatDecayRate();
    if (rate <= 0) return;
    // With the defaults, heat 6 starts to fall 6 s after the last sighting at 0.5 per second:
    // Eliminate3 ends with the first step, Eliminate2 about 6 s later, and the heat is gone after
    // 12 s.
    s.heat = std::max(0.0f, s.heat - rate * step);
    if (s.hasLevel && IsEliminateLevel(s.level)) {
        WantedLevel fromHeat = ResolveEliminateLevelFromHeat(s.heat);
        if (s.level > fromHeat) {
            s.level = fromHeat;
            WantedLevelChanged.Raise(s.object.Get(), fromHeat);
        }
    }
}

void WantedSystem::UpdateWantedDecay(float step) {
    if (!profile || offenders_.empty()) return;
    keys_.clear();
    // The ids are copied first because listeners called from this loop may add or erase entries;
    // each one is looked up again before use.
    for (auto& [id, s] : offenders_) keys_.push_back(id);
    for (std::uint64_t id : keys_) {
        auto it = offenders_.find(id);
        if (it == offenders_.end()) continue;
        OffenderState& s = it->second;
        engine::Object* o = s.object.Get();
        if (!o) {
            offenders_.erase(it);  // the offender is gone: forget everything about it
            continue;
        }
        // Offenders without a level are skipped, so heat kept after a clear does not fade until
        // they are wanted again.
        if (!s.hasLevel || s.level == WantedLevel::None) continue;
        if (!s.lastSeenTime) {
            RecordSighting(s, o->GetTransform().Position());
            continue;
        }
        bool hidden = IsHidden(s);
        if (hidden) {
            // Counts unbroken hiding. With the defaults, an eliminate level drops to Arrest after
            // 30 s and Arrest to None after 15 s more, 45 s in all.
            s.decayTimer = s.decayTimer.value_or(0.0f) + step;
            if (s.level == WantedLevel::Arrest) {
                if (*s.decayTimer >= profile->ArrestToNoneDelay()) ClearWanted(o);
                continue;
            }
            if (*s.decayTimer >= profile->EliminateToArrestDelay()) {
                s.level = WantedLevel::Arrest;
                // Arrest has its own delay and must count from zero, or the 30 s already spent
                // would clear the level in the next frame.
                s.decayTimer = 0.0f;
                if (profile->eliminateHeatResetOnArrest) s.heat = 0.0f;
                WantedLevelChanged.Raise(o, WantedLevel::Arrest);
                PublishPlayerStatus();
            }
            // A listener may have changed the maps: look the entry up again.
            OffenderState* again = Find(o);
            if (again) UpdateHeatDecay(*again, true, step);
        } else {
            // Being seen cancels all hiding time so far; there is no partial credit.
            if (s.decayTimer) s.decayTimer = 0.0f;
            // Heat can fall here only when the profile does not require hiding for it.
            if (IsEliminateLevel(s.level)) UpdateHeatDecay(s, false, step);
        }
    }
    // Sent every frame while there are entries, because decayActive can flip without a change of
    // level.
    PublishPlayerStatus();
}

// ---- the player's status ----

void WantedSystem::PublishPlayerStatus() {
    // Without a player nothing is raised, so listeners keep the last status they received.
    engine::Object* p = Player();
    if (!p) return;
    PlayerWantedStatus status;
    status.level = GetWantedLevelFor(p);
    status.eliminateStars = GetEliminateStars(status.level);
    status.decayActive = IsDecayActive(p);
    status.arrestProgress = GetArrestProgress(p);
    events::WantedStatus().Raise(GetScene(), status);
}

}  // namespace game
