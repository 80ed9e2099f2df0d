#pragma once
// The "UITest" scene: every UI widget twice, once in English and once in Russian, laid out on
// the 1920 x 1080 reference canvas so the same screen can be checked on wide phones and on
// 4:3 tablets. Buttons, toggles, a toggle group, sliders, layout groups, filled bars, rich and
// wrapped text at sizes 14 to 96, a map with a generated picture and an arrow drawn as a custom
// mesh, rotated images and a notification on a nested canvas above the rest. The widgets work:
// clicks, toggles and slider moves update the labels next to them.
namespace engine {
class Scene;
}

namespace content {

void RegisterUITestScene();
void BuildUITestScene(engine::Scene& scene);

}  // namespace content
