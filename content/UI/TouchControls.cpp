/*
 * Builds the on-screen touch layer as one canvas that stays inactive until it is complete.
 * BuildTouchControls adds the input hub, a look area, a walking group, a driving group and two
 * buttons that belong to neither group. The helpers below place each widget, give it a disc image
 * and set the fields of its component. Activating the canvas comes last, so the components wake
 * with their fields and the visibility lists already filled in.
 */
#include "content/UI/TouchControls.h"

#include <cmath>
#include <memory>

#include "content/UI/HudWidgets.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasScaler.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"
#include "game/Systems/MobileInputState.h"
#include "game/UI/Mobile/MobileButton.h"
#include "game/UI/Mobile/MobileControlsPlatformToggle.h"
#include "game/UI/Mobile/MobileControlsVisibility.h"
#include "game/UI/Mobile/TouchLookArea.h"
#include "game/UI/Mobile/VirtualJoystick.h"
#include "game/UI/Mobile/VirtualLookJoystick.h"

namespace content {
namespace {

using engine::Color;
using engine::RectTransform;
using engine::Transform;
using engine::Vec2;
using Action = game::MobileButton::ActionType;
using namespace content::ui;

// A filled disc with a soft rim, white (tinted by the image colour).
std::shared_ptr<engine::Sprite> DiscSprite() {
    // The disc is drawn once and kept for the life of the program; later calls hand out the same
    // sprite, so buttons, stick bases and knobs share one texture and differ only in image colour.
    static std::shared_ptr<engine::Sprite> sprite;
    if (sprite) return sprite;
    constexpr int Size = 128;
    auto texture = engine::Texture2D::Create(Size, Size);
    texture->name = "TouchDisc";
    // The middle of the pixel grid is 63.5 for 128 pixels, so pixels 63 and 64 are equally far
    // from it and the disc comes out symmetrical.
    const float c = (Size - 1) * 0.5f;
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const float d = std::hypot(x - c, y - c);
            // Alpha is the distance left to the radius, cut to 0..1, so the edge fades over the
            // last pixel. At d = 63 it is 0.5, near the middle it is capped at 1, and in the
            // corners, where d is about 89.8, it is 0.
            const float a = std::clamp(c - d, 0.0f, 1.0f);
            texture->SetPixel(x, y, Color{1.0f, 1.0f, 1.0f, a});
        }
    }
    texture->Apply();
    sprite = engine::Sprite::Create(texture);
    return sprite;
}

// Alpha of about one half lets the street show through; buttons that pass no fill of their own get
// this one.
const Color TouchButtonFill{0.08f, 0.08f, 0.1f, 0.55f};
const Color ButtonLabel{1.0f, 1.0f, 1.0f, 0.92f};

// The pivot is the middle, so `position` is the button's centre measured from the anchor. FIRE at
// {-210, 360} with size 210 covers 105 to 315 units from the right edge. The label scales with the
// button: 210 gives a font size of 50.4.
game::MobileButton& AddTouchButton(Transform& parent, const char* name, Vec2 anchor, Vec2 position, float size,
                                   const char* label, Action action, bool isHold, const Color& fill = TouchButtonFill) {
    RectTransform& rt = Place(name, parent, anchor, {0.5f, 0.5f}, position, {size, size});
    AddImage(rt, fill, DiscSprite(), true);
    AddText(Stretch("Label", rt.GetTransform()), label, size * 0.24f, engine::TextAnchor::MiddleCenter,
            engine::FontStyle::Bold, ButtonLabel);
    auto* button = rt.GetObject().AddComponent<game::MobileButton>();
    button->action = action;
    button->isHold = isHold;
    return *button;
}

// Works for any component with `handle`, `rectTransform` and `maxRadius` fields, which is how the
// move stick and the look stick share it. The knob is 0.42 of the base: 126 units on a base of
// 300, 84 on one of 200.
template <typename Stick>
Stick& AddStick(Transform& parent, const char* name, Vec2 anchor, Vec2 position, float size, float radius) {
    RectTransform& rt = Place(name, parent, anchor, {0.5f, 0.5f}, position, {size, size});
    AddImage(rt, Color{0.08f, 0.08f, 0.1f, 0.4f}, DiscSprite(), true);
    RectTransform& knob = Place("Handle", rt.GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, Vec2(size * 0.42f));
    AddImage(knob, Color{0.95f, 0.95f, 0.95f, 0.7f}, DiscSprite());
    // The object is switched off while the component is added, so the stick cannot wake before its
    // three fields are set, even if a caller passes an active parent.
    rt.GetObject().SetActive(false);
    auto* stick = rt.GetObject().AddComponent<Stick>();
    stick->handle = &knob;
    stick->rectTransform = &rt;
    stick->maxRadius = radius;
    // This sets only the object's own flag. Under the canvas that is still inactive, the stick
    // waits for the canvas to be activated.
    rt.GetObject().SetActive(true);
    return *stick;
}

// The group fills its parent, so corner anchors inside it still mean the corners of the whole
// canvas, and switching the group off hides the set in one step.
engine::Object& Group(Transform& parent, const char* name) {
    RectTransform& rt = Stretch(name, parent);
    return rt.GetObject();
}

// Offsets count from the bottom corners, negative x going left from the right edge. SPRINT and
// FIRE are marked as hold buttons; the others here are not.
void BuildOnFoot(Transform& group) {
    const Vec2 bottomLeft{0.0f, 0.0f}, bottomRight{1.0f, 0.0f};
    AddStick<game::VirtualJoystick>(group, "MoveJoystick", bottomLeft, {270.0f, 270.0f}, 300.0f, 110.0f);
    AddTouchButton(group, "SprintButton", bottomLeft, {500.0f, 440.0f}, 130.0f, "RUN", Action::Sprint, true);
    const Color fireFill{0.55f, 0.08f, 0.06f, 0.6f};
    AddTouchButton(group, "FireButton", bottomRight, {-210.0f, 360.0f}, 210.0f, "FIRE", Action::Fire, true, fireFill);
    AddTouchButton(group, "AimButton", bottomRight, {-440.0f, 300.0f}, 140.0f, "AIM", Action::Aim, false);
    AddTouchButton(group, "JumpButton", bottomRight, {-200.0f, 590.0f}, 140.0f, "JUMP", Action::Jump, false);
    AddTouchButton(group, "ReloadButton", bottomRight, {-400.0f, 500.0f}, 120.0f, "R", Action::Reload, false);
    AddTouchButton(group, "InteractButton", bottomRight, {-640.0f, 330.0f}, 130.0f, "USE", Action::Interact, false);
    AddTouchButton(group, "WeaponPrevButton", bottomRight, {-820.0f, 130.0f}, 100.0f, "<", Action::WeaponPrev, false);
    AddTouchButton(group, "WeaponNextButton", bottomRight, {-660.0f, 130.0f}, 100.0f, ">", Action::WeaponNext, false);
}

// Every button here is a hold button except EXIT. The group covers the same corners as the walking
// set, so the two would overlap if shown together.
void BuildVehicle(Transform& group) {
    const Vec2 bottomLeft{0.0f, 0.0f}, bottomRight{1.0f, 0.0f};
    AddTouchButton(group, "SteerLeftButton", bottomLeft, {170.0f, 240.0f}, 210.0f, "<", Action::VehicleLeft, true);
    AddTouchButton(group, "SteerRightButton", bottomLeft, {410.0f, 240.0f}, 210.0f, ">", Action::VehicleRight, true);
    const Color gasFill{0.1f, 0.45f, 0.12f, 0.6f};
    const Color brakeFill{0.55f, 0.08f, 0.06f, 0.6f};
    AddTouchButton(group, "GasButton", bottomRight, {-210.0f, 360.0f}, 220.0f, "GAS", Action::VehicleGas, true, gasFill);
    AddTouchButton(group, "BrakeButton", bottomRight, {-450.0f, 300.0f}, 180.0f, "BRAKE", Action::VehicleBrake, true,
                   brakeFill);
    AddTouchButton(group, "ReverseButton", bottomRight, {-420.0f, 520.0f}, 130.0f, "REV", Action::VehicleReverse, true);
    AddTouchButton(group, "HornButton", bottomRight, {-210.0f, 600.0f}, 130.0f, "HORN", Action::VehicleHorn, true);
    AddTouchButton(group, "RearViewButton", bottomRight, {-640.0f, 340.0f}, 120.0f, "BACK", Action::VehicleRearView, true);
    AddTouchButton(group, "ExitCarButton", bottomRight, {-620.0f, 520.0f}, 130.0f, "EXIT", Action::EnterExit, false);
    // The stick spans x 620 to 820, to the right of the steering buttons, which end at 515.
    AddStick<game::VirtualLookJoystick>(group, "LookJoystick", bottomLeft, {720.0f, 220.0f}, 200.0f, 80.0f);
}

}  // namespace

engine::Object* BuildTouchControls(engine::Scene& scene) {
    engine::Object* canvasObject = scene.CreateObject("TouchControls");
    // Inactive from the start, so nothing added below wakes while the layer is half built.
    canvasObject->SetActive(false);
    engine::EnsureRectTransform(*canvasObject);
    canvasObject->AddComponent<engine::Canvas>()->SetSortingOrder(TouchControlsSortingOrder);
    canvasObject->AddComponent<engine::CanvasScaler>();
    // First, so a desktop switches the layer off before anything below it wakes.
    canvasObject->AddComponent<game::MobileControlsPlatformToggle>();
    Transform& root = canvasObject->GetTransform();

    engine::CreateUiObject("MobileInputState", &root).GetObject().AddComponent<game::MobileInputState>();

    // The look area lies under the buttons: a finger that misses a button turns the view.
    RectTransform& look = engine::CreateUiObject("TouchLookArea", &root);
    // The area runs from 45% of the width to the right edge over the full height, x 864 to 1920 on
    // a canvas 1920 wide. Zero offsets make it match the anchors exactly.
    look.SetAnchors({0.45f, 0.0f}, {1.0f, 1.0f});
    look.SetOffsetMin({0, 0});
    look.SetOffsetMax({0, 0});
    AddImage(look, Color{0, 0, 0, 0}, nullptr, true);
    look.GetObject().AddComponent<game::TouchLookArea>();

    engine::Object& onFoot = Group(root, "OnFoot");
    BuildOnFoot(onFoot.GetTransform());
    engine::Object& vehicle = Group(root, "Vehicle");
    BuildVehicle(vehicle.GetTransform());

    const Vec2 topRight{1.0f, 1.0f};
    AddTouchButton(root, "MapButton", topRight, {-100.0f, -260.0f}, 120.0f, "MAP", Action::ToggleMap, false);
    AddTouchButton(root, "EnterToMainMenu", topRight, {-240.0f, -260.0f}, 100.0f, "||", Action::EnterToMainMenu, false);

    // The look area is listed with the walking set, so it goes away in a car, where the driving
    // group brings its own look stick. The map and menu buttons are in neither list. Both lists
    // must be filled before the canvas is activated.
    auto* visibility = canvasObject->AddComponent<game::MobileControlsVisibility>();
    visibility->onFootOnly = {&onFoot, &look.GetObject()};
    visibility->vehicleOnly = {&vehicle};
    canvasObject->SetActive(true);
    return canvasObject;
}

}  // namespace content
