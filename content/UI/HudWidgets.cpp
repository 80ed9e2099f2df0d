/*
 * Thin builders that create UI objects, or add images, texts and buttons to them, and return
 * references for further setup. Place and Stretch make the rectangle; the Add functions then put
 * components on the object that owns it.
 */
#include "content/UI/HudWidgets.h"

#include "engine/UI/Button.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"

namespace content::ui {

engine::RectTransform& Place(const std::string& name, engine::Transform& parent, engine::Vec2 anchor,
                             engine::Vec2 pivot, engine::Vec2 position, engine::Vec2 size) {
    engine::RectTransform& rt = engine::CreateUiObject(name, &parent);
    // Passing the anchor as both minimum and maximum makes size the real size, independent of the
    // parent's.
    rt.Set(anchor, anchor, pivot, position, size);
    return rt;
}

engine::RectTransform& Stretch(const std::string& name, engine::Transform& parent, float inset) {
    engine::RectTransform& rt = engine::CreateUiObject(name, &parent);
    rt.StretchToParent();
    rt.SetOffsetMin(engine::Vec2(inset));
    // The maximum offset is counted from the parent's top right corner, so it is negative to move
    // inwards: an inset of 10 in a 400 x 300 parent leaves 380 x 280.
    rt.SetOffsetMax(engine::Vec2(-inset));
    return rt;
}

engine::UiImage& AddImage(engine::RectTransform& rt, const engine::Color& color,
                          std::shared_ptr<engine::Sprite> sprite, bool catchesPointer) {
    auto* image = rt.GetObject().AddComponent<engine::UiImage>();
    image->color = color;
    image->sprite = std::move(sprite);
    image->raycastTarget = catchesPointer;
    return *image;
}

engine::Text& AddText(engine::RectTransform& rt, const std::string& text, float fontSize, engine::TextAnchor alignment,
                      engine::FontStyle style, const engine::Color& color) {
    auto* t = rt.GetObject().AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = alignment;
    t->fontStyle = style;
    t->color = color;
    // Keeps a label from taking the pointer away from the button it covers.
    t->raycastTarget = false;
    return *t;
}

engine::Button& AddButton(engine::RectTransform& rt, const engine::Color& fill, const std::string& labelName,
                          const std::string& label, float fontSize, const engine::Color& labelColor) {
    // The image is both the area that catches the pointer and the graphic the button tints.
    engine::UiImage& image = AddImage(rt, fill, nullptr, true);
    auto* button = rt.GetObject().AddComponent<engine::Button>();
    button->targetGraphic = &image;
    // Neutral greys, so one set of tints serves any fill colour.
    button->colors.highlightedColor = engine::Color{0.96f, 0.96f, 0.96f, 1.0f};
    button->colors.pressedColor = engine::Color{0.86f, 0.86f, 0.86f, 1.0f};
    button->colors.disabledColor = engine::Color{0.55f, 0.55f, 0.55f, 0.95f};
    AddText(Stretch(labelName, rt.GetTransform()), label, fontSize, engine::TextAnchor::MiddleCenter,
            engine::FontStyle::Bold, labelColor);
    return *button;
}

}  // namespace content::ui
