#pragma once
// "MovementTest": a small yard to try the first-person player in: open ground, walls, a crawl
// space under a low ceiling, a ledge to jump from, a door to open with E and a parked car to
// walk into. `harbor --scene MovementTest`.

namespace content {

void RegisterMovementTestScene();

}  // namespace content
