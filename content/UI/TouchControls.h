#pragma once
// The touch controls of "World": a screen canvas "TouchControls" (scaled from 1920 x 1080, drawn
// above the HUD and below the pause menu and dialogs) with the input hub, the look area over the
// right half of the screen, the movement stick bottom left and the buttons around the right
// thumb. "OnFoot" holds the walking set (fire, aim, jump, reload, sprint, use: doors, shops and
// a car at its door; weapon switch), "Vehicle" the driving set (gas, brake, reverse, steer left and right, horn, rear
// view, get out, the look stick); "MapButton" and "EnterToMainMenu" are shown in both. On a
// platform that is not a phone the whole canvas, hub included, switches itself off.
namespace engine {
class Object;
class Scene;
}  // namespace engine

namespace content {

constexpr int TouchControlsSortingOrder = 1500;

engine::Object* BuildTouchControls(engine::Scene& scene);

}  // namespace content
