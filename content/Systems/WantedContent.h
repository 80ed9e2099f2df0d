#pragma once
// The world's wanted system with the content's crime table and tuning.
#include "engine/Core/Scene.h"
#include "game/Systems/Wanted/WantedProfile.h"

namespace game {
class WantedSystem;
}

namespace content {

// Gunshots, hits, theft and vehicle hits call for an arrest; kills for the eliminate levels.
// Pursuit officers of the "cop" kind from the first eliminate star (pistol, shotgun, tommy gun
// by star) and radio dispatch of nearby officers to the player's killings.
game::WantedProfilePtr MakeWantedProfile();
// Creates the "WantedSystem" object with that profile, carrying the mission profiles it hands on.
game::WantedSystem* AddWantedSystem(engine::Scene& scene, const game::MissionProfileHandOff& missions = {});

}  // namespace content
