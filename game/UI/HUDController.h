#pragma once
// The heads-up display of the world, as one face for whoever feeds it: the player state, the
// weapons, the interactor, the car and death and arrest call its setters, and it hands each
// value to the part that shows it. The parts sit beside it on the HUD object, one per concern,
// each owning its elements: HudVitals (health and armor), HudStatusPanel (money, faction line,
// interaction prompt), HudWeaponPanel (weapon name, icon, ammunition, crosshair), HudVehiclePanel
// (speed, gear, car health), HudWantedPanel (stars and arrest bar, heard from the wanted system)
// and HudGameOver ("WASTED"/"BUSTED" and the recovery panel). It owns no game state: every line
// stays as last pushed; the stars' blinking is the only thing the HUD does by itself.
//
// The controller owns what the parts share: the gameplay root ("HUDRoot", else the HUD object),
// the root canvas and the notification centre it makes beside the HUD at creation. Content
// assigns a part's elements through the accessors before the HUD wakes; elements left out are
// looked up by name or created, and every setter does nothing while its element is missing.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/Core/NpcFaction.h"
#include "game/Core/WantedLevel.h"
#include "game/UI/HudGameOver.h"
#include "game/UI/HudStatusPanel.h"
#include "game/UI/HudVehiclePanel.h"
#include "game/UI/HudVitals.h"
#include "game/UI/HudWantedPanel.h"
#include "game/UI/HudWeaponPanel.h"
#include "game/UI/Notifications/UserNotificationProfile.h"

namespace engine {
class Canvas;
class Object;
class Sprite;
class Transform;
}  // namespace engine

namespace game {

class UserNotificationCenterUI;

class HUDController : public engine::Component {
public:
    static constexpr float DeathRespawnButtonHeight = HudGameOver::DeathRespawnButtonHeight;
    static constexpr float DeathRespawnAdButtonHeight = HudGameOver::DeathRespawnAdButtonHeight;
    static constexpr float DeathRespawnButtonFontSize = HudGameOver::DeathRespawnButtonFontSize;
    static constexpr float DeathRespawnAdButtonFontSize = HudGameOver::DeathRespawnAdButtonFontSize;
    static constexpr float DeathRespawnButtonSpacing = HudGameOver::DeathRespawnButtonSpacing;

    engine::Ref<engine::Canvas> rootCanvas;  // the first canvas under the HUD
    engine::Ref<engine::Object> rootHud;     // "HUDRoot", else the HUD object itself
    std::shared_ptr<UserNotificationProfile> notificationProfile;  // handed to the notification centre

    // The parts, made on the HUD object on first use.
    HudVitals& Vitals();
    HudStatusPanel& Status();
    HudWeaponPanel& Weapon();
    HudVehiclePanel& Vehicle();
    HudWantedPanel& Wanted();
    HudGameOver& GameOver();

    // --- fed by the player state ---
    void SetHealth(float current, float max) { Vitals().SetHealth(current, max); }
    void SetArmor(float current, float max) { Vitals().SetArmor(current, max); }
    // Vehicle entry and exit: hides or shows the vitals, health and armor together.
    void SetPlayerHealthVisible(bool visible) { Vitals().SetVisible(visible); }
    void SetMoney(int amount) { Status().SetMoney(amount); }
    void SetFactionStatus(std::string_view faction, std::string_view objective,
                          std::optional<NpcFaction> factionEnum = std::nullopt) {
        Status().SetFactionStatus(faction, objective, factionEnum);
    }
    // Changes the crosshair only when the value differs from the last one set (starts true).
    void SetCrosshairVisible(bool visible) { Weapon().SetCrosshairVisible(visible); }

    // --- fed by the interactor ---
    void SetInteractPrompt(std::string_view text) { Status().SetInteractPrompt(text); }

    // --- fed by the weapon controller ---
    void SetWeaponName(std::string_view name) { Weapon().SetWeaponName(name); }
    void SetWeaponIcon(std::shared_ptr<engine::Sprite> icon) { Weapon().SetWeaponIcon(std::move(icon)); }
    void SetAmmo(int magazine, int reserve, bool visible) { Weapon().SetAmmo(magazine, reserve, visible); }
    void SetWeaponHudVisible(bool visible) { Weapon().SetVisible(visible); }

    // --- fed by the vehicle ---
    void SetVehicleHudVisible(bool visible) { Vehicle().SetVisible(visible); }
    void SetVehicleSpeed(float kmh) { Vehicle().SetSpeed(kmh); }
    void SetVehicleGear(std::string_view label) { Vehicle().SetGear(label); }
    void SetVehicleHealth(float current, float max) { Vehicle().SetHealth(current, max); }

    // --- fed by the wanted system (through its status event) ---
    void SetWantedStatus(WantedLevel level, int eliminateStars, bool blinking) {
        Wanted().SetWantedStatus(level, eliminateStars, blinking);
    }
    void SetArrestProgress(float progress) { Wanted().SetArrestProgress(progress); }

    // --- fed by death and arrest ---
    void ShowGameOver(bool visible, std::string_view text = "WASTED") { GameOver().ShowGameOver(visible, text); }
    void BindRecoveryActions(std::function<void()> onPrimaryAction, std::function<void()> onSecondaryAction) {
        GameOver().BindRecoveryActions(std::move(onPrimaryAction), std::move(onSecondaryAction));
    }
    void ShowRecoveryOptions(bool visible, std::string_view primaryLabel, bool primaryInteractable,
                             std::string_view secondaryLabel, bool secondaryInteractable) {
        GameOver().ShowRecoveryOptions(visible, primaryLabel, primaryInteractable, secondaryLabel,
                                       secondaryInteractable);
    }

    // --- read-backs ---
    bool CrosshairVisible() { return Weapon().CrosshairVisible(); }
    bool IsHiddenForGameOver() { return GameOver().IsHiddenForGameOver(); }
    bool WeaponHudVisible() { return Weapon().Visible(); }
    bool PlayerHealthVisible() { return Vitals().Visible(); }
    bool WantedBlinking() { return Wanted().Blinking(); }
    UserNotificationCenterUI* NotificationCenter() const { return notificationCenter_.Get(); }

    // What the parts share: the gameplay root (resolved on first use) and where created
    // elements go (the HUD when it is a UI element, else its canvas).
    engine::Object* RootHud();
    engine::Transform& CreationParent() const;

    // The white 1x1 picture every bar without one is drawn with.
    static std::shared_ptr<engine::Sprite> BarSprite();
    static float WantedBlinkAlpha(double realTime, float blinkSpeed) {
        return HudWantedPanel::BlinkAlpha(realTime, blinkSpeed);
    }

    void Awake() override;

private:
    template <typename Part> Part& PartOf(engine::Ref<Part>& slot);

    engine::Ref<UserNotificationCenterUI> notificationCenter_;
    engine::Ref<HudVitals> vitals_;
    engine::Ref<HudStatusPanel> status_;
    engine::Ref<HudWeaponPanel> weapon_;
    engine::Ref<HudVehiclePanel> vehicle_;
    engine::Ref<HudWantedPanel> wanted_;
    engine::Ref<HudGameOver> gameOver_;
};

}  // namespace game
