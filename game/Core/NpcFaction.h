#pragma once
#include <cstdint>

namespace game {

// The side of a character, of a vehicle, and the faction the player has joined.
enum class NpcFaction : std::int32_t { Civilian = 0, Gang = 1, Police = 2 };

const char* NpcFactionName(NpcFaction f);

}  // namespace game
