#pragma once
// Registers every scene of the game and the engine's test scenes with the scene manager.
#include <string>

namespace content {

void RegisterScenes();
// The scene a plain start begins with.
std::string FirstSceneName();

}  // namespace content
