/*
 * Turns the player's gang kills into a tier index and arms gang members by that index as zones
 * spawn them. A kill notice may raise the count and then the tier, a zone spawn reads the tier to
 * set a loadout override, and a profile hand-over restarts the progress. The functions share one
 * static state and run no timer, so a tier changes only inside one of these calls. A save has to
 * be restored after the profile is set: setting a profile wipes the progress, and restoring
 * without an active one puts the tier back to 0.
 */
#include "game/Missions/GangsterSpawnProgressionSystem.h"

#include <algorithm>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "game/Core/Damage/DamageInfo.h"
#include "game/Core/GameEvents.h"
#include "game/NPC/INpcBrain.h"
#include "game/NPC/NpcCombatControllerBase.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/NpcProfile.h"
#include "game/NPC/Pedestrians/PedestrianZoneRegistry.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/Wanted/WantedProfile.h"
#include "game/Systems/Wanted/WantedSystem.h"

namespace game {
namespace {

struct ProgressionState {
    GangsterSpawnProgressionProfilePtr profile;
    // Running totals, not the steps between tiers: steps of 3 and then 4 kills are stored as 3, 7.
    std::vector<int> rolledTierGoals;
    int kills = 0;
    int tier = 0;
    int nextTierGoal = -1;
    // Borrowed, so it has to outlive its use here; null selects the global generator.
    engine::Random* random = nullptr;
    engine::EventHandle killHandle = 0;
    engine::EventHandle spawnHandle = 0;
    engine::EventHandle profileHandle = 0;
};

ProgressionState& Progression() {
    static ProgressionState s;
    return s;
}

// Looked up at each draw, so a generator set later affects only goals not drawn yet.
engine::Random& Rng() {
    return Progression().random ? *Progression().random : engine::Random::Global();
}

int TierCount() {
    return Progression().profile ? Progression().profile->TierCount() : 0;
}

}  // namespace

void GangsterSpawnProgressionSystem::Listen() {
    // Dropping the old handles first keeps a second call from counting each kill twice.
    StopListening();
    ProgressionState& s = Progression();
    s.killHandle = events::NpcKills().Subscribe([](const NpcKillNotice& n) {
        TryHandleNpcKilled(n.lastDamage, n.victimFaction, n.position);
    });
    s.spawnHandle = events::ZoneNpcSpawned().Subscribe([](ZoneAnchor& zone, INpcBrain& brain) {
        ApplyGangsterSpawnLoadout(zone, brain);
    });
    s.profileHandle = events::MissionProfiles().Subscribe([](const MissionProfileHandOff& h) {
        SetProfile(h.gangsterSpawnProgressionProfile);
    });
}

void GangsterSpawnProgressionSystem::StopListening() {
    // Unsubscribing a handle the event no longer knows (after events::ResetAll) is harmless.
    ProgressionState& s = Progression();
    events::NpcKills().Unsubscribe(s.killHandle);
    events::ZoneNpcSpawned().Unsubscribe(s.spawnHandle);
    events::MissionProfiles().Unsubscribe(s.profileHandle);
    s.killHandle = s.spawnHandle = s.profileHandle = 0;
}

// The profile is stored before the reset because the reset already draws the first goal from its
// tiers.
void GangsterSpawnProgressionSystem::SetProfile(GangsterSpawnProgressionProfilePtr profile) {
    Progression().profile = std::move(profile);
    ResetProgress();
}

const GangsterSpawnProgressionProfile* GangsterSpawnProgressionSystem::Profile() {
    return Progression().profile.get();
}

// Code below dereferences the profile without a null test of its own once this has returned true.
bool GangsterSpawnProgressionSystem::IsActive() {
    const GangsterSpawnProgressionProfile* p = Progression().profile.get();
    return p && p->ProgressionEnabled() && p->TierCount() > 0;
}

// With a single tier this is false from the start (0 + 1 < 1), so no goal is ever drawn.
bool GangsterSpawnProgressionSystem::HasNextTier() {
    return Progression().tier + 1 < TierCount();
}

void GangsterSpawnProgressionSystem::ResetProgress() {
    ProgressionState& s = Progression();
    s.kills = 0;
    s.tier = 0;
    s.nextTierGoal = -1;
    s.rolledTierGoals.clear();
    if (IsActive() && HasNextTier()) {
        s.nextTierGoal = GetOrCreateGoalForTier(1);
        // Matters even with 0 kills: a first goal of 0 is already met, and the tier moves up at
        // once.
        RefreshTierFromProgress();
    }
}

int GangsterSpawnProgressionSystem::GetOrCreateGoalForTier(int tier) {
    if (!IsActive() || tier < 1 || tier >= TierCount()) return -1;
    ProgressionState& s = Progression();
    const size_t index = static_cast<size_t>(tier - 1);
    // Drawn goals are never negative, but a list restored from a save is stored unchecked, hence
    // the floor.
    if (index < s.rolledTierGoals.size()) return std::max(s.rolledTierGoals[index], 0);
    // Each goal adds to the one before it, so gaps are filled in order: asking for tier 3 with an
    // empty list draws the goals of tiers 1, 2 and 3.
    while (s.rolledTierGoals.size() <= index) {
        const int k = static_cast<int>(s.rolledTierGoals.size()) + 1;
        const GangsterSpawnTierDefinition& def = s.profile->tiers[static_cast<size_t>(k)];
        const int lo = std::max(def.additionalGangsterKillsMin, 0);
        // A minimum of 4 with a maximum of 2 gives exactly 4. With 2 and 5 the draw below 4 yields
        // 0 to 3, so 2 to 5 further kills; after a previous goal of 10 the new one lies between 12
        // and 15.
        const int hi = std::max(def.additionalGangsterKillsMax, lo);
        const int previous = s.rolledTierGoals.empty() ? 0 : std::max(s.rolledTierGoals.back(), 0);
        // Both ends included; the sum saturates rather than wrapping.
        const int extra = lo + static_cast<int>(Rng().NextBelow(static_cast<std::uint32_t>(hi - lo) + 1u));
        const long long goal = std::min<long long>(static_cast<long long>(previous) + extra, 0x7fffffff);
        s.rolledTierGoals.push_back(static_cast<int>(goal));
    }
    return std::max(s.rolledTierGoals[index], 0);
}

void GangsterSpawnProgressionSystem::RefreshTierFromProgress() {
    ProgressionState& s = Progression();
    if (!IsActive()) {
        s.tier = 0;
        s.nextTierGoal = -1;
        return;
    }
    // A restored tier can lie beyond the current profile: index 7 with three tiers becomes 2.
    s.tier = std::clamp(s.tier, 0, TierCount() - 1);
    if (HasNextTier()) {
        // A goal that is already set is kept, so a refresh does not replace what a save brought
        // back.
        if (s.nextTierGoal < 0) s.nextTierGoal = GetOrCreateGoalForTier(s.tier + 1);
    } else {
        s.nextTierGoal = -1;
    }
    // Several tiers can be passed at once (a goal may equal the previous one).
    while (s.nextTierGoal >= 0 && s.kills >= s.nextTierGoal) {
        if (!HasNextTier()) {
            s.nextTierGoal = -1;
            break;
        }
        // With goals 3, 3 and 8, the third kill moves the tier from 0 through 1 to 2, and the loop
        // stops at goal 8.
        ++s.tier;
        if (!HasNextTier()) {
            s.nextTierGoal = -1;
            break;
        }
        s.nextTierGoal = GetOrCreateGoalForTier(s.tier + 1);
    }
}

bool GangsterSpawnProgressionSystem::IsTrackedZone(const ZoneAnchor& zone) {
    if (!zone.definition) return false;
    const GangsterSpawnProgressionProfile* p = Progression().profile.get();
    // Definitions are compared by address, so a separate copy with equal values does not match.
    // Without a profile any defined zone passes, while the position test below fails.
    return !p || !p->TrackedZoneDefinition() || zone.definition.get() == p->TrackedZoneDefinition();
}

bool GangsterSpawnProgressionSystem::IsInsideTrackedZone(const engine::Vec3& position) {
    const GangsterSpawnProgressionProfile* p = Progression().profile.get();
    if (!p) return false;
    if (!p->TrackedZoneDefinition()) return true;
    const float r = p->TrackedZoneRadius();
    for (const ZoneAnchor* zone : PedestrianZoneRegistry::All()) {
        if (!zone || zone->definition.get() != p->TrackedZoneDefinition()) continue;
        const engine::Vec3 d = zone->GetTransform().Position() - position;
        // Height is ignored and the edge counts: with a radius of 35, an offset of 21 and 28 gives
        // 441 + 784 = 1225, exactly the squared radius, and is inside.
        if (d.x * d.x + d.z * d.z <= r * r) return true;
    }
    return false;
}

bool GangsterSpawnProgressionSystem::TryHandleNpcKilled(const DamageInfo& info, NpcFaction victimFaction,
                                                        const engine::Vec3& victimPosition) {
    if (victimFaction != NpcFaction::Gang || !IsActive()) return false;
    // Only the player's own kills count, not his companions' or anybody else's.
    engine::Object* offender = WantedSystem::ResolveOffender(info.source.Get());
    if (!offender || !offender->GetComponentInParent<PlayerState>(true)) return false;
    if (Progression().profile->RequireKillInsideTrackedZone() && !IsInsideTrackedZone(victimPosition)) return false;
    ProgressionState& s = Progression();
    // Stops at the largest int, since going past it would be undefined behaviour.
    if (s.kills < 0x7fffffff) ++s.kills;
    // Only later zone spawns see the new tier; nothing here goes back to gang members already
    // spawned.
    RefreshTierFromProgress();
    return true;
}

// Null has two sources, no tier applying to the zone or a tier without a loadout, and the caller
// treats both alike.
NpcLoadoutProfilePtr GangsterSpawnProgressionSystem::LoadoutForZone(const ZoneAnchor* zone) {
    if (!IsActive()) return nullptr;
    const GangsterSpawnProgressionProfile& p = *Progression().profile;
    if (p.ApplyTierOnlyInsideTrackedZone() && (!zone || !IsTrackedZone(*zone))) return nullptr;
    // Keeps the index inside the list whatever the stored tier is; the active check guarantees at
    // least one entry.
    const int tier = std::clamp(Progression().tier, 0, p.TierCount() - 1);
    return p.tiers[static_cast<size_t>(tier)].loadout;
}

void GangsterSpawnProgressionSystem::ApplyGangsterSpawnLoadout(ZoneAnchor& zone, INpcBrain& brain) {
    const NpcProfile* profile = brain.Profile();
    if (!profile || profile->faction != NpcFaction::Gang) return;
    // The brain interface gives no direct way to its object, so the cast goes across to the
    // component side; a brain that is no component is left alone.
    auto* component = dynamic_cast<engine::Component*>(&brain);
    if (!component) return;
    auto* armed = component->GetObject().GetComponent<NpcCombatControllerBase>();
    if (!armed) return;
    // Always set, none included: a pooled gang member never keeps an earlier life's weapons.
    armed->SetLoadoutOverride(LoadoutForZone(&zone));
}

int GangsterSpawnProgressionSystem::KillCount() { return Progression().kills; }
int GangsterSpawnProgressionSystem::CurrentTierIndex() { return Progression().tier; }
int GangsterSpawnProgressionSystem::NextTierGoal() { return Progression().nextTierGoal; }
const std::vector<int>& GangsterSpawnProgressionSystem::RolledTierGoals() { return Progression().rolledTierGoals; }

void GangsterSpawnProgressionSystem::FillSaveData(SaveGangsterSpawnProgressionData& data) {
    const ProgressionState& s = Progression();
    data.gangsterKillsInTrackedZone = std::max(s.kills, 0);
    data.currentTierIndex = std::max(s.tier, 0);
    // Copied as it is, because -1 is a meaningful value here: no further tier.
    data.nextTierGoal = s.nextTierGoal;
    data.rolledTierGoals = s.rolledTierGoals;
}

void GangsterSpawnProgressionSystem::RestoreFromSave(const SaveGangsterSpawnProgressionData* data) {
    if (!data) {
        ResetProgress();
        return;
    }
    ProgressionState& s = Progression();
    s.kills = std::max(data->gangsterKillsInTrackedZone, 0);
    s.tier = std::max(data->currentTierIndex, 0);
    s.nextTierGoal = data->nextTierGoal;
    s.rolledTierGoals = data->rolledTierGoals;
    // Brings the raw values in line with the current profile: 9 kills at tier 0 with goals 3 and 7
    // end at tier 2. While progression is inactive the tier and next goal are cleared, but the
    // kills and drawn goals stay.
    RefreshTierFromProgress();
}

void GangsterSpawnProgressionSystem::SetRandom(engine::Random* random) {
    Progression().random = random;
}

// Clears the fields directly instead of resetting the progress, as no goal can be drawn without a
// profile. Events are ignored until listening starts again.
void GangsterSpawnProgressionSystem::ResetDomainState() {
    StopListening();
    ProgressionState& s = Progression();
    s.profile.reset();
    s.random = nullptr;
    s.kills = 0;
    s.tier = 0;
    s.nextTierGoal = -1;
    s.rolledTierGoals.clear();
}

}  // namespace game
