/*
 * Runs the game-over overlay and the recovery panel, and takes the gameplay HUD away while the
 * overlay is up. ShowGameOver finds or creates the overlay and the panel, hides the gameplay on
 * the first show and brings it back on the hide that follows. It also closes the recovery panel on
 * each call, so ShowRecoveryOptions(true, ...) has to come after it. Button clicks go through
 * stored actions that BindRecoveryActions can replace at any time.
 */
#include "game/UI/HudGameOver.h"

#include "engine/UI/Button.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/LayoutElement.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"
#include "engine/UI/VerticalLayoutGroup.h"
#include "game/Localization/LocalizationService.h"
#include "game/UI/HUDController.h"
#include "game/UI/HudElements.h"
#include "game/UI/Notifications/UserNotificationBus.h"
#include "game/UI/Notifications/UserNotificationCenterUI.h"

namespace game {
namespace {

using engine::Color;

const Color PanelColor{0.0f, 0.0f, 0.0f, 0.38f};
const Color ButtonFill{0.11f, 0.11f, 0.11f, 0.92f};
// Holds the hospital and ad buttons with room to spare: 58 + 68 for the buttons, 28 between them
// and 2 * 18 padding make 190.
constexpr float RecoveryPanelHeight = 244.0f;
constexpr float RecoveryPanelPadding = 18.0f;

using hud::SetShown;

}  // namespace

// The gameplay root, the canvas and the notification centre are the controller's.
engine::Object* HudGameOver::RootHud() const {
    // Without a controller on the same object the part treats its own object as the gameplay root.
    HUDController* controller = hud::ControllerOf(*this);
    return controller ? controller->RootHud() : &GetObject();
}

engine::Canvas* HudGameOver::RootCanvas() const {
    HUDController* controller = hud::ControllerOf(*this);
    // Null without a controller; ResolveRecoveryPanel then looks for the panel, or creates it,
    // directly under the part's own object.
    return controller ? controller->rootCanvas.Get() : nullptr;
}

engine::Transform& HudGameOver::CreationParent() const {
    HUDController* controller = hud::ControllerOf(*this);
    return controller ? controller->CreationParent() : GetTransform();
}

// Returned as a plain component because the callers need no more than its object and its place in
// the hierarchy.
const engine::Component* HudGameOver::NotificationCenter() const {
    HUDController* controller = hud::ControllerOf(*this);
    if (!controller) return nullptr;
    return controller->NotificationCenter();
}

// --- game over and recovery ---

engine::Text* HudGameOver::ResolveGameOverText() {
    // An overlay assigned by the content wins, then a direct child of the HUD, then a new one. A
    // child of the right name but without a text component leaves the reference empty, so a label
    // is created in that case too.
    if (!gameOverText) {
        if (engine::Object* o = hud::DirectChild(GetObject(), "GameOverText")) gameOverText = o->GetComponent<engine::Text>();
    }
    if (!gameOverText) {
        engine::Text& t = hud::MakeText(CreationParent(), "GameOverText", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f},
                                   {600.0f, 120.0f}, 64.0f, engine::TextAnchor::MiddleCenter, Color::White);
        // Starts inactive so that resolving the overlay does not show it; ShowGameOver sets the
        // final state.
        t.GetObject().SetActive(false);
        gameOverText = &t;
    }
    return gameOverText.Get();
}

// Showing twice in a row updates the text but hides the gameplay once, and a hide without an
// earlier show restores nothing.
void HudGameOver::ShowGameOver(bool visible, std::string_view text) {
    if (engine::Text* overlay = ResolveGameOverText()) {
        overlay->text = LocalizationService::Translate(text);
        overlay->GetObject().SetActive(visible);
    }
    // Must run before the gameplay is hidden: the protection checks start from the overlay and the
    // panel, and a panel created later could end up below an object that is already hidden.
    ResolveRecoveryPanel();
    if (visible) {
        // Only the first show records what it hides: a second one must not take the hidden
        // root for the state to come back to.
        if (!hudHiddenForGameOver_) HideGameplayForGameOver();
    } else if (hudHiddenForGameOver_) {
        RestoreAfterGameOver();
    }
    // Closed on show as well as on hide, so options left from an earlier death do not appear with
    // the new overlay.
    SetShown(deathRespawnPanel.Get(), false);
}

// Compares object identity, not names; an element that is missing matches nothing.
bool HudGameOver::IsProtectedFromGameOver(const engine::Object& o) const {
    auto is = [&](const engine::Component* c) { return c && &c->GetObject() == &o; };
    return is(gameOverText.Get()) || is(deathRespawnPanel.Get()) || is(NotificationCenter());
}

// Climbs from each protected element to the top of the hierarchy and looks for the object on the
// way. The climb starts at the element itself, so a protected object also counts as holding
// itself.
bool HudGameOver::HoldsProtected(const engine::Object& o) const {
    auto below = [&](const engine::Component* c) {
        for (const engine::Transform* t = c ? &c->GetTransform() : nullptr; t; t = t->Parent()) {
            if (&t->GetObject() == &o) return true;
        }
        return false;
    };
    return below(gameOverText.Get()) || below(deathRespawnPanel.Get()) || below(NotificationCenter());
}

void HudGameOver::HideGameplayForGameOver() {
    engine::Object* root = RootHud();
    // Leaves before the hidden flag is set, so the next show tries again.
    if (!root) return;
    hudHiddenForGameOver_ = true;
    // A root that holds none of the protected elements can be switched off as a whole. Its own
    // active state is kept first, so that a root the content had turned off is not turned on by
    // the restore.
    if (!HoldsProtected(*root)) {
        rootHiddenWhole_ = true;
        rootWasActive_ = root->ActiveSelf();
        root->SetActive(false);
        return;
    }
    // The root holds the overlay, the panel or the notifications: hide what lies around them.
    rootHiddenWhole_ = false;
    HideAroundProtected(*root);
}

// Hides the children of one object and goes down only where a protected element lies deeper. With
// a HUD holding Ammo and a Group of GameOverText and Money, Ammo gets an alpha group, Group is
// entered, GameOverText is skipped and Money gets its own alpha group.
void HudGameOver::HideAroundProtected(engine::Object& parent) {
    for (engine::Transform* child : parent.GetTransform().Children()) {
        engine::Object& o = child->GetObject();
        // Has to come before HoldsProtected, which is also true for the protected element itself;
        // otherwise the recursion would enter the overlay or the panel and hide what is inside it.
        if (IsProtectedFromGameOver(o)) continue;
        if (HoldsProtected(o)) {
            HideAroundProtected(o);
            continue;
        }
        engine::CanvasGroup* hider = nullptr;
        // Reuses the group this part added on an earlier game over, so repeated deaths do not pile
        // up groups on the same object. The test for an empty reference skips entries whose group
        // is gone.
        for (const auto& g : gameOverHiders_) {
            if (g && &g->GetObject() == &o) hider = g.Get();
        }
        if (!hider) {
            hider = o.AddComponent<engine::CanvasGroup>();
            gameOverHiders_.emplace_back(hider);
        }
        // Alpha alone would leave invisible buttons that still react, so pointer and interaction
        // are switched off with it. The object stays active, and setters can go on changing its
        // own state meanwhile.
        hider->alpha = 0.0f;
        hider->blocksRaycasts = false;
        hider->interactable = false;
        // A reused group was disabled by the last restore and has no effect until it is enabled
        // again.
        hider->SetEnabled(true);
    }
}

// Undoes whichever way of hiding was used, as recorded in rootHiddenWhole_. Clearing the flag
// first lets the next show record a fresh state.
void HudGameOver::RestoreAfterGameOver() {
    hudHiddenForGameOver_ = false;
    if (rootHiddenWhole_) {
        if (engine::Object* root = RootHud(); root && rootWasActive_) root->SetActive(true);
        rootHiddenWhole_ = false;
        return;
    }
    for (const auto& g : gameOverHiders_) {
        // Disabled rather than removed, ready for the next game over.
        if (g) g->SetEnabled(false);
    }
}

// Fills the button and label references from what was assigned, then from a direct child of the
// panel with that name, then by building one if `create` is set. Returns null when there is no
// button and none may be made.
engine::Button* HudGameOver::ResolveRecoveryButton(engine::Object& panel, const char* name,
                                                     engine::Ref<engine::Button>& button,
                                                     engine::Ref<engine::Text>& label, bool create) {
    if (!button) {
        for (engine::Transform* child : panel.GetTransform().Children()) {
            if (child->GetObject().Name() == name) {
                button = child->GetObject().GetComponent<engine::Button>();
                // The first child of that name ends the search even if it carries no button
                // component.
                break;
            }
        }
    }
    if (!button && create) {
        engine::RectTransform& rt = engine::CreateUiObject(name, &panel.GetTransform());
        // The width can stay 0 because the panel's layout group controls it.
        rt.SetSizeDelta({0.0f, DeathRespawnButtonHeight});
        auto* fill = rt.GetObject().AddComponent<engine::UiImage>();
        fill->color = ButtonFill;
        auto* b = rt.GetObject().AddComponent<engine::Button>();
        b->colors.normalColor = Color::White;
        b->colors.highlightedColor = Color{0.96f, 0.96f, 0.96f, 1.0f};
        b->colors.pressedColor = Color{0.86f, 0.86f, 0.86f, 1.0f};
        b->colors.disabledColor = Color{0.55f, 0.55f, 0.55f, 0.95f};
        b->targetGraphic = fill;
        engine::RectTransform& labelRt = engine::CreateUiObject("Text", &rt.GetTransform());
        labelRt.StretchToParent();
        auto* text = labelRt.GetObject().AddComponent<engine::Text>();
        text->fontStyle = engine::FontStyle::Bold;
        text->alignment = engine::TextAnchor::MiddleCenter;
        text->color = Color::White;
        text->fontSize = DeathRespawnButtonFontSize;
        // The label covers the whole button, so it must not take the pointer from the fill beneath
        // it.
        text->raycastTarget = false;
        // Takes over the overlay's font if the overlay is already resolved, as it is when
        // ShowGameOver comes first. If ShowRecoveryOptions builds the panel before that and no
        // overlay was assigned, the label keeps its default font.
        if (gameOverText) text->font = gameOverText->font;
        button = b;
        label = text;
    }
    // Also serves buttons supplied by the content without an assigned label; inactive children are
    // searched too.
    if (button && !label) label = button->GetComponentInChildren<engine::Text>(true);
    return button.Get();
}

// Does its work once, on the first ShowGameOver or ShowRecoveryOptions. The flag is set at the
// start, so elements assigned to the fields afterwards get no layout, sizes or click handlers from
// here.
void HudGameOver::ResolveRecoveryPanel() {
    if (recoveryPanelResolved_) return;
    recoveryPanelResolved_ = true;
    engine::Canvas* canvas = RootCanvas();
    engine::Object& parent = canvas ? canvas->GetObject() : GetObject();
    bool created = false;
    if (!deathRespawnPanel) {
        for (engine::Transform* child : parent.GetTransform().Children()) {
            if (child->GetObject().Name() == "DeathRespawnPanel") {
                deathRespawnPanel = &engine::EnsureRectTransform(child->GetObject());
                break;
            }
        }
    }
    if (!deathRespawnPanel) {
        engine::RectTransform& rt = engine::CreateUiObject("DeathRespawnPanel", &parent.GetTransform());
        // Anchored and pivoted at the top centre, so the panel's upper edge sits 160 units below
        // the top of its parent and extra height grows downwards.
        rt.Set({0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -160.0f}, {560.0f, RecoveryPanelHeight});
        auto* image = rt.GetObject().AddComponent<engine::UiImage>();
        image->color = PanelColor;
        image->raycastTarget = true;
        deathRespawnPanel = &rt;
        created = true;
    }
    engine::RectTransform& panelRt = *deathRespawnPanel;
    engine::Object& panel = panelRt.GetObject();

    // The hospital and ad buttons are created only in a panel made here. A panel from the content
    // that lacks one of them stays without it, which is why the later steps check each button.
    ResolveRecoveryButton(panel, "RespawnHospitalButton", deathRespawnHospitalButton, deathRespawnHospitalText, created);
    ResolveRecoveryButton(panel, "RespawnAdButton", deathRespawnAdButton, deathRespawnAdText, created);
    // Asked first without creating, to learn whether the panel came with this button. If not, it
    // is added even to a panel from the content, and a panel lower than 244 is raised to that
    // height: 200 becomes 244, 300 stays.
    const bool hadLoad = ResolveRecoveryButton(panel, "RespawnLoadButton", deathRespawnLoadButton,
                                               deathRespawnLoadText, false) != nullptr;
    if (!hadLoad) {
        ResolveRecoveryButton(panel, "RespawnLoadButton", deathRespawnLoadButton, deathRespawnLoadText, true);
        if (panelRt.Size().y < RecoveryPanelHeight) {
            panelRt.SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, RecoveryPanelHeight);
        }
    }

    // A layout group from the content is reused, but the settings below overwrite its own.
    auto* layout = panel.GetComponent<engine::VerticalLayoutGroup>();
    if (!layout) layout = panel.AddComponent<engine::VerticalLayoutGroup>();
    layout->childAlignment = engine::TextAnchor::UpperCenter;
    layout->spacing = DeathRespawnButtonSpacing;
    layout->padding = {RecoveryPanelPadding, RecoveryPanelPadding, RecoveryPanelPadding, RecoveryPanelPadding};
    layout->childControlWidth = true;
    layout->childControlHeight = true;
    layout->childForceExpandWidth = true;
    // Keeps spare panel height from stretching the buttons beyond the heights set by `style`.
    layout->childForceExpandHeight = false;

    // Applies to found and created buttons alike, so sizes set in the content are replaced.
    // Minimum and preferred height are equal, so the layout has no range in which to shrink a
    // button.
    auto style = [](engine::Button* button, engine::Text* label, float height, float fontSize) {
        if (button) {
            auto* element = button->GetComponent<engine::LayoutElement>();
            if (!element) element = button->GetObject().AddComponent<engine::LayoutElement>();
            element->preferredHeight = height;
            element->minHeight = height;
            engine::EnsureRectTransform(button->GetObject()).SetSizeWithCurrentAnchors(
                engine::RectTransform::Axis::Vertical, height);
        }
        if (label) label->fontSize = fontSize;
    };
    style(deathRespawnHospitalButton.Get(), deathRespawnHospitalText.Get(), DeathRespawnButtonHeight,
          DeathRespawnButtonFontSize);
    style(deathRespawnAdButton.Get(), deathRespawnAdText.Get(), DeathRespawnAdButtonHeight,
          DeathRespawnAdButtonFontSize);
    style(deathRespawnLoadButton.Get(), deathRespawnLoadText.Get(), DeathRespawnButtonHeight,
          DeathRespawnButtonFontSize);

    // Named bindings: binding again replaces, so each button calls its handler once.
    if (deathRespawnHospitalButton) {
        // The handler reads the stored action at the moment of the click, so actions may be bound
        // before or after the panel is resolved. An empty action makes the click do nothing.
        deathRespawnHospitalButton->onClick.AddListener(this, "HUD.RespawnHospital", [this] {
            if (deathRespawnHospitalAction_) deathRespawnHospitalAction_();
        });
    }
    if (deathRespawnAdButton) {
        deathRespawnAdButton->onClick.AddListener(this, "HUD.RespawnAd", [this] {
            if (deathRespawnAdAction_) deathRespawnAdAction_();
        });
    }
    if (deathRespawnLoadButton) {
        deathRespawnLoadButton->onClick.AddListener(this, "HUD.RespawnLoad", [this] {
            if (deathRespawnLoadAction_) deathRespawnLoadAction_();
        });
    }
    panel.SetActive(false);
}

// The primary action belongs to the hospital button and the secondary to the ad button. Both are
// replaced together, so passing an empty function unbinds that button.
void HudGameOver::BindRecoveryActions(std::function<void()> onPrimaryAction,
                                        std::function<void()> onSecondaryAction) {
    deathRespawnHospitalAction_ = std::move(onPrimaryAction);
    deathRespawnAdAction_ = std::move(onSecondaryAction);
}

void HudGameOver::ShowRecoveryOptions(bool visible, std::string_view primaryLabel, bool primaryInteractable,
                                        std::string_view secondaryLabel, bool secondaryInteractable) {
    ResolveRecoveryPanel();
    engine::RectTransform* panel = deathRespawnPanel.Get();
    if (!panel) return;
    // Hiding skips this block and leaves labels and button states as they were; each show sets
    // them again.
    if (visible) {
        if (engine::Button* b = deathRespawnHospitalButton.Get()) {
            if (deathRespawnHospitalText) deathRespawnHospitalText->text = LocalizationService::Translate(primaryLabel);
            b->interactable = primaryInteractable;
            b->GetObject().SetActive(true);
        }
        if (engine::Button* b = deathRespawnAdButton.Get()) {
            if (deathRespawnAdText) deathRespawnAdText->text = LocalizationService::Translate(secondaryLabel);
            b->interactable = secondaryInteractable;
            // Needs both the switch, which is off by default, and a label that is not blank. The
            // label is tested as passed in, before translation.
            b->GetObject().SetActive(showAdRecoveryButton && !UserNotificationBus::IsBlank(secondaryLabel));
        }
        if (engine::Button* b = deathRespawnLoadButton.Get()) {
            if (deathRespawnLoadText) deathRespawnLoadText->text.clear();
            b->GetObject().SetActive(false);
        }
    }
    panel->GetObject().SetActive(visible);
}

}  // namespace game
