#pragma once
// "PhysicsTest": three stacks of boxes and a ball dropped onto a floor; within a few seconds
// they come to rest and fall asleep. `harbor --scene PhysicsTest --headless --seconds 5
// --dump-state s.json` reports under "physicsTest" each box's rest height next to the height
// a perfect stack would give, and whether everything has settled.

namespace content {

// Registers the scene and its state-dump figures.
void RegisterPhysicsTestScene();

}  // namespace content
