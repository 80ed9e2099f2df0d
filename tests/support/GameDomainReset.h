#pragma once
// The process-wide state that game tests on the real city or real NPCs leave behind: console
// commands, physics settings, weapon runtime records, the world's events (game/Core/GameEvents.h)
// the static NPC and stimulus hooks, the mission services, and the menu's settings, holds, guides and save hooks.
// Call after the fixture's own TearDown so the next test starts clean.
#include "engine/Core/Console.h"
#include "engine/Physics/Physics.h"
#include "game/Audio/AudioSettingsService.h"
#include "game/Core/PlayerIntent.h"
#include "game/Interaction/GuidanceProgressSystem.h"
#include "game/Missions/GangsterSpawnProgressionSystem.h"
#include "game/Missions/MissionCombatRewardSystem.h"
#include "game/Localization/LocalizationService.h"
#include "game/Player/ControlArbiter.h"
#include "game/Systems/PopulationScale.h"
#include "game/Systems/Save/SaveGameService.h"
#include "game/Systems/SaveGameGateway.h"
#include "game/Vehicles/VehicleDetailLevel.h"
#include "game/UI/Menu/MenuManager.h"
#include "game/Core/Explosion/ExplosionSystem.h"
#include "game/Core/GameEvents.h"
#include "game/NPC/NpcHealth.h"
#include "game/Systems/ActionMap.h"
#include "game/Core/StimulusBus.h"
#include "game/Weapons/RangedWeapon.h"
#include "game/World/Props/KnockableProp.h"

namespace testing_support {

inline void ResetGameDomainState() {
    engine::Console::Reset();
    engine::Physics::ResetSettings();
    game::RangedWeapon::ResetRuntimeState();
    game::StimulusBus::ResetDomainState();
    game::VehicleDetailLevel::ResetDomainState();
    game::NpcHealth::ResetDomainState();
    game::events::ResetAll();
    game::ExplosionSystem::ResetDomainState();
    game::LocalizationService::ResetDomainState();
    game::AudioSettingsService::ResetDomainState();
    game::ControlArbiter::ResetRuntimeState();
    game::GuidanceProgressSystem::ResetRuntimeState();
    game::GangsterSpawnProgressionSystem::ResetDomainState();
    game::MissionCombatRewardSystem::ResetDomainState();
    game::SaveGameGateway::ResetRuntimeState();
    game::SaveGameService::ResetRuntimeState();
    game::PopulationScale::ResetDomainState();
    game::MenuManager::IsPauseMenu = false;
    game::PlayerIntent::Current().Clear();
    game::ActionMap::ResetInstanceForTests();
    game::KnockableProp::ResetKnockedCount();
}

}  // namespace testing_support
