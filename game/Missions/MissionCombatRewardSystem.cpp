/*
 * Turns kills and destroyed vehicles into money and messages for the player responsible. Both
 * kinds of event run through one handler, which finds the offender, checks that the factions are
 * opposed, looks up a rule and only then pays and notifies. The profile arrives through a third
 * subscription, and until one is set no event is rewarded. Profile and totals share one static
 * state; a new profile leaves the totals running, and only the domain reset clears them.
 */
#include "game/Missions/MissionCombatRewardSystem.h"

#include "engine/Core/Event.h"
#include "engine/Core/Object.h"
#include "game/Core/Damage/DamageInfo.h"
#include "game/Core/GameEvents.h"
#include "game/NPC/NpcHealth.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/Wanted/WantedProfile.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/UI/Notifications/UserNotificationBus.h"
#include "game/Vehicles/VehicleDestruction.h"
#include "game/Vehicles/VehicleFactionMarker.h"

namespace game {
namespace {

struct RewardState {
    MissionCombatRewardProfilePtr profile;
    // Counts matched rules, so a rule that pays nothing still adds one.
    int rewards = 0;
    // Wider than the int amounts it sums, so a long session does not overflow it.
    long long dollars = 0;
    // The last rule message handed to the notification bus; money-gain notices are not recorded
    // here.
    std::string lastMessage;
    engine::EventHandle killHandle = 0;
    engine::EventHandle vehicleHandle = 0;
    engine::EventHandle profileHandle = 0;
};

RewardState& Rewards() {
    static RewardState s;
    return s;
}

}  // namespace

void MissionCombatRewardSystem::Listen() {
    // Without this a repeated call would leave two subscriptions and pay each kill twice.
    StopListening();
    RewardState& s = Rewards();
    s.killHandle = events::NpcKills().Subscribe([](const NpcKillNotice& n) { TryHandleNpcKilled(n.lastDamage, n.victimFaction); });
    s.vehicleHandle = VehicleDestruction::VehicleDestroyedByDamage().Subscribe(
        [](const DamageInfo& info, NpcFaction faction) { TryHandleVehicleDestroyed(info, faction); });
    s.profileHandle = events::MissionProfiles().Subscribe([](const MissionProfileHandOff& h) { SetProfile(h.combatRewardProfile); });
}

void MissionCombatRewardSystem::StopListening() {
    RewardState& s = Rewards();
    events::NpcKills().Unsubscribe(s.killHandle);
    VehicleDestruction::VehicleDestroyedByDamage().Unsubscribe(s.vehicleHandle);
    events::MissionProfiles().Unsubscribe(s.profileHandle);
    s.killHandle = s.vehicleHandle = s.profileHandle = 0;
}

void MissionCombatRewardSystem::SetProfile(MissionCombatRewardProfilePtr profile) {
    Rewards().profile = std::move(profile);
}

// The profile is shared, so the raw pointer is good only until another one is set or the state is
// reset, unless the caller's side holds it too.
const MissionCombatRewardProfile* MissionCombatRewardSystem::GetProfile() {
    return Rewards().profile.get();
}

bool MissionCombatRewardSystem::TryHandleNpcKilled(const DamageInfo& info, NpcFaction victimFaction) {
    return TryHandle(MissionCombatRewardTrigger::NpcKilled, info, victimFaction);
}

bool MissionCombatRewardSystem::TryHandleVehicleDestroyed(const DamageInfo& info, NpcFaction victimFaction) {
    return TryHandle(MissionCombatRewardTrigger::VehicleDestroyed, info, victimFaction);
}

NpcFaction MissionCombatRewardSystem::ResolveVehicleFaction(const engine::Object* vehicleRoot) {
    return VehicleFactionMarker::ResolveVehicleFaction(vehicleRoot);
}

// Equal factions give false, so killing one's own side pays nothing, and neither does any kill by
// a civilian player.
bool MissionCombatRewardSystem::AreHostileFactions(NpcFaction playerFaction, NpcFaction victimFaction) {
    return (playerFaction == NpcFaction::Police && victimFaction == NpcFaction::Gang) ||
           (playerFaction == NpcFaction::Gang && victimFaction == NpcFaction::Police);
}

std::string MissionCombatRewardSystem::MessageFor(const MissionCombatRewardRule& rule,
                                                  MissionCombatRewardTrigger trigger, NpcFaction victimFaction) {
    if (!UserNotificationBus::IsBlank(rule.notificationMessageOverride)) return rule.notificationMessageOverride;
    const bool vehicle = trigger == MissionCombatRewardTrigger::VehicleDestroyed;
    if (victimFaction == NpcFaction::Police) return vehicle ? "Cop vehicle destroyed" : "Cop neutralized";
    if (victimFaction == NpcFaction::Gang) return vehicle ? "Gang vehicle destroyed" : "Gangster neutralized";
    // An empty text tells the handler to raise nothing. Its hostility test lets only Police and
    // Gang victims get that far, so this serves direct callers.
    return {};
}

bool MissionCombatRewardSystem::TryHandle(MissionCombatRewardTrigger trigger, const DamageInfo& info,
                                          NpcFaction victimFaction) {
    // The hostility test would reject civilians as well; leaving here saves the offender lookup.
    if (victimFaction == NpcFaction::Civilian) return false;
    engine::Object* offender = WantedSystem::ResolveOffender(info.source.Get());
    PlayerState* player = offender ? offender->GetComponentInParent<PlayerState>(true) : nullptr;
    if (!player) return false;
    // Read at the moment of the event, so after a change of sides the next kill is judged by the
    // new faction.
    const NpcFaction playerFaction = player->Faction();
    if (!AreHostileFactions(playerFaction, victimFaction)) return false;
    const MissionCombatRewardProfile* profile = Rewards().profile.get();
    if (!profile) return false;
    const MissionCombatRewardRule* rule = profile->TryResolveRule(trigger, playerFaction, victimFaction);
    if (!rule) return false;

    RewardState& s = Rewards();
    ++s.rewards;
    // The test also keeps a negative amount from taking money away. A rule of 250 adds 250 to the
    // player and to the total, and shows a money notice if the profile wants one.
    if (rule->dollars > 0) {
        player->AddMoney(rule->dollars);
        s.dollars += rule->dollars;
        if (profile->NotifyMoneyGain()) UserNotificationBus::RaiseMoneyGain(rule->dollars);
    }
    // Independent of the payment: a rule worth 0 dollars can still raise its message, and a paying
    // one can stay silent.
    if (rule->raiseNotification) {
        // The bus translates what it shows.
        const std::string message = MessageFor(*rule, trigger, victimFaction);
        if (!UserNotificationBus::IsBlank(message)) {
            s.lastMessage = message;
            UserNotificationBus::Raise(rule->notificationType, message);
        }
    }
    return true;
}

int MissionCombatRewardSystem::RewardsGiven() { return Rewards().rewards; }
long long MissionCombatRewardSystem::DollarsPaid() { return Rewards().dollars; }
const std::string& MissionCombatRewardSystem::LastMessage() { return Rewards().lastMessage; }

// Also drops the subscriptions, so nothing is rewarded until listening starts again and a profile
// is set.
void MissionCombatRewardSystem::ResetDomainState() {
    StopListening();
    RewardState& s = Rewards();
    s.profile.reset();
    s.rewards = 0;
    s.dollars = 0;
    s.lastMessage.clear();
}

}  // namespace game
