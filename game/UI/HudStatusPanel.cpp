/*
 * Turns the money, faction and interaction values handed in by other code into texts, an icon and
 * visibility on the HUD. The setters write straight to their elements and keep no copy of the
 * value, so a change shows only when a setter is called. The money text, faction text and faction
 * icon are looked up by name when first needed and then kept in their Refs. The faction update
 * runs in a fixed order: text, then icon, then the text's height, which depends on whether the
 * icon ended up shown.
 */
#include "game/UI/HudStatusPanel.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"
#include "game/Core/PlayerIntent.h"
#include "game/Localization/LocalizationService.h"
#include "game/UI/HUDController.h"
#include "game/UI/HudElements.h"
#include "game/UI/Notifications/UserNotificationBus.h"

namespace game {

using engine::Vec2;
using hud::SetShown;

void HudStatusPanel::Reset() {
    ResolveFactionIcon();
    SetShown(factionIconImage.Get(), false);
    SetShown(objectiveText.Get(), false);
}

// The lookup repeats on later calls until the text is found; without one the amount is dropped. A
// negative amount shows as 0.
void HudStatusPanel::SetMoney(int amount) {
    if (!moneyText) {
        if (engine::Object* o = hud::FindTiered(GetObject(), "moneyText")) moneyText = o->GetComponent<engine::Text>();
    }
    if (moneyText) moneyText->text = LocalizationService::Format("{0:N0}", std::max(0, amount));
}

void HudStatusPanel::ResolveFactionIcon() {
    if (factionIconImage) return;
    if (engine::Object* o = hud::FindTiered(GetObject(), "FractionImage")) {
        factionIconImage = o->GetComponent<engine::UiImage>();
    }
}

engine::Text* HudStatusPanel::ResolveFactionText() {
    if (!factionText) {
        if (engine::Object* o = hud::FindTiered(GetObject(), "FactionText")) factionText = o->GetComponent<engine::Text>();
    }
    if (!factionText) {
        // Created under the gameplay root, so the game-over overlay hides it with the rest.
        HUDController* controller = hud::ControllerOf(*this);
        engine::Object* root = controller ? controller->RootHud() : nullptr;
        // The gameplay root is the parent unless it is this very object; then the controller names
        // the parent, and with no controller the text goes below this panel.
        engine::Transform& parent = root && root != &GetObject() ? root->GetTransform()
                                    : controller                 ? controller->CreationParent()
                                                                 : GetTransform();
        engine::Text& t = hud::MakeText(parent, "FactionText", {0.0f, 1.0f}, {0.0f, 1.0f}, {20.0f, -20.0f},
                                        {420.0f, 30.0f}, 22.0f, engine::TextAnchor::MiddleLeft, engine::Color::White);
        // Starts hidden, because there is no objective to show until SetFactionStatus writes one.
        t.GetObject().SetActive(false);
        factionText = &t;
    }
    // Kept beside the text so that SetFactionStatus can move the line, whether the text was
    // assigned, found or created.
    if (factionText && !factionTextRect_) factionTextRect_ = &factionText->GetRectTransform();
    return factionText.Get();
}

void HudStatusPanel::SetFactionStatus(std::string_view faction, std::string_view objective,
                                      std::optional<NpcFaction> factionEnum) {
    engine::Text* text = ResolveFactionText();
    ResolveFactionIcon();
    if (text) {
        text->text = LocalizationService::Translate(objective);
        // Blankness is judged on the translated text, so an objective that translates to nothing
        // hides the line too.
        text->GetObject().SetActive(!UserNotificationBus::IsBlank(text->text));
    }
    SetShown(objectiveText.Get(), false);

    // Stays null for a faction value other than Gang or Police and for a label that matches
    // nothing; a null icon hides the image below.
    std::shared_ptr<engine::Sprite> icon;
    if (factionEnum) {
        if (*factionEnum == NpcFaction::Gang) icon = factionGangsterSprite;
        if (*factionEnum == NpcFaction::Police) icon = factionCopSprite;
    } else {
        std::string lower(faction);
        // Lower-casing lets "Police" match "police". The unsigned char parameter matters:
        // std::tolower is undefined for negative char values.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find("cop") != std::string::npos || lower.find("police") != std::string::npos) {
            icon = factionCopSprite;
        } else if (lower.find("gang") != std::string::npos) {
            icon = factionGangsterSprite;
        }
    }
    bool iconShown = false;
    if (engine::UiImage* image = factionIconImage.Get()) {
        image->sprite = icon;
        image->preserveAspect = true;
        iconShown = icon != nullptr;
        image->GetObject().SetActive(iconShown);
    }
    if (engine::RectTransform* rt = factionTextRect_.Get()) {
        Vec2 p = rt->AnchoredPosition();
        // Only y changes. With the default fields the line sits at -40, or at -180 to make room
        // for a visible icon; a height that is not finite leaves the current one.
        p.y = hud::FiniteOr(iconShown ? factionTextWithIconY : factionTextNeutralY, p.y);
        rt->SetAnchoredPosition(p);
    }
}

void HudStatusPanel::SetInteractPrompt(std::string_view text) {
    const std::string translated = LocalizationService::Translate(text);
    const bool hasPrompt = !UserNotificationBus::IsBlank(translated);
    if (interactText) {
        interactText->text = translated;
        interactText->GetObject().SetActive(hasPrompt);
    }
    // Touch mode is read just here, so switching input shows or hides the button at the next
    // prompt call, not at once.
    SetShown(interactButton.Get(), hasPrompt && PlayerIntent::Current().touchActive);
}

}  // namespace game
