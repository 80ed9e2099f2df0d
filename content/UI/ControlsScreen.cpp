#include "content/UI/ControlsScreen.h"

#include "content/UI/HudWidgets.h"
#include "engine/Core/Object.h"
#include "engine/UI/Button.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"
#include "game/UI/MenuManager.h"

namespace content {

using engine::Color;
using engine::TextAnchor;
using engine::Vec2;
using namespace content::ui;

engine::Object* BuildControlsPanel(engine::Transform& root, game::MenuManager& menu) {
    const Color gold{0.98f, 0.8f, 0.32f, 1.0f};
    const Vec2 centre{0.5f, 0.5f};
    engine::RectTransform& panel = Stretch("ControlsPanel", root);
    engine::Object& panelObject = panel.GetObject();
    panelObject.SetActive(false);
    AddImage(panel, Color{0, 0, 0, 0.55f}, nullptr, true);
    engine::RectTransform& window = Place("Window", panel.GetTransform(), centre, centre, {0, 0}, {1300, 940});
    AddImage(window, Color{0.09f, 0.1f, 0.13f, 0.97f}, nullptr, true);
    engine::Transform& w = window.GetTransform();
    AddText(Place("Title", w, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -24}, {1200, 70}), "Controls", 50, TextAnchor::MiddleCenter,
            engine::FontStyle::Bold, gold);
    engine::Ref<game::MenuManager> owner(&menu);
    engine::Button& close = AddButton(Place("CloseControlsButton", w, {0.5f, 0.0f}, centre, {0, 70}, {360, 84}), gold,
                                      "Label", "Close", 36, Color{0.08f, 0.08f, 0.08f, 1.0f});
    close.onClick.AddListener(&menu, "OnCloseControlsPressed", [owner] {
        if (game::MenuManager* m = owner.Get()) m->OnCloseControlsPressed();
    });
    return &panelObject;
}

}  // namespace content
