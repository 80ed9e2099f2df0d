#pragma once
// Small helpers the content's scenes use to put together their screens: a full-screen canvas
// scaled from 1920 x 1080, panels, labels and buttons. UI units, y up.
#include <functional>
#include <string>

#include "engine/Core/Math.h"
#include "engine/UI/TextAnchor.h"

namespace engine {
class Button;
class Object;
class Scene;
class Text;
class Transform;
class UiImage;
}  // namespace engine

namespace content {

// A root canvas (with scaler) drawn at `order`.
engine::Object* MakeCanvas(engine::Scene& scene, const std::string& name, int order);
// A rectangle with a plain colour, anchored at `anchor` (normalised point of the parent) with
// its centre at `position` from it.
engine::UiImage& MakePanel(engine::Transform& parent, const std::string& name, engine::Vec2 anchor,
                           engine::Vec2 position, engine::Vec2 size, const engine::Color& color);
// A panel that fills its parent.
engine::UiImage& MakeBackdrop(engine::Transform& parent, const std::string& name, const engine::Color& color);
engine::Text& MakeLabel(engine::Transform& parent, const std::string& name, const std::string& text, float fontSize,
                        engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                        engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter,
                        const engine::Color& color = engine::Color::White);
engine::Button& MakeButton(engine::Transform& parent, const std::string& name, const std::string& label,
                           engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size, std::function<void()> onClick);

}  // namespace content
