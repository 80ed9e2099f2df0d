#pragma once
// What the player's wanted state looks like on screen: the level, its eliminate stars, whether
// it is decaying (he is hidden from every officer) and the arrest progress. The wanted system
// publishes it whenever any part may have changed (a level change, pressure, every frame's decay
// pass) on events::WantedStatus; a HUD listens for its own scene instead of being called by the wanted system.
#include "game/Core/GameEvents.h"
#include "game/Core/WantedLevel.h"

namespace game {

struct PlayerWantedStatus {
    WantedLevel level = WantedLevel::None;
    int eliminateStars = 0;
    bool decayActive = false;
    float arrestProgress = 0.0f;  // 0..1, above zero only at Arrest
};

}  // namespace game
