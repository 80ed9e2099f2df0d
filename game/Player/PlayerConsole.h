#pragma once
// Developer console commands that act on the player through PlayerState's own operations:
// damage <amount> [type], heal <n>, armor <n>, money <n>, kill (the death sequence) and arrest
// (the arrest sequence at the police arrest point, clearing the wanted level).
namespace game {

class PlayerState;

void RegisterPlayerConsoleCommands(PlayerState& player);
void UnregisterPlayerConsoleCommands(PlayerState& player);

}  // namespace game
