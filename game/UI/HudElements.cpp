/*
 * Gives the HUD parts null-tolerant showing and hiding, searches by object name, and a common
 * setup for labels and bars. The searches compare exact names and return null without a match, so
 * a caller tests the result and can then build its own label with MakeText. Nothing is remembered
 * between calls except the shared bar sprite, so a part that wants to search once keeps the result
 * itself.
 */
#include "game/UI/HudElements.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Component.h"
#include "engine/Core/Object.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"
#include "game/UI/HUDController.h"

namespace game::hud {

float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// 30 of 120 gives 0.25 and 150 of 120 gives 1. A maximum of 0 would divide by zero and a negative
// one would reverse the clamp's bounds, so callers must rule both out first.
float FillOf(float current, float max) { return std::clamp(FiniteOr(current, 0.0f), 0.0f, max) / max; }

void SetShown(engine::Component* c, bool shown) {
    if (c) c->GetObject().SetActive(shown);
}

void SetShown(engine::Object* o, bool shown) {
    if (o) o->SetActive(shown);
}

engine::Object* DirectChild(const engine::Object& parent, std::string_view name) {
    for (engine::Transform* child : parent.GetTransform().Children()) {
        if (child->GetObject().Name() == name) return &child->GetObject();
    }
    return nullptr;
}

engine::Object* FindTiered(const engine::Object& hud, std::string_view name) {
    if (engine::Object* o = DirectChild(hud, name)) return o;
    if (engine::Object* root = DirectChild(hud, "HUDRoot")) {
        if (engine::Object* o = DirectChild(*root, name)) return o;
    }
    engine::Object* found = nullptr;
    // The HUD object itself never counts as a match, and the callback returns false once a match
    // is held.
    hud.VisitSubtree(true, [&](const engine::Object& o) {
        if (&o != &hud && o.Name() == name) found = const_cast<engine::Object*>(&o);
        return found == nullptr;
    });
    return found;
}

engine::Text* FindTextBelow(const engine::Object& hud, std::string_view name) {
    // Goes through text components rather than objects, so an object of the same name without a
    // text is passed over.
    for (engine::Text* t : hud.GetComponentsInChildren<engine::Text>(true)) {
        if (t->GetObject().Name() == name) return t;
    }
    return nullptr;
}

engine::UiImage* FindImageBelow(const engine::Object& hud, std::string_view name) {
    for (engine::UiImage* i : hud.GetComponentsInChildren<engine::UiImage>(true)) {
        if (i->GetObject().Name() == name) return i;
    }
    return nullptr;
}

engine::Text& MakeText(engine::Transform& parent, const char* name, engine::Vec2 anchor, engine::Vec2 pivot,
                       engine::Vec2 position, engine::Vec2 size, float fontSize, engine::TextAnchor alignment,
                       const engine::Color& color) {
    engine::RectTransform& rt = engine::CreateUiObject(name, &parent);
    rt.Set(anchor, anchor, pivot, position, size);
    auto* text = rt.GetObject().AddComponent<engine::Text>();
    text->fontSize = fontSize;
    text->alignment = alignment;
    text->color = color;
    text->raycastTarget = false;
    return *text;
}

std::shared_ptr<engine::Sprite> BarSprite() {
    // Built on the first call and then shared, so a change to this sprite would show in every bar
    // that uses it.
    static std::shared_ptr<engine::Sprite> sprite = engine::Sprite::Create(engine::Texture2D::White());
    return sprite;
}

void PrepareBarBack(engine::UiImage* image) {
    if (!image) return;
    // A picture set by the content is kept, while the image type is overwritten in either case.
    if (!image->sprite) image->sprite = BarSprite();
    image->type = engine::UiImage::Type::Simple;
}

void PrepareBarFill(engine::UiImage* image) {
    if (!image) return;
    if (!image->sprite) image->sprite = BarSprite();
    image->type = engine::UiImage::Type::Filled;
    image->fillMethod = engine::UiImage::FillMethod::Horizontal;
    image->fillOrigin = 0;
}

HUDController* ControllerOf(const engine::Component& part) { return part.GetComponent<HUDController>(); }

}  // namespace game::hud
