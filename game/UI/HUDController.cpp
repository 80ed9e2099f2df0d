#include "game/UI/HUDController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"
#include "engine/UI/Button.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/LayoutElement.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"
#include "engine/UI/VerticalLayoutGroup.h"
#include "game/Localization/LocalizationService.h"
#include "game/Core/PlayerIntent.h"
#include "game/UI/SceneFadeOverlay.h"
#include "game/Systems/PlayerIntentSampler.h"
#include "game/UI/Notifications/UserNotificationBus.h"
#include "game/UI/Notifications/UserNotificationCenterUI.h"

namespace game {
namespace {

using engine::Color;
using engine::Vec2;

const Color ArrestTextColor{1.0f, 0.9f, 0.2f, 1.0f};
const Color PanelColor{0.0f, 0.0f, 0.0f, 0.38f};
const Color ButtonFill{0.11f, 0.11f, 0.11f, 0.92f};
constexpr float RecoveryPanelHeight = 244.0f;
constexpr float RecoveryPanelPadding = 18.0f;

float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// clamp(current, 0, max) / max for a maximum already above 0.
float FillOf(float current, float max) {
    return std::clamp(FiniteOr(current, 0.0f), 0.0f, max) / max;
}

void SetShown(engine::Component* c, bool shown) {
    if (c) c->GetObject().SetActive(shown);
}

void SetShown(engine::Object* o, bool shown) {
    if (o) o->SetActive(shown);
}

void SetAlpha(engine::UiImage& image, float alpha) { image.color.a = alpha; }

engine::Text& MakeText(engine::Transform& parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 position,
                       Vec2 size, float fontSize, engine::TextAnchor alignment, const Color& color) {
    engine::RectTransform& rt = engine::CreateUiObject(name, &parent);
    rt.Set(anchor, anchor, pivot, position, size);
    auto* text = rt.GetObject().AddComponent<engine::Text>();
    text->fontSize = fontSize;
    text->alignment = alignment;
    text->color = color;
    text->raycastTarget = false;
    return *text;
}

}  // namespace

// --- creation ---

void HUDController::Awake() {
    PlayerIntentSampler::Install();
    // The scene fade first, then the notification centre, so messages have somewhere to go;
    // the damage vignette joins here once it exists.
    LocalizationService::Initialize(nullptr);
    SceneFadeOverlay::EnsureForHud(*this);
    notificationCenter_ = UserNotificationCenterUI::EnsureForHud(&GetObject(), notificationProfile);
    ResolveRootHud();
    if (!rootCanvas) rootCanvas = GetComponentInChildren<engine::Canvas>(true);
    if (!crosshair) crosshair = DirectChild("Crosshair");
    ResolveVehicleElements();
    PrepareBars();

    SetInteractPrompt("");
    SetWeaponName("");
    SetWeaponIcon(nullptr);
    SetAmmo(0, 0, true);
    SetMoney(0);
    SetCrosshairVisible(true);
    SetVehicleHudVisible(false);
    SetWantedStatus(WantedLevel::None, 0, false);
    SetArrestProgress(0.0f);
    if (!factionIconImage) {
        if (engine::Object* o = FindTiered("FractionImage")) factionIconImage = o->GetComponent<engine::UiImage>();
    }
    SetShown(factionIconImage.Get(), false);
    SetShown(objectiveText.Get(), false);
    ShowGameOver(false, "WASTED");
}

// The player's wanted state comes from the wanted system of this HUD's scene.
void HUDController::OnEnable() {
    wantedStatusHandle_ = events::WantedStatus().Subscribe(
        [this](engine::Scene& scene, const PlayerWantedStatus& status) { OnWantedStatus(scene, status); });
    wantedStatusSubscribed_ = true;
}

void HUDController::OnDisable() {
    if (wantedStatusSubscribed_) events::WantedStatus().Unsubscribe(wantedStatusHandle_);
    wantedStatusSubscribed_ = false;
}

void HUDController::OnWantedStatus(engine::Scene& scene, const PlayerWantedStatus& status) {
    if (&scene != &GetScene()) return;
    SetWantedStatus(status.level, status.eliminateStars, status.decayActive);
    SetArrestProgress(status.arrestProgress);
}

// --- look-ups ---

engine::Object* HUDController::DirectChild(std::string_view name) const {
    for (engine::Transform* child : GetTransform().Children()) {
        if (child->GetObject().Name() == name) return &child->GetObject();
    }
    return nullptr;
}

engine::Object* HUDController::FindTiered(std::string_view name) const {
    if (engine::Object* o = DirectChild(name)) return o;
    if (engine::Object* root = DirectChild("HUDRoot")) {
        for (engine::Transform* child : root->GetTransform().Children()) {
            if (child->GetObject().Name() == name) return &child->GetObject();
        }
    }
    engine::Object* found = nullptr;
    GetObject().VisitSubtree(true, [&](const engine::Object& o) {
        if (&o != &GetObject() && o.Name() == name) found = const_cast<engine::Object*>(&o);
        return found == nullptr;
    });
    return found;
}

engine::Text* HUDController::FindTextBelow(std::string_view name) const {
    for (engine::Text* t : GetComponentsInChildren<engine::Text>(true)) {
        if (t->GetObject().Name() == name) return t;
    }
    return nullptr;
}

engine::UiImage* HUDController::FindImageBelow(std::string_view name) const {
    for (engine::UiImage* i : GetComponentsInChildren<engine::UiImage>(true)) {
        if (i->GetObject().Name() == name) return i;
    }
    return nullptr;
}

engine::Transform& HUDController::CreationParent() const {
    if (GetObject().GetComponent<engine::RectTransform>()) return GetTransform();
    if (engine::Canvas* canvas = rootCanvas.Get()) return canvas->GetTransform();
    return GetTransform();
}

void HUDController::ResolveRootHud() {
    if (rootHud) return;
    engine::Object* root = DirectChild("HUDRoot");
    rootHud = root ? root : &GetObject();
}

void HUDController::ResolveVehicleElements() {
    auto text = [&](engine::Ref<engine::Text>& slot, const char* name) {
        if (!slot) slot = FindTextBelow(name);
    };
    auto image = [&](engine::Ref<engine::UiImage>& slot, const char* name) {
        if (!slot) slot = FindImageBelow(name);
    };
    text(vehicleSpeedText, "VehicleSpeedText");
    text(vehicleSpeedLabelText, "VehicleSpeedLabel");
    text(vehicleGearDText, "VehicleGearD");
    text(vehicleGearNText, "VehicleGearN");
    text(vehicleGearRText, "VehicleGearR");
    image(vehicleHealthBarBack, "VehicleHealthBarBack");
    image(vehicleHealthBarFill, "HealthBarFill");
    image(vehicleHealthIconImage, "vehicleHealthIcon");
}

void HUDController::ResolveStars() {
    for (size_t i = 0; i < wantedStarImages.size(); ++i) {
        if (!wantedStarImages[i]) wantedStarImages[i] = FindImageBelow(engine::Str("WantedStar{}", i + 1));
    }
}

std::shared_ptr<engine::Sprite> HUDController::BarSprite() {
    static std::shared_ptr<engine::Sprite> sprite = engine::Sprite::Create(engine::Texture2D::White());
    return sprite;
}

void HUDController::PrepareBars() {
    auto back = [](engine::UiImage* image) {
        if (!image) return;
        if (!image->sprite) image->sprite = BarSprite();
        image->type = engine::UiImage::Type::Simple;
    };
    auto fill = [](engine::UiImage* image) {
        if (!image) return;
        if (!image->sprite) image->sprite = BarSprite();
        image->type = engine::UiImage::Type::Filled;
        image->fillMethod = engine::UiImage::FillMethod::Horizontal;
        image->fillOrigin = 0;
    };
    back(healthBarBack.Get());
    fill(healthBarFill.Get());
    back(armorBarBack.Get());
    fill(armorBarFill.Get());
    back(vehicleHealthBarBack.Get());
    fill(vehicleHealthBarFill.Get());
    back(arrestBarBack.Get());
    fill(arrestBarFill.Get());
}

// --- vitals, money, faction ---

void HUDController::SetHealth(float current, float max) {
    max = std::max(FiniteOr(max, 1.0f), 1.0f);
    // Only the fill: whether the bar shows is SetPlayerHealthVisible's (hidden while driving).
    if (healthBarFill) healthBarFill->fillAmount = FillOf(current, max);
    ApplyHealthVisibility();
}

void HUDController::SetPlayerHealthVisible(bool visible) {
    playerHealthVisible_ = visible;
    ApplyHealthVisibility();
}

void HUDController::ApplyHealthVisibility() {
    SetShown(healthBarBack.Get(), playerHealthVisible_);
    SetShown(healthBarFill.Get(), playerHealthVisible_);
    SetShown(healthIconImage.Get(), playerHealthVisible_);
}

void HUDController::SetArmor(float current, float max) {
    max = std::max(FiniteOr(max, 0.0f), 0.0f);
    const bool shown = max > 0.0f;
    SetShown(armorBarBack.Get(), shown);
    SetShown(armorBarFill.Get(), shown);
    SetShown(armorIconImage.Get(), shown);
    // No maximum, no fill (and no division by it).
    if (armorBarFill) armorBarFill->fillAmount = shown ? FillOf(current, max) : 0.0f;
}

void HUDController::SetMoney(int amount) {
    if (!moneyText) {
        if (engine::Object* o = FindTiered("moneyText")) moneyText = o->GetComponent<engine::Text>();
    }
    if (moneyText) moneyText->text = LocalizationService::Format("{0:N0}", std::max(0, amount));
}

engine::Text* HUDController::ResolveFactionText() {
    if (!factionText) {
        if (engine::Object* o = FindTiered("FactionText")) factionText = o->GetComponent<engine::Text>();
    }
    if (!factionText) {
        ResolveRootHud();
        engine::Transform& parent = rootHud && rootHud.Get() != &GetObject() ? rootHud->GetTransform() : CreationParent();
        engine::Text& t = MakeText(parent, "FactionText", {0.0f, 1.0f}, {0.0f, 1.0f}, {20.0f, -20.0f}, {420.0f, 30.0f},
                                   22.0f, engine::TextAnchor::MiddleLeft, Color::White);
        t.GetObject().SetActive(false);
        factionText = &t;
    }
    if (factionText && !factionTextRect_) factionTextRect_ = &factionText->GetRectTransform();
    return factionText.Get();
}

void HUDController::SetFactionStatus(std::string_view faction, std::string_view objective,
                                     std::optional<NpcFaction> factionEnum) {
    engine::Text* text = ResolveFactionText();
    if (!factionIconImage) {
        if (engine::Object* o = FindTiered("FractionImage")) factionIconImage = o->GetComponent<engine::UiImage>();
    }
    if (text) {
        text->text = LocalizationService::Translate(objective);
        text->GetObject().SetActive(!UserNotificationBus::IsBlank(text->text));
    }
    SetShown(objectiveText.Get(), false);

    std::shared_ptr<engine::Sprite> icon;
    if (factionEnum) {
        if (*factionEnum == NpcFaction::Gang) icon = factionGangsterSprite;
        if (*factionEnum == NpcFaction::Police) icon = factionCopSprite;
    } else {
        std::string lower(faction);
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
        p.y = FiniteOr(iconShown ? factionTextWithIconY : factionTextNeutralY, p.y);
        rt->SetAnchoredPosition(p);
    }
}

void HUDController::SetCrosshairVisible(bool visible) {
    if (visible == crosshairVisible_) return;
    crosshairVisible_ = visible;
    SetShown(crosshair.Get(), visible);
}

// --- interaction and weapons ---

void HUDController::SetInteractPrompt(std::string_view text) {
    const std::string translated = LocalizationService::Translate(text);
    const bool hasPrompt = !UserNotificationBus::IsBlank(translated);
    if (interactText) {
        interactText->text = translated;
        interactText->GetObject().SetActive(hasPrompt);
    }
    SetShown(interactButton.Get(), hasPrompt && PlayerIntent::Current().touchActive);
}

void HUDController::SetWeaponName(std::string_view name) {
    currentWeaponName_ = std::string(name);
    ApplyWeaponHud();
}

void HUDController::SetWeaponIcon(std::shared_ptr<engine::Sprite> icon) {
    currentWeaponIcon_ = std::move(icon);
    ApplyWeaponHud();
}

void HUDController::SetAmmo(int magazine, int reserve, bool visible) {
    currentAmmoInMag_ = std::max(0, magazine);
    currentAmmoReserve_ = std::max(0, reserve);
    currentAmmoVisible_ = visible;
    ApplyWeaponHud();
}

void HUDController::SetWeaponHudVisible(bool visible) {
    if (visible == weaponHudVisible_) return;
    weaponHudVisible_ = visible;
    ApplyWeaponHud();
}

void HUDController::ApplyWeaponHud() {
    if (engine::Text* name = weaponNameText.Get()) {
        name->text = LocalizationService::Translate(currentWeaponName_);
        name->GetObject().SetActive(weaponHudVisible_ && !currentWeaponName_.empty());
    }
    if (engine::UiImage* icon = weaponIconImage.Get()) {
        icon->sprite = currentWeaponIcon_;
        icon->preserveAspect = true;
        icon->GetObject().SetActive(weaponHudVisible_ && currentWeaponIcon_ != nullptr);
    }
    if (engine::Text* ammo = ammoText.Get()) {
        ammo->text = currentAmmoVisible_
                         ? LocalizationService::Format("{0}/{1}", currentAmmoInMag_, currentAmmoReserve_)
                         : std::string();
        ammo->GetObject().SetActive(weaponHudVisible_ && currentAmmoVisible_);
    }
}

// --- vehicle ---

void HUDController::SetVehicleHudVisible(bool visible) {
    SetShown(vehicleSpeedText.Get(), visible);
    SetShown(vehicleSpeedLabelText.Get(), visible);
    SetShown(vehicleGearDText.Get(), visible);
    SetShown(vehicleGearNText.Get(), visible);
    SetShown(vehicleGearRText.Get(), visible);
    SetShown(vehicleHealthBarBack.Get(), visible);
    SetShown(vehicleHealthBarFill.Get(), visible);
    SetShown(vehicleHealthIconImage.Get(), visible);
}

void HUDController::SetVehicleSpeed(float kmh) {
    // Rounded half to even; a speed that is not a number reads 0, an absurd one is capped.
    const double speed = std::clamp(static_cast<double>(FiniteOr(kmh, 0.0f)), 0.0, 1.0e6);
    const auto shown = static_cast<std::int64_t>(std::nearbyint(speed));
    if (vehicleSpeedText) vehicleSpeedText->text = LocalizationService::Format("{0} km/h", shown);
    if (vehicleSpeedLabelText) vehicleSpeedLabelText->text = LocalizationService::Translate("SPEED");
}

void HUDController::SetVehicleGear(std::string_view label) {
    char gear = label.empty() ? 'N' : static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    auto paint = [&](engine::Text* text, char letter) {
        if (text) text->color = gear == letter ? vehicleGearActiveColor : vehicleGearInactiveColor;
    };
    paint(vehicleGearDText.Get(), 'D');
    paint(vehicleGearNText.Get(), 'N');
    paint(vehicleGearRText.Get(), 'R');
}

void HUDController::SetVehicleHealth(float current, float max) {
    max = std::max(FiniteOr(max, 1.0f), 1.0f);
    if (vehicleHealthBarFill) vehicleHealthBarFill->fillAmount = FillOf(current, max);
}

// --- wanted stars and arrest ---

engine::UiImage* HUDController::FirstStar() const {
    for (const auto& star : wantedStarImages) {
        if (star) return star.Get();
    }
    return nullptr;
}

void HUDController::SetWantedStatus(WantedLevel level, int eliminateStars, bool blinking) {
    if (!FirstStar()) ResolveStars();
    engine::UiImage* star1 = wantedStarImages[0].Get();
    engine::UiImage* star2 = wantedStarImages[1].Get();
    if (star1 && !wantedActiveSprite) wantedActiveSprite = star1->sprite;
    if (star2 && !wantedInactiveSprite) wantedInactiveSprite = star2->sprite;
    engine::UiImage* first = FirstStar();
    if (!first) return;

    const bool shown = level != WantedLevel::None;
    const int lit = level == WantedLevel::Arrest ? 1 : std::min(std::max(eliminateStars, 1), 3) + 1;
    for (size_t i = 0; i < wantedStarImages.size(); ++i) {
        engine::UiImage* star = wantedStarImages[i].Get();
        if (!star) continue;
        star->GetObject().SetActive(shown);
        star->sprite = static_cast<int>(i) < lit ? wantedActiveSprite : wantedInactiveSprite;
    }
    if (shown) {
        wantedBlink_ = blinking;
        wantedBaseColor_ = (star1 ? star1 : first)->color.WithAlpha(1.0f);
        if (!blinking) {
            for (auto& star : wantedStarImages) {
                if (star) SetAlpha(*star, 1.0f);
            }
        }
    } else {
        wantedBlink_ = false;
    }
}

float HUDController::WantedBlinkAlpha(double realTime, float blinkSpeed) {
    const double speed = std::clamp(static_cast<double>(FiniteOr(blinkSpeed, 3.0f)), 0.0, 100.0);
    double p = std::fmod(std::max(0.0, std::isfinite(realTime) ? realTime : 0.0) * speed, 2.0);
    return static_cast<float>(0.25 + 0.75 * (1.0 - std::fabs(p - 1.0)));
}

void HUDController::Update() {
    engine::UiImage* first = FirstStar();
    if (!first || !first->GetObject().ActiveInHierarchy()) return;
    if (wantedBlink_) {
        const float alpha = WantedBlinkAlpha(engine::Time::RealtimeSinceStartupD(), wantedBlinkSpeed);
        for (auto& star : wantedStarImages) {
            if (star) star->color = wantedBaseColor_.WithAlpha(alpha);
        }
    } else if (engine::UiImage* star1 = wantedStarImages[0].Get(); star1 && star1->color.a != 1.0f) {
        for (auto& star : wantedStarImages) {
            if (star) SetAlpha(*star, 1.0f);
        }
    }
}

engine::Text* HUDController::ResolveArrestText() {
    if (!arrestProgressText) {
        if (engine::Object* o = DirectChild("ArrestProgressText")) arrestProgressText = o->GetComponent<engine::Text>();
    }
    if (!arrestProgressText) {
        engine::Text& t = MakeText(CreationParent(), "ArrestProgressText", {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -70.0f},
                                   {520.0f, 50.0f}, 22.0f, engine::TextAnchor::MiddleCenter, ArrestTextColor);
        t.text = LocalizationService::Translate("ARRESTING");
        t.GetObject().SetActive(false);
        arrestProgressText = &t;
    }
    return arrestProgressText.Get();
}

void HUDController::SetArrestProgress(float progress) {
    engine::Text* text = ResolveArrestText();
    bool newBars = false;
    if (!arrestBarBack) {
        arrestBarBack = FindImageBelow("ArrestBarBack");
        newBars = newBars || arrestBarBack;
    }
    if (!arrestBarFill) {
        arrestBarFill = FindImageBelow("ArrestBarFill");
        newBars = newBars || arrestBarFill;
    }
    if (newBars) PrepareBars();
    engine::UiImage* back = arrestBarBack.Get();
    engine::UiImage* fill = arrestBarFill.Get();
    if (!text || !back || !fill) return;
    const float p = engine::Clamp01(FiniteOr(progress, 0.0f));
    const bool shown = p > 0.0f;
    text->GetObject().SetActive(shown);
    back->GetObject().SetActive(shown);
    fill->GetObject().SetActive(shown);
    text->text = LocalizationService::Translate("ARRESTING");
    fill->fillAmount = p;
}

// --- game over and recovery ---

engine::Text* HUDController::ResolveGameOverText() {
    if (!gameOverText) {
        if (engine::Object* o = DirectChild("GameOverText")) gameOverText = o->GetComponent<engine::Text>();
    }
    if (!gameOverText) {
        engine::Text& t = MakeText(CreationParent(), "GameOverText", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f},
                                   {600.0f, 120.0f}, 64.0f, engine::TextAnchor::MiddleCenter, Color::White);
        t.GetObject().SetActive(false);
        gameOverText = &t;
    }
    return gameOverText.Get();
}

void HUDController::ShowGameOver(bool visible, std::string_view text) {
    ResolveRootHud();
    if (engine::Text* overlay = ResolveGameOverText()) {
        overlay->text = LocalizationService::Translate(text);
        overlay->GetObject().SetActive(visible);
    }
    ResolveRecoveryPanel();
    if (visible) {
        // Only the first show records what it hides: a second one must not take the hidden
        // root for the state to come back to.
        if (!hudHiddenForGameOver_) HideGameplayForGameOver();
    } else if (hudHiddenForGameOver_) {
        RestoreAfterGameOver();
    }
    SetShown(deathRespawnPanel.Get(), false);
}

bool HUDController::IsProtectedFromGameOver(const engine::Object& o) const {
    auto is = [&](const engine::Component* c) { return c && &c->GetObject() == &o; };
    return is(gameOverText.Get()) || is(deathRespawnPanel.Get()) || is(notificationCenter_.Get());
}

bool HUDController::HoldsProtected(const engine::Object& o) const {
    auto below = [&](const engine::Component* c) {
        for (const engine::Transform* t = c ? &c->GetTransform() : nullptr; t; t = t->Parent()) {
            if (&t->GetObject() == &o) return true;
        }
        return false;
    };
    return below(gameOverText.Get()) || below(deathRespawnPanel.Get()) || below(notificationCenter_.Get());
}

void HUDController::HideGameplayForGameOver() {
    engine::Object* root = rootHud.Get();
    if (!root) return;
    hudHiddenForGameOver_ = true;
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

void HUDController::HideAroundProtected(engine::Object& parent) {
    for (engine::Transform* child : parent.GetTransform().Children()) {
        engine::Object& o = child->GetObject();
        if (IsProtectedFromGameOver(o)) continue;
        if (HoldsProtected(o)) {
            HideAroundProtected(o);
            continue;
        }
        engine::CanvasGroup* hider = nullptr;
        for (const auto& g : gameOverHiders_) {
            if (g && &g->GetObject() == &o) hider = g.Get();
        }
        if (!hider) {
            hider = o.AddComponent<engine::CanvasGroup>();
            gameOverHiders_.emplace_back(hider);
        }
        hider->alpha = 0.0f;
        hider->blocksRaycasts = false;
        hider->interactable = false;
        hider->SetEnabled(true);
    }
}

void HUDController::RestoreAfterGameOver() {
    hudHiddenForGameOver_ = false;
    if (rootHiddenWhole_) {
        if (engine::Object* root = rootHud.Get(); root && rootWasActive_) root->SetActive(true);
        rootHiddenWhole_ = false;
        return;
    }
    for (const auto& g : gameOverHiders_) {
        if (g) g->SetEnabled(false);
    }
}

engine::Button* HUDController::ResolveRecoveryButton(engine::Object& panel, const char* name,
                                                     engine::Ref<engine::Button>& button,
                                                     engine::Ref<engine::Text>& label, bool create) {
    if (!button) {
        for (engine::Transform* child : panel.GetTransform().Children()) {
            if (child->GetObject().Name() == name) {
                button = child->GetObject().GetComponent<engine::Button>();
                break;
            }
        }
    }
    if (!button && create) {
        engine::RectTransform& rt = engine::CreateUiObject(name, &panel.GetTransform());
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
        text->raycastTarget = false;
        if (gameOverText) text->font = gameOverText->font;
        button = b;
        label = text;
    }
    if (button && !label) label = button->GetComponentInChildren<engine::Text>(true);
    return button.Get();
}

void HUDController::ResolveRecoveryPanel() {
    if (recoveryPanelResolved_) return;
    recoveryPanelResolved_ = true;
    engine::Object& parent = rootCanvas ? rootCanvas->GetObject() : GetObject();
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
        rt.Set({0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -160.0f}, {560.0f, RecoveryPanelHeight});
        auto* image = rt.GetObject().AddComponent<engine::UiImage>();
        image->color = PanelColor;
        image->raycastTarget = true;
        deathRespawnPanel = &rt;
        created = true;
    }
    engine::RectTransform& panelRt = *deathRespawnPanel;
    engine::Object& panel = panelRt.GetObject();

    ResolveRecoveryButton(panel, "RespawnHospitalButton", deathRespawnHospitalButton, deathRespawnHospitalText, created);
    ResolveRecoveryButton(panel, "RespawnAdButton", deathRespawnAdButton, deathRespawnAdText, created);
    const bool hadLoad = ResolveRecoveryButton(panel, "RespawnLoadButton", deathRespawnLoadButton,
                                               deathRespawnLoadText, false) != nullptr;
    if (!hadLoad) {
        ResolveRecoveryButton(panel, "RespawnLoadButton", deathRespawnLoadButton, deathRespawnLoadText, true);
        if (panelRt.Size().y < RecoveryPanelHeight) {
            panelRt.SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, RecoveryPanelHeight);
        }
    }

    auto* layout = panel.GetComponent<engine::VerticalLayoutGroup>();
    if (!layout) layout = panel.AddComponent<engine::VerticalLayoutGroup>();
    layout->childAlignment = engine::TextAnchor::UpperCenter;
    layout->spacing = DeathRespawnButtonSpacing;
    layout->padding = {RecoveryPanelPadding, RecoveryPanelPadding, RecoveryPanelPadding, RecoveryPanelPadding};
    layout->childControlWidth = true;
    layout->childControlHeight = true;
    layout->childForceExpandWidth = true;
    layout->childForceExpandHeight = false;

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

void HUDController::BindRecoveryActions(std::function<void()> onPrimaryAction,
                                        std::function<void()> onSecondaryAction) {
    deathRespawnHospitalAction_ = std::move(onPrimaryAction);
    deathRespawnAdAction_ = std::move(onSecondaryAction);
}

void HUDController::ShowRecoveryOptions(bool visible, std::string_view primaryLabel, bool primaryInteractable,
                                        std::string_view secondaryLabel, bool secondaryInteractable) {
    ResolveRecoveryPanel();
    engine::RectTransform* panel = deathRespawnPanel.Get();
    if (!panel) return;
    if (visible) {
        if (engine::Button* b = deathRespawnHospitalButton.Get()) {
            if (deathRespawnHospitalText) deathRespawnHospitalText->text = LocalizationService::Translate(primaryLabel);
            b->interactable = primaryInteractable;
            b->GetObject().SetActive(true);
        }
        if (engine::Button* b = deathRespawnAdButton.Get()) {
            if (deathRespawnAdText) deathRespawnAdText->text = LocalizationService::Translate(secondaryLabel);
            b->interactable = secondaryInteractable;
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
