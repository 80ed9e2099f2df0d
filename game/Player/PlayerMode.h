#pragma once
#include <cstdint>

namespace game {

// Only OnFoot allows weapons, movement and interaction.
enum class PlayerMode : std::int32_t { OnFoot = 0, Driving = 1, InMenu = 2, RagdollTemporary = 3, Dead = 4 };

const char* PlayerModeName(PlayerMode m);

}  // namespace game
