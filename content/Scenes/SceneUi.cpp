/*
 * Creates the canvases, panels, labels and buttons of the scenes' screens, each as a new object
 * with its rectangle and component already set. Panels and labels are placed by a single anchor
 * point and a fixed size, while a backdrop stretches with its parent. A button is put together
 * from a panel and a label. The returned references point to components owned by their objects, so
 * they are valid only as long as those exist.
 */
#include "content/Scenes/SceneUi.h"

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/UI/Button.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasScaler.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"

namespace content {

using engine::Vec2;

engine::Object* MakeCanvas(engine::Scene& scene, const std::string& name, int order) {
    engine::Object* o = scene.CreateObject(name);
    engine::EnsureRectTransform(*o);
    auto* canvas = o->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(order);
    auto* scaler = o->AddComponent<engine::CanvasScaler>();
    scaler->referenceResolution = {1920, 1080};
    // Halfway between fitting the width and fitting the height, for windows that are not 16:9.
    scaler->matchWidthOrHeight = 0.5f;
    return o;
}

engine::UiImage& MakePanel(engine::Transform& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                           const engine::Color& color) {
    engine::RectTransform& rt = engine::CreateUiObject(name, &parent);
    // The same point serves as both anchor corners, so the rectangle keeps its size when the
    // parent changes; the centre pivot makes the position that of its middle.
    rt.Set(anchor, anchor, {0.5f, 0.5f}, position, size);
    auto* image = rt.GetObject().AddComponent<engine::UiImage>();
    image->color = color;
    return *image;
}

engine::UiImage& MakeBackdrop(engine::Transform& parent, const std::string& name, const engine::Color& color) {
    engine::RectTransform& rt = engine::CreateUiObject(name, &parent);
    rt.StretchToParent();
    auto* image = rt.GetObject().AddComponent<engine::UiImage>();
    image->color = color;
    return *image;
}

engine::Text& MakeLabel(engine::Transform& parent, const std::string& name, const std::string& text, float fontSize,
                        Vec2 anchor, Vec2 position, Vec2 size, engine::TextAnchor alignment, const engine::Color& color) {
    engine::RectTransform& rt = engine::CreateUiObject(name, &parent);
    rt.Set(anchor, anchor, {0.5f, 0.5f}, position, size);
    auto* label = rt.GetObject().AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = alignment;
    label->color = color;
    // Labels let the pointer through. Otherwise the text on a button, which covers all of it,
    // would catch the click meant for the panel behind.
    label->raycastTarget = false;
    return *label;
}

engine::Button& MakeButton(engine::Transform& parent, const std::string& name, const std::string& label, Vec2 anchor,
                           Vec2 position, Vec2 size, std::function<void()> onClick) {
    engine::UiImage& back = MakePanel(parent, name, anchor, position, size, {0.12f, 0.14f, 0.18f, 0.88f});
    auto* button = back.GetObject().AddComponent<engine::Button>();
    // The text size follows the button's height: 110 high gives 49.5.
    MakeLabel(back.GetTransform(), "Label", label, size.y * 0.45f, {0.5f, 0.5f}, {0, 0}, size,
              engine::TextAnchor::MiddleCenter, {1.0f, 0.92f, 0.7f, 1});
    button->onClick.AddListener(button, "click", std::move(onClick));
    return *button;
}

}  // namespace content
