/*
 * Builds the hidden controls window and hands its parts to a game::ControlsScreen component. One
 * pass over the player actions places a label and a row of slot buttons for each, stores pointers
 * to them in a Row and appends that row to the screen, so rows follow the action values. The
 * status line and the reset button are passed over as pointers too; only the close button gets its
 * listener here, and it calls back into the menu.
 */
#include "content/UI/ControlsScreen.h"

#include "content/UI/HudWidgets.h"
#include "engine/Core/Object.h"
#include "engine/UI/Button.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"
#include "game/Systems/ActionMap.h"
#include "game/UI/Menu/ControlsScreen.h"
#include "game/UI/Menu/MenuManager.h"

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
    // The panel is inactive from here on and is returned that way, so whoever opens it has to
    // activate it.
    panelObject.SetActive(false);
    AddImage(panel, Color{0, 0, 0, 0.55f}, nullptr, true);
    engine::RectTransform& window = Place("Window", panel.GetTransform(), centre, centre, {0, 0}, {1540, 940});
    AddImage(window, Color{0.09f, 0.1f, 0.13f, 0.97f}, nullptr, true);
    engine::Transform& w = window.GetTransform();
    AddText(Place("Title", w, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -24}, {1200, 70}), "Controls", 50, TextAnchor::MiddleCenter,
            engine::FontStyle::Bold, gold);
    auto* screen = panelObject.AddComponent<game::ControlsScreen>();
    // Two columns of rows: the action's label, then a button per binding slot.
    constexpr int PerColumn = (game::PlayerActionCount + 1) / 2;
    constexpr float RowHeight = 40.0f, SlotWidth = 160.0f, LabelWidth = 250.0f;
    for (int i = 0; i < game::PlayerActionCount; ++i) {
        const auto action = static_cast<game::PlayerAction>(i);
        const float x = i < PerColumn ? 30.0f : 780.0f;
        // The modulo restarts the second column at the top. With 25 actions PerColumn is 13:
        // action 12 ends the left column at -600 and action 13 starts the right one at -120.
        const float y = -120.0f - RowHeight * static_cast<float>(i % PerColumn);
        game::ControlsScreen::Row row;
        row.action = action;
        // Three slots make a row 730 wide, so the left column ends at 760, before the right one
        // starts at 780, which ends at 1510 in a 1540 window. This 3 and MaxSlots have to agree.
        engine::RectTransform& line = Place(std::string("Row_") + std::string(game::ActionMap::Name(action)), w,
                                            {0.0f, 1.0f}, {0.0f, 0.5f}, {x, y}, {LabelWidth + 3 * SlotWidth, RowHeight - 4});
        row.label = &AddText(Place("ActionLabel", line.GetTransform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {0, 0}, {LabelWidth, 36}),
                             std::string(game::ActionMap::LabelKey(action)), 20, TextAnchor::MiddleLeft,
                             engine::FontStyle::Normal, Color{0.88f, 0.9f, 0.93f, 1.0f});
        row.label->horizontalOverflow = engine::Text::HorizontalOverflow::Overflow;
        for (int slot = 0; slot < game::ActionMap::MaxSlots; ++slot) {
            engine::RectTransform& cell = Place("Slot" + std::to_string(slot + 1), line.GetTransform(), {0.0f, 0.5f},
                                                {0.0f, 0.5f}, {LabelWidth + SlotWidth * static_cast<float>(slot), 0},
                                                {SlotWidth - 6, 34});
            // The label name "Binding" is what the FindChild calls below look up, and their result
            // is used unchecked, so rename all of them together.
            engine::Button& b = AddButton(cell, Color{0.17f, 0.19f, 0.24f, 1.0f}, "Binding", "", 14, Color::White);
            // Long pad names take two lines.
            auto* slotText = b.GetObject().FindChild("Binding")->GetComponent<engine::Text>();
            slotText->lineSpacing = 0.85f;
            slotText->verticalOverflow = engine::Text::VerticalOverflow::Overflow;
            row.slots[static_cast<size_t>(slot)] = &b;
            row.slotTexts[static_cast<size_t>(slot)] = b.GetObject().FindChild("Binding")->GetComponent<engine::Text>();
        }
        screen->rows.push_back(std::move(row));
    }
    screen->statusText = &AddText(Place("Status", w, {0.5f, 0.0f}, centre, {0, 135}, {1200, 40}), "", 26,
                                  TextAnchor::MiddleCenter, engine::FontStyle::Normal, Color{1.0f, 0.75f, 0.45f, 1.0f});
    screen->resetButton = &AddButton(Place("ResetControlsButton", w, {0.5f, 0.0f}, centre, {-200, 60}, {360, 84}),
                                     Color{0.3f, 0.31f, 0.35f, 1.0f}, "Label", "Reset to defaults", 30, Color::White);

    // The listener holds a Ref instead of a raw pointer and tests it on each click, so a click
    // with no menu left does nothing.
    engine::Ref<game::MenuManager> owner(&menu);
    engine::Button& close = AddButton(Place("CloseControlsButton", w, {0.5f, 0.0f}, centre, {200, 60}, {360, 84}), gold,
                                      "Label", "Close", 36, Color{0.08f, 0.08f, 0.08f, 1.0f});
    close.onClick.AddListener(&menu, "OnCloseControlsPressed", [owner] {
        if (game::MenuManager* m = owner.Get()) m->OnCloseControlsPressed();
    });
    return &panelObject;
}

}  // namespace content
