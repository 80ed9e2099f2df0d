#pragma once
// The heads-up display of the world: health and armor bars, money, weapon name, icon and
// ammunition, crosshair, interaction prompt, faction line and icon, wanted stars and arrest bar,
// the vehicle panel (speed, gear, vehicle health), the "WASTED"/"BUSTED" overlay and the
// recovery panel. It owns no game state: every line is pushed in by whoever owns the value
// (player state, weapons, wanted system, vehicle, interactor) and stays as last pushed; the only
// thing it does by itself is blink the wanted stars (on real time, so also while paused).
//
// Elements the content does not assign are looked up by object name when first needed; the
// overlay text, arrest text, faction text and recovery panel are created with fixed layouts when
// absent; every setter does nothing while its element is missing. Fills are 0..1 of a bar, sizes
// and positions are UI units. The notification centre is made beside the HUD at creation.
//
// The game-over overlay hides the gameplay part of the HUD ("HUDRoot"). Without a "HUDRoot" the
// HUD object itself stands in, and since it holds the overlay, the recovery panel and the
// notifications, only the gameplay elements around them are hidden (by alpha groups, so their
// own shown/hidden state stays as the setters left it).
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/Core/NpcFaction.h"
#include "game/Core/WantedLevel.h"
#include "game/Core/WantedStatus.h"
#include "game/UI/Notifications/UserNotificationProfile.h"

namespace engine {
class Button;
class Canvas;
class CanvasGroup;
class RectTransform;
class Sprite;
class Text;
class UiImage;
}  // namespace engine

namespace game {

class UserNotificationCenterUI;

class HUDController : public engine::Component {
public:
    static constexpr float DeathRespawnButtonHeight = 58.0f;
    static constexpr float DeathRespawnAdButtonHeight = 68.0f;
    static constexpr float DeathRespawnButtonFontSize = 34.0f;
    static constexpr float DeathRespawnAdButtonFontSize = 38.0f;
    static constexpr float DeathRespawnButtonSpacing = 28.0f;

    // Elements, assigned by the content or found by the name in the comment.
    engine::Ref<engine::Text> interactText;
    engine::Ref<engine::Object> interactButton;  // the touch interact button
    engine::Ref<engine::Text> weaponNameText;
    engine::Ref<engine::UiImage> weaponIconImage;
    engine::Ref<engine::Text> ammoText;
    engine::Ref<engine::Text> moneyText;  // "moneyText"
    engine::Ref<engine::UiImage> healthBarBack;
    engine::Ref<engine::UiImage> healthBarFill;
    engine::Ref<engine::UiImage> armorBarBack;
    engine::Ref<engine::UiImage> armorBarFill;
    engine::Ref<engine::UiImage> healthIconImage;
    engine::Ref<engine::UiImage> armorIconImage;
    engine::Ref<engine::Object> crosshair;                // "Crosshair"
    engine::Ref<engine::Text> vehicleSpeedText;           // "VehicleSpeedText"
    engine::Ref<engine::Text> vehicleSpeedLabelText;      // "VehicleSpeedLabel"
    engine::Ref<engine::Text> vehicleGearDText;           // "VehicleGearD"
    engine::Ref<engine::Text> vehicleGearNText;           // "VehicleGearN"
    engine::Ref<engine::Text> vehicleGearRText;           // "VehicleGearR"
    engine::Color vehicleGearActiveColor{155.0f / 255.0f, 155.0f / 255.0f, 97.0f / 255.0f, 1.0f};
    engine::Color vehicleGearInactiveColor{0.29f, 0.263f, 0.235f, 1.0f};
    engine::Ref<engine::UiImage> vehicleHealthBarBack;    // "VehicleHealthBarBack"
    engine::Ref<engine::UiImage> vehicleHealthBarFill;    // "HealthBarFill"
    engine::Ref<engine::UiImage> vehicleHealthIconImage;  // "vehicleHealthIcon"
    engine::Ref<engine::Text> gameOverText;               // "GameOverText", created when absent
    engine::Ref<engine::RectTransform> deathRespawnPanel; // "DeathRespawnPanel", created when absent
    engine::Ref<engine::Button> deathRespawnHospitalButton;  // "RespawnHospitalButton"
    engine::Ref<engine::Text> deathRespawnHospitalText;
    engine::Ref<engine::Button> deathRespawnAdButton;  // "RespawnAdButton"
    engine::Ref<engine::Text> deathRespawnAdText;
    engine::Ref<engine::Button> deathRespawnLoadButton;  // "RespawnLoadButton"
    engine::Ref<engine::Text> deathRespawnLoadText;
    engine::Ref<engine::Canvas> rootCanvas;  // the first canvas under the HUD
    std::array<engine::Ref<engine::UiImage>, 4> wantedStarImages;  // "WantedStar1" ... "WantedStar4"
    std::shared_ptr<engine::Sprite> wantedActiveSprite;    // star 1's picture when unset
    std::shared_ptr<engine::Sprite> wantedInactiveSprite;  // star 2's picture when unset
    engine::Ref<engine::Text> arrestProgressText;  // "ArrestProgressText", created when absent
    engine::Ref<engine::UiImage> arrestBarBack;    // "ArrestBarBack"
    engine::Ref<engine::UiImage> arrestBarFill;    // "ArrestBarFill"
    engine::Ref<engine::Text> factionText;         // "FactionText", created when absent
    engine::Ref<engine::Text> objectiveText;       // kept hidden
    engine::Ref<engine::UiImage> factionIconImage; // "FractionImage"
    std::shared_ptr<engine::Sprite> factionCopSprite;
    std::shared_ptr<engine::Sprite> factionGangsterSprite;
    std::shared_ptr<UserNotificationProfile> notificationProfile;  // handed to the notification centre
    float factionTextNeutralY = -40.0f;
    float factionTextWithIconY = -180.0f;
    engine::Ref<engine::Object> rootHud;  // "HUDRoot", else the HUD object itself
    float wantedBlinkSpeed = 3.0f;        // blink periods per 2 seconds
    bool showAdRecoveryButton = false;

    // --- fed by the player state ---
    // Fill = clamp(current, 0, max) / max with max at least 1.
    void SetHealth(float current, float max);
    // Shown only for a maximum above 0.
    void SetArmor(float current, float max);
    // Vehicle entry and exit: hides or shows the health bar and icon (SetHealth keeps this).
    void SetPlayerHealthVisible(bool visible);
    void SetMoney(int amount);
    // The faction line shows the objective (hidden when blank); the icon follows the faction,
    // or the faction label ("cop", "police", "gang") when no faction value is given.
    void SetFactionStatus(std::string_view faction, std::string_view objective,
                          std::optional<NpcFaction> factionEnum = std::nullopt);
    // Changes the crosshair only when the value differs from the last one set (starts true).
    void SetCrosshairVisible(bool visible);

    // --- fed by the interactor ---
    void SetInteractPrompt(std::string_view text);

    // --- fed by the weapon controller ---
    void SetWeaponName(std::string_view name);
    void SetWeaponIcon(std::shared_ptr<engine::Sprite> icon);
    // "mag/reserve" (negatives as 0) when visible.
    void SetAmmo(int magazine, int reserve, bool visible);
    void SetWeaponHudVisible(bool visible);

    // --- fed by the vehicle ---
    void SetVehicleHudVisible(bool visible);
    void SetVehicleSpeed(float kmh);
    // Lights D, N or R by the label's first letter ("N" for an empty label).
    void SetVehicleGear(std::string_view label);
    void SetVehicleHealth(float current, float max);

    // --- fed by the wanted system ---
    // eliminateStars is 0 for None and Arrest, 1..3 for the eliminate levels; blinking while
    // the level decays.
    void SetWantedStatus(WantedLevel level, int eliminateStars, bool blinking);
    // 0 hides the arrest line; 0..1 fills the bar.
    void SetArrestProgress(float progress);

    // --- fed by death and arrest ---
    void ShowGameOver(bool visible, std::string_view text = "WASTED");
    void BindRecoveryActions(std::function<void()> onPrimaryAction, std::function<void()> onSecondaryAction);
    void ShowRecoveryOptions(bool visible, std::string_view primaryLabel, bool primaryInteractable,
                             std::string_view secondaryLabel, bool secondaryInteractable);

    // --- read-backs ---
    bool CrosshairVisible() const { return crosshairVisible_; }
    bool IsHiddenForGameOver() const { return hudHiddenForGameOver_; }
    bool WeaponHudVisible() const { return weaponHudVisible_; }
    bool PlayerHealthVisible() const { return playerHealthVisible_; }
    bool WantedBlinking() const { return wantedBlink_; }
    UserNotificationCenterUI* NotificationCenter() const { return notificationCenter_.Get(); }

    // The white 1x1 picture every bar without one is drawn with.
    static std::shared_ptr<engine::Sprite> BarSprite();
    // The stars' alpha while blinking: a triangle wave between 0.25 and 1, one period per
    // 2 / blinkSpeed seconds of real time.
    static float WantedBlinkAlpha(double realTime, float blinkSpeed);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnWantedStatus(engine::Scene& scene, const PlayerWantedStatus& status);
    engine::Object* DirectChild(std::string_view name) const;
    // A direct child, then a child of "HUDRoot", then anywhere below the HUD.
    engine::Object* FindTiered(std::string_view name) const;
    engine::Text* FindTextBelow(std::string_view name) const;
    engine::UiImage* FindImageBelow(std::string_view name) const;
    // Where created elements go: the HUD when it is a UI element, else its canvas.
    engine::Transform& CreationParent() const;

    void ResolveRootHud();
    void ResolveVehicleElements();
    void ResolveStars();
    engine::Text* ResolveGameOverText();
    engine::Text* ResolveArrestText();
    engine::Text* ResolveFactionText();
    void ResolveRecoveryPanel();
    engine::Button* ResolveRecoveryButton(engine::Object& panel, const char* name, engine::Ref<engine::Button>& button,
                                          engine::Ref<engine::Text>& label, bool create);
    void PrepareBars();

    void ApplyHealthVisibility();
    void ApplyWeaponHud();
    engine::UiImage* FirstStar() const;

    bool IsProtectedFromGameOver(const engine::Object& o) const;
    bool HoldsProtected(const engine::Object& o) const;
    void HideGameplayForGameOver();
    void HideAroundProtected(engine::Object& parent);
    void RestoreAfterGameOver();

    bool crosshairVisible_ = true;
    bool hudHiddenForGameOver_ = false;
    bool weaponHudVisible_ = true;
    bool playerHealthVisible_ = true;
    bool wantedBlink_ = false;
    engine::Color wantedBaseColor_ = engine::Color::White;
    engine::Ref<engine::RectTransform> factionTextRect_;
    std::function<void()> deathRespawnHospitalAction_;
    std::function<void()> deathRespawnAdAction_;
    std::function<void()> deathRespawnLoadAction_;
    std::string currentWeaponName_;
    std::shared_ptr<engine::Sprite> currentWeaponIcon_;
    int currentAmmoInMag_ = 0;
    int currentAmmoReserve_ = 0;
    bool currentAmmoVisible_ = true;

    bool recoveryPanelResolved_ = false;
    engine::EventHandle wantedStatusHandle_ = 0;
    bool wantedStatusSubscribed_ = false;
    engine::Ref<UserNotificationCenterUI> notificationCenter_;
    // Game over: whether the root was active when it was hidden, or (without a separate root)
    // the alpha groups that hide the gameplay elements.
    bool rootWasActive_ = false;
    bool rootHiddenWhole_ = false;
    std::vector<engine::Ref<engine::CanvasGroup>> gameOverHiders_;
};

}  // namespace game
