#pragma once
// Small builders for the HUD's and the dialog's layouts: rectangles placed by anchor, pivot,
// position and size (UI units of a 1920 x 1080 reference, y up), images and labels.
#include <memory>
#include <string>

#include "engine/Core/Math.h"
#include "engine/UI/Font.h"
#include "engine/UI/TextAnchor.h"

namespace engine {
class Button;
class RectTransform;
class Sprite;
class Text;
class Transform;
class UiImage;
}  // namespace engine

namespace content::ui {

// Anchored at one point of the parent (anchor min = max).
engine::RectTransform& Place(const std::string& name, engine::Transform& parent, engine::Vec2 anchor,
                             engine::Vec2 pivot, engine::Vec2 position, engine::Vec2 size);
// Filling the parent, inset by `inset` UI units on every side.
engine::RectTransform& Stretch(const std::string& name, engine::Transform& parent, float inset = 0.0f);

engine::UiImage& AddImage(engine::RectTransform& rt, const engine::Color& color,
                          std::shared_ptr<engine::Sprite> sprite = nullptr, bool catchesPointer = false);
engine::Text& AddText(engine::RectTransform& rt, const std::string& text, float fontSize, engine::TextAnchor alignment,
                      engine::FontStyle style = engine::FontStyle::Bold, const engine::Color& color = engine::Color::White);
// A button with a plain fill and a centred label object named `labelName` filling it.
engine::Button& AddButton(engine::RectTransform& rt, const engine::Color& fill, const std::string& labelName,
                          const std::string& label, float fontSize, const engine::Color& labelColor);

}  // namespace content::ui
