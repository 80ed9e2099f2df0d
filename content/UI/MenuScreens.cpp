/*
 * Assembles the main menu as one object tree: a canvas with the button column, the settings and
 * controls panels and a reset dialog, all tied to one MenuManager. The tree is built inactive, the
 * manager's pointers are filled in along the way, and BuildMainMenu switches it on last. Buttons
 * reach the manager through weak references, while the settings widgets are handed to a SettingsUI
 * component. The two template functions register builders by name, and the two guide functions
 * share page lists that are built once.
 */
#include "content/UI/MenuScreens.h"

#include <string>

#include "content/Localization/Translations.h"
#include "content/Systems/SaveContent.h"
#include "content/UI/ControlsScreen.h"
#include "content/UI/DialogTemplate.h"
#include "content/UI/HudWidgets.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Platform/Application.h"
#include "engine/UI/Button.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasScaler.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Slider.h"
#include "engine/UI/Text.h"
#include "engine/UI/Toggle.h"
#include "engine/UI/ToggleGroup.h"
#include "engine/UI/UiImage.h"
#include "game/Interaction/GuidanceSequenceConfig.h"
#include "game/UI/Common/ModalDialog.h"
#include "game/UI/Menu/MenuDecorations.h"
#include "game/UI/Menu/MenuManager.h"
#include "game/UI/Menu/SettingsUI.h"

namespace content {
namespace {

using engine::Color;
using engine::RectTransform;
using engine::TextAnchor;
using engine::Transform;
using engine::Vec2;
using namespace content::ui;

const Color Gold{0.98f, 0.8f, 0.32f, 1.0f};
const Color ButtonFill{0.12f, 0.14f, 0.18f, 0.9f};
const Color ButtonText{1.0f, 0.92f, 0.7f, 1.0f};
const Color PanelFill{0.09f, 0.1f, 0.13f, 0.97f};
const Color Soft{0.85f, 0.87f, 0.9f, 1.0f};
const Vec2 Centre{0.5f, 0.5f};

// The caption's size follows the button's height: 84 gives about 35 and the 110 of the play button
// about 46. `name` is the object's name and `label` the visible text, and the two may differ.
engine::Button& MenuButton(Transform& parent, const char* name, const char* label, Vec2 position, Vec2 size) {
    return AddButton(Place(name, parent, Centre, Centre, position, size), ButtonFill, "Label", label, size.y * 0.42f,
                     ButtonText);
}

// y is measured from the parent's top edge, negative downwards, and marks the row's middle. Giving
// the same y to the label and to its slider or toggle lines them up.
engine::Text& RowLabel(Transform& parent, const char* name, const char* text, float y) {
    return AddText(Place(name, parent, {0.0f, 1.0f}, {0.0f, 0.5f}, {60, y}, {360, 50}), text, 26, TextAnchor::MiddleLeft,
                   engine::FontStyle::Normal, Soft);
}

// A slider of background, fill and handle inside `holder`, with its value label "ValueText".
engine::Slider& MakeSlider(Transform& holder, float y, float min, float max, engine::Text** valueLabel) {
    // Positions count from the holder's top left corner, so the holder has to fill the window for
    // y to match the row label's. The slider spans 430 to 890 and the value text 910 to 1030.
    // `valueLabel` is always written and must not be null.
    RectTransform& rt = Place("Slider", holder, {0.0f, 1.0f}, {0.0f, 0.5f}, {430, y}, {460, 44});
    AddImage(Stretch("Background", rt.GetTransform(), 0), Color{0.05f, 0.05f, 0.07f, 1.0f}, nullptr, true);
    RectTransform& fillArea = Stretch("Fill Area", rt.GetTransform(), 6);
    RectTransform& fill = Stretch("Fill", fillArea.GetTransform());
    AddImage(fill, Gold);
    RectTransform& slideArea = Stretch("Handle Slide Area", rt.GetTransform(), 0);
    RectTransform& handle = engine::CreateUiObject("Handle", &slideArea.GetTransform());
    // Anchored to the full height of the slide area's left edge, so the size adds 22 units of
    // width and no extra height.
    handle.Set({0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {22, 0});
    engine::UiImage& handleImage = AddImage(handle, Color::White, nullptr, true);
    auto* slider = rt.GetObject().AddComponent<engine::Slider>();
    slider->fillRect = &fill;
    slider->handleRect = &handle;
    slider->targetGraphic = &handleImage;
    slider->SetMinValue(min);
    slider->SetMaxValue(max);
    *valueLabel = &AddText(Place("ValueText", holder, {0.0f, 1.0f}, {0.0f, 0.5f}, {910, y}, {120, 50}), "0", 30,
                           TextAnchor::MiddleRight, engine::FontStyle::Bold, Color::White);
    return *slider;
}

engine::Toggle& MakeToggle(Transform& parent, const char* name, const char* label, Vec2 position, float width) {
    RectTransform& rt = Place(name, parent, {0.0f, 1.0f}, {0.0f, 0.5f}, position, {width, 50});
    // An invisible image over the whole width takes the pointer, so the caption is clickable as
    // well as the box. The box and the check mark leave the pointer alone.
    AddImage(rt, Color::Clear, nullptr, true);
    RectTransform& box = Place("Background", rt.GetTransform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {0, 0}, {40, 40});
    engine::UiImage& boxImage = AddImage(box, Color{0.9f, 0.9f, 0.9f, 1.0f});
    engine::UiImage& check = AddImage(Stretch("Checkmark", box.GetTransform(), 8), Color{0.85f, 0.55f, 0.1f, 1.0f});
    AddText(Place("Label", rt.GetTransform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {54, 0}, {width - 54, 50}), label, 24,
            TextAnchor::MiddleLeft, engine::FontStyle::Normal, Color::White);
    auto* toggle = rt.GetObject().AddComponent<engine::Toggle>();
    // The two roles differ: the box is the graphic that reacts to the pointer, the check mark the
    // one that shows the on state.
    toggle->targetGraphic = &boxImage;
    toggle->graphic = &check;
    return *toggle;
}

// The settings screen: a dimmed backdrop that keeps clicks off the menu, and the window.
engine::Object* BuildSettingsPanel(Transform& root, game::MenuManager& menu) {
    RectTransform& panel = Stretch("SettingsPanel", root);
    engine::Object& panelObject = panel.GetObject();
    // Inactive before anything is added, and still inactive when returned.
    panelObject.SetActive(false);
    AddImage(panel, Color{0, 0, 0, 0.55f}, nullptr, true);
    RectTransform& window = Place("Window", panel.GetTransform(), Centre, Centre, {0, 0}, {1100, 900});
    AddImage(window, PanelFill, nullptr, true);
    Transform& w = window.GetTransform();
    AddImage(Place("AccentBar", w, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, 0}, {1100, 8}), Gold);
    AddText(Place("Title", w, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -24}, {1000, 70}), "Settings", 50, TextAnchor::MiddleCenter,
            engine::FontStyle::Bold, Gold);

    auto* ui = panelObject.AddComponent<game::SettingsUI>();
    ui->localizationConfig = GameTranslations();
    // One variable receives every slider's value text. The sensitivity one is copied into `ui`
    // right after its call, because the sound and music calls overwrite it.
    engine::Text* value = nullptr;

    // Rows are 80 apart, from -140 to -620. The close button's top edge is at -778, so one more
    // row fits at -700 before the window has to grow.
    RowLabel(w, "SensitivityLabel", "Look sensitivity", -140);
    RectTransform& sens = Stretch("MouseSensitivity", w);
    // Sensitivity starts at 1, so the slider cannot reach zero, whereas both volumes below can.
    engine::Slider& sensSlider = MakeSlider(sens.GetTransform(), -140, 1, 100, &value);
    ui->mouseSlider = &sensSlider;
    ui->mouseValueText = value;

    RowLabel(w, "SoundLabel", "Sound volume", -220);
    RectTransform& sound = Stretch("SoundVolume", w);
    MakeSlider(sound.GetTransform(), -220, 0, 100, &value);
    RowLabel(w, "MusicLabel", "Music volume", -300);
    RectTransform& music = Stretch("MusicVolume", w);
    MakeSlider(music.GetTransform(), -300, 0, 100, &value);

    ui->fpsLabelText = &RowLabel(w, "FpsLabel", "Frame rate", -380);
    // The group sits on an object of its own that holds none of the toggles; SettingsUI gets the
    // group and the toggles as separate pointers. The language row does the same.
    auto* fpsGroup = Stretch("FpsToggles", w).GetObject().AddComponent<engine::ToggleGroup>();
    ui->fpsToggleGroup = fpsGroup;
    // The click areas run 430 to 700, 710 to 890 and 900 to 1080. They must stay apart and inside
    // the window's 1100.
    ui->fpsUnlimitedToggle = &MakeToggle(w, "FpsUnlimitedToggle", "Unlimited", {430, -380}, 270);
    ui->fps60Toggle = &MakeToggle(w, "Fps60Toggle", "60 FPS", {710, -380}, 180);
    ui->fps30Toggle = &MakeToggle(w, "Fps30Toggle", "30 FPS", {900, -380}, 180);

    ui->showFpsLabelText = &RowLabel(w, "ShowFpsLabel", "Frame counter", -460);
    ui->showFpsToggle = &MakeToggle(w, "ShowFpsToggle", "Show FPS", {430, -460}, 400);
    RowLabel(w, "BloodLabel", "Blood", -540);
    MakeToggle(w, "DisableBloodToggle", "Disable blood", {430, -540}, 400);

    ui->languageLabelText = &RowLabel(w, "LanguageLabel", "Language", -620);
    auto* languageGroup = Stretch("LanguageToggles", w).GetObject().AddComponent<engine::ToggleGroup>();
    ui->languageToggleGroup = languageGroup;
    // Each language is named in itself, so these two labels never translate.
    ui->languageEnglishToggle = &MakeToggle(w, "EnglishToggle", "English", {430, -620}, 220);
    ui->languageRussianToggle = &MakeToggle(w, "RussianToggle", "Русский", {670, -620}, 220);

    // The click handler tests this reference first, so it does nothing once the menu is gone.
    engine::Ref<game::MenuManager> owner(&menu);
    engine::Button& close = AddButton(Place("CloseSettingsButton", w, {0.5f, 0.0f}, Centre, {0, 80}, {360, 84}), Gold,
                                      "Label", "Close", 36, Color{0.08f, 0.08f, 0.08f, 1.0f});
    close.onClick.AddListener(&menu, "OnCloseSettingsPressed", [owner] {
        if (game::MenuManager* m = owner.Get()) m->OnCloseSettingsPressed();
    });
    return &panelObject;
}

engine::Object* BuildMenuCanvas(engine::Scene& scene, int order) {
    engine::Object* o = scene.CreateObject("MainMenu");
    // The tree stays inactive while it is built, so the menu is not switched on with its panels
    // and texts still unset. This function also returns it inactive; BuildMainMenu activates it.
    o->SetActive(false);
    engine::EnsureRectTransform(*o);
    o->AddComponent<engine::Canvas>()->SetSortingOrder(order);
    auto* scaler = o->AddComponent<engine::CanvasScaler>();
    // Layout numbers are units of a 1920 x 1080 screen. The 0.5 weighs width and height equally
    // when the real screen has another shape.
    scaler->referenceResolution = {1920, 1080};
    scaler->matchWidthOrHeight = 0.5f;
    Transform& root = o->GetTransform();

    // The column stands on the left third; the menu character is on the right.
    constexpr float X = -560.0f;
    RectTransform& veil = Stretch("PauseVeil", root);
    AddImage(veil, Color{0.0f, 0.0f, 0.0f, 0.5f}, nullptr, true);  // keeps clicks off the world
    AddImage(Place("Shade", root, {0.5f, 0.5f}, Centre, {X, -40}, {640, 860}), Color{0.02f, 0.03f, 0.05f, 0.55f});
    // The title and the hint belong to the menu scene; the pause menu leaves the HUD's corner free.
    RectTransform& menuOnly = Stretch("MenuOnly", root);
    AddText(Place("Title", menuOnly.GetTransform(), {0.5f, 1.0f}, Centre, {X, -110}, {900, 150}), "HARBOR CITY", 86,
            TextAnchor::MiddleCenter, engine::FontStyle::Bold, Gold);

    auto* menu = o->AddComponent<game::MenuManager>();
    menu->saveConfig = SaveConfig();
    engine::Ref<game::MenuManager> self(menu);
    // Makes a listener from a member function of the manager. The inner lambda copies both the
    // reference and the function pointer, so it stays valid after this builder returns, and it
    // skips the call when the menu no longer exists.
    auto call = [self](void (game::MenuManager::*f)()) {
        return [self, f] {
            if (game::MenuManager* m = self.Get()) (m->*f)();
        };
    };
    const Vec2 wide{500, 84};
    // The play button's lower edge is at 195 and the next button's upper edge at 182. The rest
    // step by 96 at a height of 84, so each gap is 12 or 13 units; a new button means moving those
    // below it.
    engine::Button& play = MenuButton(root, "PlayButton", "PLAY", {X, 250}, {500, 110});
    play.GetObject().AddComponent<game::UIPulse>();
    play.onClick.AddListener(menu, "OnPlayOrResumeClicked", call(&game::MenuManager::OnPlayOrResumeClicked));
    // "Label" is the name MenuButton gives its caption object. The result is used without a check,
    // so the two names must change together.
    menu->playButtonText = play.GetObject().FindChild("Label")->GetComponent<engine::Text>();
    MenuButton(root, "Load Last Save", "Load Last Save", {X, 140}, wide);
    MenuButton(root, "SettingsButton", "Settings", {X, 44}, wide)
        .onClick.AddListener(menu, "OnSettingsPressed", call(&game::MenuManager::OnSettingsPressed));
    MenuButton(root, "ControlsButton", "Controls", {X, -52}, wide)
        .onClick.AddListener(menu, "OnControlsPressed", call(&game::MenuManager::OnControlsPressed));
    MenuButton(root, "ShowGuide", "Guide", {X, -148}, wide);
    MenuButton(root, "ResetProgress", "Reset Progress", {X, -244}, wide);
    MenuButton(root, "QuitButton", "Quit", {X, -340}, wide)
        .onClick.AddListener(menu, "QuitGame", call(&game::MenuManager::QuitGame));
    // Chosen once, while the menu is being built.
    const char* hint = engine::Application::IsPhone() ? "Tap PLAY to start" : "Click PLAY or press Enter to start";
    AddText(Place("Hint", menuOnly.GetTransform(), {0.5f, 0.0f}, Centre, {X, 50}, {900, 44}), hint, 28,
            TextAnchor::MiddleCenter, engine::FontStyle::Normal, Color{0.92f, 0.92f, 0.92f, 0.92f});
    // The title and the hint share one parent and the veil is an object of its own, so the manager
    // can switch each set through a single pointer.
    menu->pauseOnly = &veil.GetObject();
    menu->menuOnly = &menuOnly.GetObject();

    // Both panels need the manager for their close buttons, so this comes after the component was
    // added.
    menu->settingsPanel = BuildSettingsPanel(root, *menu);
    menu->controlsPanel = BuildControlsPanel(root, *menu);
    menu->menuGuideConfig = MenuGuide();
    // The menu's own dialog, found below the menu first.
    game::ModalDialog* dialog = CreateModalDialog(scene);
    // The dialog's parent is its canvas. The canvas is what moves under the menu, so the dialog
    // keeps its own canvas and goes away with the menu.
    engine::Object& dialogCanvas = dialog->GetTransform().Parent()->GetObject();
    dialogCanvas.GetTransform().SetParent(&root, false);
    // A canvas nested in another normally takes over the outer one's sorting; the override lets
    // the dialog keep its own order.
    if (auto* c = dialogCanvas.GetComponent<engine::Canvas>()) c->SetOverrideSorting(true);
    menu->resetProgressDialog = dialog;
    return o;
}

// Fills only the texts of a step and leaves its other fields at their defaults. The English
// sentences are stored as keys, so rewording one changes the key.
game::GuidanceStepDefinition Page(const char* title, const char* desktop, const char* mobile) {
    game::GuidanceStepDefinition s;
    s.titleKey = title;
    s.desktopMessageKey = desktop;
    s.mobileMessageKey = mobile;
    return s;
}

}  // namespace

// Activation is the last step, after every pointer and listener is in place. `order` is the
// canvas's sorting order.
engine::Object* BuildMainMenu(engine::Scene& scene, int order) {
    engine::Object* o = BuildMenuCanvas(scene, order);
    o->SetActive(true);
    return o;
}

// The template is registered on the first call and only then, so the name is unknown until someone
// has called this. Later calls return the same template. Menus made from it sort at 2000.
const engine::Template& MainMenuTemplate() {
    static const engine::Template& t =
        engine::TemplateRegistry::Register("MainMenu", [](engine::Scene& scene) { return BuildMainMenu(scene, 2000); });
    return t;
}

// The template's root is the canvas, not the dialog, so whoever creates one has to look for the
// ModalDialog below it.
const engine::Template& GuidanceDialogTemplate() {
    static const engine::Template& t = engine::TemplateRegistry::Register("GuidanceDialog", [](engine::Scene& scene) {
        game::ModalDialog* dialog = CreateModalDialog(scene);
        engine::Object& canvas = dialog->GetTransform().Parent()->GetObject();
        // Drawn above the HUD it is placed under.
        if (auto* c = canvas.GetComponent<engine::Canvas>()) c->SetOverrideSorting(true);
        return &canvas;
    });
    return t;
}

// The lambda runs once and fills the list while it is still changeable; afterwards all callers
// share one read-only copy. The last two pages give the same text for desktop and mobile because
// they mention no controls.
std::shared_ptr<const game::GuidanceSequenceConfig> MenuGuide() {
    static const auto guide = [] {
        auto g = std::make_shared<game::GuidanceSequenceConfig>();
        g->steps = {
            Page("Welcome to Harbor City", "Walk with W A S D, look with the mouse, sprint with Shift and jump with Space.",
                 "Walk with the left stick, look by dragging on the right half of the screen."),
            Page("Weapons", "Fire with the left mouse button, reload with R and switch weapons with the wheel or 1 to 5.",
                 "Fire with the fire button, reload and switch weapons with the buttons beside it."),
            Page("The law", "Crimes seen by the police raise your wanted level. Get out of sight to lose them.",
                 "Crimes seen by the police raise your wanted level. Get out of sight to lose them."),
            Page("Money", "Pick up money, buy weapons, health and armor in the shops, and save at save points.",
                 "Pick up money, buy weapons, health and armor in the shops, and save at save points."),
        };
        return std::shared_ptr<const game::GuidanceSequenceConfig>(std::move(g));
    }();
    return guide;
}

// Starts from a copy of the menu's guide, so the new confirm text on the last page does not appear
// in the menu's own. Page changes belong in MenuGuide, which has to keep at least one page for
// back() to be valid.
std::shared_ptr<const game::GuidanceSequenceConfig> StartGuide() {
    static const auto guide = [] {
        auto g = std::make_shared<game::GuidanceSequenceConfig>(*MenuGuide());
        g->steps.back().confirmKey = "Done";
        return std::shared_ptr<const game::GuidanceSequenceConfig>(std::move(g));
    }();
    return guide;
}

}  // namespace content
