// The state dump's view of the factions: the join points ("factions"), the hired companions
// ("companions"), the gang spawn progression ("gangProgression") and the combat rewards
// ("combatRewards").
#include <algorithm>
#include <string>

#include "content/Missions/FactionContent.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "game/Interaction/FactionJoinPoint.h"
#include "game/Missions/FactionCompanionRuntime.h"
#include "game/Missions/GangsterSpawnProgressionSystem.h"
#include "game/Missions/MissionCombatRewardSystem.h"
#include "game/NPC/Cops/CopController.h"
#include "game/NPC/Gangsters/GangsterController.h"
#include "game/Player/PlayerState.h"
#include "game/UI/Common/ModalDialog.h"

namespace content {
namespace {

using engine::DumpValue;

DumpValue Vec(const engine::Vec3& v) {
    return DumpValue(DumpValue::Array{DumpValue(v.x), DumpValue(v.y), DumpValue(v.z)});
}

// The section's own briefingShown is true as soon as one join point shows its briefing, so a
// reader need not go through the list to find out.
void DumpFactions(DumpValue& root) {
    auto& d = root["factions"];
    engine::Scene& scene = engine::SceneManager::Active();
    DumpValue::Array points;
    bool briefing = false;
    for (game::FactionJoinPoint* p : scene.FindObjectsOfType<game::FactionJoinPoint>()) {
        DumpValue e;
        e["name"] = std::string(p->GetObject().Name());
        e["faction"] = std::string(game::NpcFactionName(p->faction));
        e["prompt"] = p->GetPrompt();
        e["position"] = Vec(p->GetTransform().Position());
        e["lastOutcome"] = p->LastOutcome();
        e["briefingShown"] = p->IsBriefingShown();
        // The title is written only while a dialog exists and has an active request; at other
        // times the entry has no such key.
        if (const game::ModalDialog* dialog = p->DialogInstance(); dialog && dialog->ActiveRequest()) {
            e["dialogTitle"] = dialog->ActiveRequest()->TitleKey;
        }
        briefing = briefing || p->IsBriefingShown();
        points.push_back(std::move(e));
    }
    d["joinPoints"] = DumpValue(std::move(points));
    d["briefingShown"] = briefing;
}

// Works for both controller types because they share the same companion methods; the state-name
// function is passed in since their State enums differ. Entries are appended to the caller's list,
// and count goes up by one for each, so the two calls can share a list and still keep separate
// totals.
template <typename Controller>
void AddCompanions(DumpValue::Array& out, const engine::Scene& scene, const game::PlayerState* player, int& count,
                   const char* kind, const char* (*stateName)(typename Controller::State)) {
    for (const Controller* c : scene.template FindObjectsOfType<Controller>()) {
        // The dead and those who are no longer companions are left out here. A betrayed one is
        // counted in DumpCompanions instead, for as long as the runtime tracks it.
        if (!c->IsAlive() || !c->IsPlayerCompanion()) continue;
        ++count;
        DumpValue e;
        e["name"] = std::string(c->GetObject().Name());
        e["kind"] = std::string(kind);
        e["state"] = std::string(stateName(c->CurrentState()));
        e["position"] = Vec(c->GetTransform().Position());
        const game::PlayerState* owner = c->CompanionOwner();
        // The null test matters in a scene without a player: two null pointers would compare equal
        // and an ownerless companion would be reported as the player's.
        e["ownedByPlayer"] = owner != nullptr && owner == player;
        // A distance is never negative, so -1 tells the reader that there is no owner to measure
        // to.
        e["distance"] = owner ? glm::length(owner->GetTransform().Position() - c->GetTransform().Position()) : -1.0f;
        const engine::Transform* enemy = c->Companion().Enemy();
        e["enemy"] = enemy ? std::string(enemy->GetObject().Name()) : std::string();
        e["enemyIsVehicle"] = c->Companion().EnemyIsVehicle();
        out.push_back(std::move(e));
    }
}

void DumpCompanions(DumpValue& root) {
    auto& d = root["companions"];
    engine::Scene& scene = engine::SceneManager::Active();
    const game::PlayerState* player = scene.FindObjectOfType<game::PlayerState>();
    int police = 0;
    int gang = 0;
    DumpValue::Array list;
    AddCompanions<game::CopController>(list, scene, player, police, "cop", game::CopStateName);
    AddCompanions<game::GangsterController>(list, scene, player, gang, "gangster", game::GangsterStateName);
    // Counts the living companions found in the scene, so two officers and one gang member give 3.
    // The tracked figure below comes from the runtime's own list and can differ, for instance by
    // the betrayed.
    d["count"] = police + gang;
    d["police"] = police;
    d["gang"] = gang;
    d["list"] = DumpValue(std::move(list));
    const game::FactionCompanionRuntime* runtime = scene.FindObjectOfType<game::FactionCompanionRuntime>(true);
    d["tracked"] = runtime ? static_cast<int>(runtime->TrackedCompanions().size()) : 0;
    d["retired"] = runtime ? runtime->RetiredCount() : 0;
    // Betrayed companions still tracked: hired, no longer companions, not yet retired.
    int betrayed = 0;
    if (runtime) {
        for (const auto& t : runtime->TrackedCompanions()) {
            // The cast gives null when the brain is gone or is of another type, and such entries
            // are passed over.
            const auto* c = dynamic_cast<const game::IPlayerCompanionBrain*>(t.brain.Get());
            if (c && !c->IsPlayerCompanion()) ++betrayed;
        }
    }
    d["betrayed"] = betrayed;
}

void DumpGangProgression(DumpValue& root) {
    using game::GangsterSpawnProgressionSystem;
    auto& d = root["gangProgression"];
    d["active"] = GangsterSpawnProgressionSystem::IsActive();
    d["kills"] = GangsterSpawnProgressionSystem::KillCount();
    const int tier = GangsterSpawnProgressionSystem::CurrentTierIndex();
    d["tier"] = tier;
    const game::GangsterSpawnProgressionProfile* p = GangsterSpawnProgressionSystem::Profile();
    // The index is checked against both ends before use, so a missing profile or a tier outside
    // the list gives an empty name and not a read out of bounds.
    d["tierName"] = p && tier >= 0 && tier < p->TierCount() ? p->tiers[static_cast<size_t>(tier)].tierName : std::string();
    d["tiers"] = p ? p->TierCount() : 0;
    d["nextTierGoal"] = GangsterSpawnProgressionSystem::NextTierGoal();
    DumpValue::Array goals;
    for (int g : GangsterSpawnProgressionSystem::RolledTierGoals()) goals.emplace_back(g);
    d["rolledTierGoals"] = DumpValue(std::move(goals));
}

void DumpCombatRewards(DumpValue& root) {
    using game::MissionCombatRewardSystem;
    auto& d = root["combatRewards"];
    const game::MissionCombatRewardProfile* p = MissionCombatRewardSystem::GetProfile();
    d["profile"] = p != nullptr;
    d["rules"] = p ? static_cast<int>(p->rules.size()) : 0;
    d["rewards"] = MissionCombatRewardSystem::RewardsGiven();
    // The total is capped before it is narrowed to int: 3,000,000,000 would be written as
    // 2,147,483,647 instead of wrapping to a negative number. The template argument is spelled out
    // because std::min needs both sides to have one type.
    d["dollarsPaid"] = static_cast<int>(std::min<long long>(MissionCombatRewardSystem::DollarsPaid(), 0x7fffffff));
    d["lastMessage"] = MissionCombatRewardSystem::LastMessage();
}

}  // namespace

void RegisterFactionStateDump() {
    // The ids outlive the call, and 0 means not registered yet. Calling this again removes the old
    // providers before adding them anew, so no section gets written twice in one dump.
    static int ids[4] = {0, 0, 0, 0};
    for (int& id : ids) {
        if (id) engine::StateDump::RemoveProvider(id);
    }
    ids[0] = engine::StateDump::AddProvider("factions", DumpFactions);
    ids[1] = engine::StateDump::AddProvider("companions", DumpCompanions);
    ids[2] = engine::StateDump::AddProvider("gangProgression", DumpGangProgression);
    ids[3] = engine::StateDump::AddProvider("combatRewards", DumpCombatRewards);
}

}  // namespace content
