#pragma once
// Developer console commands that act on the player through PlayerState's own operations:
// damage <amount> [type], heal <n>, armor <n>, money [n], kill (the death sequence) and arrest
// (the same arrest as one the police complete, through the wanted system when there is one).
// Each refuses arguments it does not take and says why it cannot run now (dead, arrested).
namespace game {

class PlayerState;

void RegisterPlayerConsoleCommands(PlayerState& player);
void UnregisterPlayerConsoleCommands(PlayerState& player);

}  // namespace game
