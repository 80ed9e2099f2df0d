#pragma once
// Registers the "CharacterLineup" scene: a row of characters of every role in different poses
// (idle, walking, fleeing, arrested, lying dead, aiming and swinging weapons) in front of the
// car models, with the weapon models on a table, a camera and the sun.
namespace content {

void RegisterCharacterLineupScene();

}  // namespace content
