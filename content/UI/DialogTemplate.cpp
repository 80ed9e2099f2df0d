/*
 * Builds the modal dialog's object tree in code: canvas, backdrop, window, then the window's texts
 * and buttons. The backdrop object carries both the dimming image with its button and the
 * ModalDialog component that is returned. Texts and labels are created empty. The object names are
 * part of the contract with ModalDialog, so renaming a part here means changing its lookup too.
 */
#include "content/UI/DialogTemplate.h"

#include "content/UI/HudWidgets.h"
#include "engine/Core/Scene.h"
#include "engine/UI/Button.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasScaler.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"
#include "game/UI/Common/ModalDialog.h"
#include "game/UI/Common/PointerBlocker.h"

namespace content {
namespace {

using engine::Color;
using engine::TextAnchor;
using engine::Vec2;
using namespace content::ui;

constexpr int DialogSortingOrder = 3000;  // above the HUD and the menus, below notifications
const Vec2 WindowSize{960.0f, 460.0f};
const Color Accent{0.95f, 0.75f, 0.2f, 1.0f};

}  // namespace

game::ModalDialog* CreateModalDialog(engine::Scene& scene) {
    engine::Object* canvasObject = scene.CreateObject("ModalDialogCanvas");
    // The backdrop stretches to its parent's rectangle, so the canvas object needs a RectTransform
    // before any child is made.
    engine::EnsureRectTransform(*canvasObject);
    canvasObject->AddComponent<engine::Canvas>()->SetSortingOrder(DialogSortingOrder);
    canvasObject->AddComponent<engine::CanvasScaler>();

    engine::RectTransform& backdrop = Stretch("ModalDialog", canvasObject->GetTransform());
    engine::UiImage& dim = AddImage(backdrop, Color{0.0f, 0.0f, 0.0f, 0.62f}, nullptr, true);
    auto* backdropButton = backdrop.GetObject().AddComponent<engine::Button>();
    backdropButton->targetGraphic = &dim;
    // The backdrop never changes its look, whether it can be tapped or not.
    backdropButton->colors.highlightedColor = backdropButton->colors.pressedColor = Color::White;
    backdropButton->colors.disabledColor = Color::White;

    const Vec2 centre{0.5f, 0.5f};
    engine::RectTransform& window = Place("Window", backdrop.GetTransform(), centre, centre, {0.0f, 0.0f}, WindowSize);
    AddImage(window, Color{0.12f, 0.13f, 0.16f, 1.0f}, nullptr, true);
    // The window is a child of the backdrop and so sits under its button; the pointer-catching
    // image and this blocker stand between the window's contents and that button.
    window.GetObject().AddComponent<game::PointerBlocker>();
    AddImage(Place("AccentBar", window.GetTransform(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {WindowSize.x, 8.0f}),
             Accent);
    // Anchor and pivot are both top centre, so y is the gap below the window's top edge. The title
    // covers 34 to 98 and the message 116 to 306, which leaves 154 of the 460 units for the
    // buttons.
    AddText(Place("TitleText", window.GetTransform(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -34.0f}, {WindowSize.x - 80.0f, 64.0f}),
            "", 46.0f, TextAnchor::MiddleCenter, engine::FontStyle::Bold, Accent);
    AddText(Place("MessageText", window.GetTransform(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -116.0f},
                  {WindowSize.x - 100.0f, 190.0f}),
            "", 32.0f, TextAnchor::UpperCenter, engine::FontStyle::Normal, Color{0.9f, 0.91f, 0.93f, 1.0f});

    const Vec2 bottom{0.5f, 0.0f};
    // Anchored to the bottom edge with a centred pivot, so the position is that of the button's
    // middle. Position and size come from ModalDialog's constants, which keeps this layout and the
    // class in step.
    AddButton(Place("ConfirmButton", window.GetTransform(), bottom, centre, game::ModalDialog::ConfirmDualButtonPosition,
                    game::ModalDialog::DualButtonSize),
              Accent, "ConfirmLabel", "", 34.0f, Color{0.08f, 0.08f, 0.08f, 1.0f});
    AddButton(Place("CancelButton", window.GetTransform(), bottom, centre, game::ModalDialog::CancelDualButtonPosition,
                    game::ModalDialog::DualButtonSize),
              Color{0.3f, 0.31f, 0.35f, 1.0f}, "CancelLabel", "", 34.0f, Color::White);

    // Last, so it finds every part by name when it wakes.
    return backdrop.GetObject().AddComponent<game::ModalDialog>();
}

}  // namespace content
