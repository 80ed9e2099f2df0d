#pragma once
// What the HUD's parts share: showing and hiding an element that may be missing, finding
// elements below the HUD by object name, the bars' shared white picture and fill setup, and
// the plain labels the parts create when the content has none. Fills are 0..1 of a bar; sizes
// and positions are UI units.
#include <memory>
#include <string_view>

#include "engine/Core/Math.h"
#include "engine/UI/TextAnchor.h"

namespace engine {
class Component;
class Object;
class Sprite;
class Text;
class Transform;
class UiImage;
}  // namespace engine

namespace game {

class HUDController;

namespace hud {

float FiniteOr(float v, float fallback);
// clamp(current, 0, max) / max for a maximum already above 0 (a non-finite current reads 0).
float FillOf(float current, float max);

void SetShown(engine::Component* c, bool shown);
void SetShown(engine::Object* o, bool shown);

engine::Object* DirectChild(const engine::Object& parent, std::string_view name);
// A direct child of the HUD, then a child of "HUDRoot", then anywhere below the HUD.
engine::Object* FindTiered(const engine::Object& hud, std::string_view name);
// The first text or image of that name below the HUD, inactive ones included.
engine::Text* FindTextBelow(const engine::Object& hud, std::string_view name);
engine::UiImage* FindImageBelow(const engine::Object& hud, std::string_view name);

// A label anchored at one point of `parent`, not catching the pointer.
engine::Text& MakeText(engine::Transform& parent, const char* name, engine::Vec2 anchor, engine::Vec2 pivot,
                       engine::Vec2 position, engine::Vec2 size, float fontSize, engine::TextAnchor alignment,
                       const engine::Color& color);

// The white 1x1 picture every bar without one is drawn with.
std::shared_ptr<engine::Sprite> BarSprite();
// A bar's back is drawn plain, its fill as a horizontal fill from the left.
void PrepareBarBack(engine::UiImage* image);
void PrepareBarFill(engine::UiImage* image);

// The controller on the HUD object a part sits on (null for a part placed elsewhere).
HUDController* ControllerOf(const engine::Component& part);

}  // namespace hud
}  // namespace game
