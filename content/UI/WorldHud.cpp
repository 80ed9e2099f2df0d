/*
 * Builds the HUD of the world as an inactive canvas, fills it and wakes it at the end. The gauges
 * go under "HUDRoot", while the crosshair, the arrest text and the death screen hang directly on
 * the canvas. Each builder places its elements from a screen edge or the centre and hands some of
 * them, with sprites and colours, to the HUD controller; the rest are only created under their
 * object names. The controller must therefore exist before the builders run and must not wake
 * until they are done.
 */
#include "content/UI/WorldHud.h"

#include "content/UI/HudSprites.h"
#include "content/UI/HudWidgets.h"
#include "content/UI/NotificationProfiles.h"
#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/UI/Button.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasScaler.h"
#include "engine/UI/HorizontalLayoutGroup.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"
#include "game/UI/HUDController.h"

namespace content {
namespace {

using engine::Color;
using engine::RectTransform;
using engine::TextAnchor;
using engine::Transform;
using engine::Vec2;
using namespace content::ui;

// Far below the touch layer's 1500, so the touch controls draw over the HUD.
constexpr int HudSortingOrder = 10;
constexpr float Margin = 36.0f;  // from the screen edges

const Color BarBack{0.03f, 0.03f, 0.04f, 0.72f};
const Color HealthColor{0.88f, 0.17f, 0.17f, 1.0f};
const Color ArmorColor{0.28f, 0.58f, 1.0f, 1.0f};
const Color MoneyColor{0.48f, 0.95f, 0.45f, 1.0f};
const Color ArrestColor{1.0f, 0.9f, 0.2f, 1.0f};
const Color Backing{0.0f, 0.0f, 0.0f, 0.5f};
const Color LineColor{1.0f, 0.93f, 0.74f, 1.0f};

// A bar: a dark back with a fill inset inside it. Returns the back; `fill` receives the fill.
engine::UiImage& Bar(Transform& parent, const char* backName, const char* fillName, Vec2 anchor, Vec2 pivot,
                     Vec2 position, Vec2 size, const Color& color, engine::UiImage*& fill) {
    // The fill is a child of the back, so it draws on top and moves with it; the inset leaves a
    // dark frame around the colour.
    RectTransform& back = Place(backName, parent, anchor, pivot, position, size);
    engine::UiImage& backImage = AddImage(back, BarBack);
    fill = &AddImage(Stretch(fillName, back.GetTransform(), 3.0f), color);
    return backImage;
}

// A text with its own dark backing drawn first on the same object, so the line reads over any
// street; both show and hide together.
engine::Text& BackedText(Transform& parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size,
                         const std::string& text, float fontSize, TextAnchor alignment, const Color& color) {
    RectTransform& rt = Place(name, parent, anchor, pivot, position, size);
    AddImage(rt, Backing);
    return AddText(rt, text, fontSize, alignment, engine::FontStyle::Bold, color);
}

// Icons and bars are lined up by their centres: the heart starts 28 below the top and is 48 high,
// the bar starts at 38 and is 28 high, so both centre on 52. The armour row repeats this 58 units
// lower, centred on 110.
void BuildVitals(Transform& root, game::HUDController& hud, const HudSprites& sprites) {
    const Vec2 topLeft{0.0f, 1.0f};
    // One pointer serves both bars. Each Bar call overwrites it, so it has to be stored in the
    // controller before the next call.
    engine::UiImage* fill = nullptr;
    RectTransform& heart = Place("HealthIcon", root, topLeft, topLeft, {Margin, -28.0f}, {48.0f, 48.0f});
    hud.Vitals().healthIconImage = &AddImage(heart, Color::White, sprites.heart);
    hud.Vitals().healthBarBack = &Bar(root, "HealthBarBack", "PlayerHealthFill", topLeft, topLeft, {Margin + 60.0f, -38.0f},
                             {340.0f, 28.0f}, HealthColor, fill);
    hud.Vitals().healthBarFill = fill;

    RectTransform& shield = Place("ArmorIcon", root, topLeft, topLeft, {Margin, -86.0f}, {48.0f, 48.0f});
    hud.Vitals().armorIconImage = &AddImage(shield, Color::White, sprites.shield);
    hud.Vitals().armorBarBack = &Bar(root, "ArmorBarBack", "PlayerArmorFill", topLeft, topLeft, {Margin + 60.0f, -96.0f},
                            {340.0f, 28.0f}, ArmorColor, fill);
    hud.Vitals().armorBarFill = fill;

    // The faction icon sits under the bars; the faction line moves below it when it shows.
    RectTransform& icon = Place("FractionImage", root, topLeft, topLeft, {Margin, -150.0f}, {72.0f, 72.0f});
    // Keeps a sprite that is not square from being stretched to the 72 x 72 box.
    AddImage(icon, Color::White).preserveAspect = true;
    BackedText(root, "FactionText", topLeft, topLeft, {Margin, -150.0f}, {440.0f, 40.0f}, "", 28.0f,
               TextAnchor::MiddleCenter, LineColor);
    // The first height is that of the icon itself, for a line shown alone. The second clears the
    // icon: 150 + 72 high + a gap of 8 = 230. Change these together with the icon's position or
    // size.
    hud.Status().factionTextNeutralY = -150.0f;
    hud.Status().factionTextWithIconY = -230.0f;
    hud.Status().factionCopSprite = sprites.copBadge;
    hud.Status().factionGangsterSprite = sprites.gangSkull;
}

// Both rows are anchored to the top right and aligned right, so a longer amount grows to the left
// and the dollar sign moves with it.
void BuildMoneyAndStars(Transform& root, game::HUDController& hud, const HudSprites& sprites) {
    const Vec2 topRight{1.0f, 1.0f};
    RectTransform& line = Place("MoneyLine", root, topRight, topRight, {-Margin, -22.0f}, {560.0f, 68.0f});
    engine::HorizontalLayoutGroup* row = line.GetObject().AddComponent<engine::HorizontalLayoutGroup>();
    row->childAlignment = TextAnchor::MiddleRight;
    // Without this the row would share its spare width between the sign and the amount and pull
    // them apart.
    row->childForceExpandWidth = false;
    row->spacing = 4.0f;
    AddText(engine::CreateUiObject("MoneySign", &line.GetTransform()), "$", 56.0f, TextAnchor::MiddleRight,
            engine::FontStyle::Bold, MoneyColor);
    AddText(engine::CreateUiObject("moneyText", &line.GetTransform()), "0", 56.0f, TextAnchor::MiddleRight,
            engine::FontStyle::Bold, MoneyColor);

    // Wide enough for exactly four stars and three gaps: 224 + 24 = 248 units. The star size and
    // spacing below have to match these numbers.
    RectTransform& stars = Place("WantedStars", root, topRight, topRight, {-Margin, -100.0f}, {4 * 56.0f + 3 * 8.0f, 56.0f});
    engine::HorizontalLayoutGroup* starRow = stars.GetObject().AddComponent<engine::HorizontalLayoutGroup>();
    starRow->childAlignment = TextAnchor::MiddleRight;
    // The row only positions the stars; it neither resizes nor spreads them, so each keeps the 56
    // x 56 set in the loop.
    starRow->childControlWidth = starRow->childControlHeight = false;
    starRow->childForceExpandWidth = starRow->childForceExpandHeight = false;
    starRow->spacing = 8.0f;
    for (int i = 0; i < 4; ++i) {
        RectTransform& star = engine::CreateUiObject(engine::Str("WantedStar{}", i + 1), &stars.GetTransform());
        star.SetSizeDelta({56.0f, 56.0f});
        // The first star starts lit and the other three unlit. The controller gets the same two
        // sprites below.
        AddImage(star, Color::White, i == 0 ? sprites.starActive : sprites.starInactive);
    }
    hud.Wanted().wantedActiveSprite = sprites.starActive;
    hud.Wanted().wantedInactiveSprite = sprites.starInactive;
}

// The bar starts 122 below the top edge, just under the arrest text, which starts at 70 and is 50
// high. Nothing is assigned to the controller here, so the bar is known only by its object names.
void BuildArrestBar(Transform& root) {
    const Vec2 top{0.5f, 1.0f};
    engine::UiImage* fill = nullptr;
    Bar(root, "ArrestBarBack", "ArrestBarFill", top, top, {0.0f, -122.0f}, {520.0f, 22.0f}, ArrestColor, fill);
}

void BuildWeapon(Transform& root, game::HUDController& hud) {
    const Vec2 bottomRight{1.0f, 0.0f};
    RectTransform& icon = Place("WeaponIcon", root, bottomRight, bottomRight, {-Margin, 40.0f}, {200.0f, 100.0f});
    hud.Weapon().weaponIconImage = &AddImage(icon, Color::White);
    hud.Weapon().ammoText = &BackedText(root, "AmmoText", bottomRight, bottomRight, {-Margin - 216.0f, 48.0f}, {300.0f, 84.0f},
                               "0/0", 56.0f, TextAnchor::MiddleCenter, Color::White);
    hud.Weapon().weaponNameText = &BackedText(root, "WeaponName", bottomRight, bottomRight, {-Margin, 150.0f}, {516.0f, 48.0f},
                                     "", 30.0f, TextAnchor::MiddleCenter, Color{0.92f, 0.92f, 0.92f, 1.0f});
}

// Uses the same corner as the weapon block, so the two overlap if both are shown.
void BuildVehicle(Transform& root, game::HUDController& hud, const HudSprites& sprites) {
    const Vec2 bottomRight{1.0f, 0.0f};
    BackedText(root, "VehicleSpeedText", bottomRight, bottomRight, {-Margin, 40.0f}, {340.0f, 88.0f}, "0 km/h", 60.0f,
               TextAnchor::MiddleCenter, Color::White);
    AddText(Place("VehicleSpeedLabel", root, bottomRight, bottomRight, {-Margin, 130.0f}, {340.0f, 32.0f}), "SPEED",
            24.0f, TextAnchor::MiddleCenter, engine::FontStyle::Bold, Color{0.85f, 0.85f, 0.85f, 1.0f});
    const char* gears[] = {"VehicleGearR", "VehicleGearN", "VehicleGearD"};
    const char* letters[] = {"R", "N", "D"};
    for (int i = 0; i < 3; ++i) {
        // Gears run R, N, D from left to right, 62 units apart and 56 wide. Their right edges lie
        // 516, 454 and 392 from the screen edge; the speed box ends at 376, which leaves a gap of
        // 16 beside D.
        BackedText(root, gears[i], bottomRight, bottomRight, {-Margin - 356.0f - static_cast<float>(2 - i) * 62.0f, 56.0f},
                   {56.0f, 56.0f}, letters[i], 36.0f, TextAnchor::MiddleCenter, Color::White);
    }
    // The letters are created white; the controller holds the colours that tell the engaged gear
    // from the others.
    hud.Vehicle().vehicleGearActiveColor = Color{1.0f, 0.84f, 0.3f, 1.0f};
    hud.Vehicle().vehicleGearInactiveColor = Color{0.45f, 0.43f, 0.4f, 1.0f};
    // The icon's right edge is at 492 and the bar's left edge at 476, a gap of 16. Both are
    // centred 192 above the bottom: 168 + 24 and 180 + 12.
    AddImage(Place("vehicleHealthIcon", root, bottomRight, bottomRight, {-Margin - 456.0f, 168.0f}, {64.0f, 48.0f}),
             Color::White, sprites.car);
    engine::UiImage* fill = nullptr;
    Bar(root, "VehicleHealthBarBack", "HealthBarFill", bottomRight, bottomRight, {-Margin, 180.0f}, {440.0f, 24.0f},
        Color{0.95f, 0.6f, 0.15f, 1.0f}, fill);
}

// Hangs on the canvas and not on "HUDRoot", so hiding the root leaves the crosshair alone.
void BuildCrosshair(Transform& hudTransform) {
    RectTransform& cross = Place("Crosshair", hudTransform, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {48.0f, 48.0f});
    const Color dark{0.0f, 0.0f, 0.0f, 0.6f};
    // Four arms and a centre dot, given as centre and size. An arm at 14 with length 14 runs from
    // 7 to 21, which leaves a gap around the dot and stays inside the 48 unit box.
    const struct {
        Vec2 position, size;
    } bars[] = {{{0, 14}, {3, 14}}, {{0, -14}, {3, 14}}, {{14, 0}, {14, 3}}, {{-14, 0}, {14, 3}}, {{0, 0}, {4, 4}}};
    int i = 0;
    for (const auto& bar : bars) {
        const Vec2 centre{0.5f, 0.5f};
        // The shade is 3 units larger in both directions, a rim of 1.5 on each side, and is
        // created first so that its line draws over it. Shades do not reach neighbouring lines: an
        // arm's begins at 5.5 and the dot's ends at 3.5.
        AddImage(Place(engine::Str("Shade{}", i), cross.GetTransform(), centre, centre, bar.position, bar.size + Vec2(3.0f)),
                 dark);
        AddImage(Place(engine::Str("Line{}", i), cross.GetTransform(), centre, centre, bar.position, bar.size),
                 Color{1.0f, 1.0f, 1.0f, 0.95f});
        ++i;
    }
}

// On a canvas 1080 high the recovery panel covers 60 to 304 from the bottom and the large text 675
// to 865, which leaves the middle of the screen free.
void BuildOverlay(Transform& hudTransform) {
    const Vec2 centre{0.5f, 0.5f};
    AddText(Place("ArrestProgressText", hudTransform, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -70.0f}, {520.0f, 50.0f}),
            "ARRESTING", 32.0f, TextAnchor::MiddleCenter, engine::FontStyle::Bold, ArrestColor);
    // The overlay sits high and the recovery panel low, so the body the death camera looks down
    // at stays in view between them.
    AddText(Place("GameOverText", hudTransform, centre, centre, {0.0f, 230.0f}, {1400.0f, 190.0f}), "WASTED", 150.0f,
            TextAnchor::MiddleCenter, engine::FontStyle::Bold, Color{0.9f, 0.14f, 0.14f, 1.0f});

    // The HUD applies the panel's column layout and button sizes.
    RectTransform& panel =
        Place("DeathRespawnPanel", hudTransform, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 60.0f}, {640.0f, 244.0f});
    AddImage(panel, Color{0.0f, 0.0f, 0.0f, 0.38f}, nullptr, true);
    // The array order is the order of the children, and so of the buttons in the panel's column.
    // Labels start empty and no size is set here.
    const char* buttons[] = {"RespawnHospitalButton", "RespawnAdButton", "RespawnLoadButton"};
    for (const char* name : buttons) {
        RectTransform& rt = engine::CreateUiObject(name, &panel.GetTransform());
        AddButton(rt, Color{0.11f, 0.11f, 0.11f, 0.92f}, "Text", "", 34.0f, Color::White);
    }
}

}  // namespace

// Returns the controller, which sits on the canvas object itself and not on "HUDRoot".
game::HUDController* BuildWorldHud(engine::Scene& scene) {
    // Done before the HUD wakes, so the notification profile can already be found by name.
    // Building the HUD again does no harm, as names already registered are kept.
    RegisterUiResources();
    const HudSprites& sprites = GetHudSprites();

    engine::Object* hudObject = scene.CreateObject("HUD");
    // Built inactive: the controller wakes up once every element and assignment is in place.
    hudObject->SetActive(false);
    engine::EnsureRectTransform(*hudObject);
    hudObject->AddComponent<engine::Canvas>()->SetSortingOrder(HudSortingOrder);
    hudObject->AddComponent<engine::CanvasScaler>();
    Transform& hudTransform = hudObject->GetTransform();

    RectTransform& root = Stretch("HUDRoot", hudTransform);
    // Added while the object is inactive, so the builders can write to its groups before it starts
    // using them.
    auto* hud = hudObject->AddComponent<game::HUDController>();
    // The recovery panel offers the free way back beside the paid one.
    hud->GameOver().showAdRecoveryButton = true;
    BuildVitals(root.GetTransform(), *hud, sprites);
    BuildMoneyAndStars(root.GetTransform(), *hud, sprites);
    BuildArrestBar(root.GetTransform());
    hud->Status().interactText = &BackedText(root.GetTransform(), "InteractText", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 230.0f},
                                    {640.0f, 64.0f}, "", 34.0f, TextAnchor::MiddleCenter, Color::White);
    BuildWeapon(root.GetTransform(), *hud);
    BuildVehicle(root.GetTransform(), *hud, sprites);
    BuildCrosshair(hudTransform);
    BuildOverlay(hudTransform);

    // Has to stay last: an element or assignment added after this would come too late for the
    // controller's wake-up.
    hudObject->SetActive(true);
    return hud;
}

}  // namespace content
