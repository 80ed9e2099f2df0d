#pragma once
// The HUD's game-over part: the big "WASTED"/"BUSTED" overlay and the recovery panel with its
// buttons (the paid way back, the free one, a load button kept hidden). Fed by death and arrest.
// Showing the overlay hides the gameplay part of the HUD ("HUDRoot"); without a separate root the
// HUD object itself stands in, and since it holds the overlay, the panel and the notifications,
// only the gameplay elements around them are hidden (by alpha groups, so their own shown/hidden
// state stays as the setters left it). The overlay text and the panel are created when absent.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace engine {
class Button;
class Canvas;
class CanvasGroup;
class Object;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

namespace game {

class HudGameOver : public engine::Component {
public:
    static constexpr float DeathRespawnButtonHeight = 58.0f;
    static constexpr float DeathRespawnAdButtonHeight = 68.0f;
    static constexpr float DeathRespawnButtonFontSize = 34.0f;
    static constexpr float DeathRespawnAdButtonFontSize = 38.0f;
    static constexpr float DeathRespawnButtonSpacing = 28.0f;

    engine::Ref<engine::Text> gameOverText;                // "GameOverText", created when absent
    engine::Ref<engine::RectTransform> deathRespawnPanel;  // "DeathRespawnPanel", created when absent
    engine::Ref<engine::Button> deathRespawnHospitalButton;  // "RespawnHospitalButton"
    engine::Ref<engine::Text> deathRespawnHospitalText;
    engine::Ref<engine::Button> deathRespawnAdButton;  // "RespawnAdButton"
    engine::Ref<engine::Text> deathRespawnAdText;
    engine::Ref<engine::Button> deathRespawnLoadButton;  // "RespawnLoadButton"
    engine::Ref<engine::Text> deathRespawnLoadText;
    bool showAdRecoveryButton = false;

    void ShowGameOver(bool visible, std::string_view text = "WASTED");
    void BindRecoveryActions(std::function<void()> onPrimaryAction, std::function<void()> onSecondaryAction);
    void ShowRecoveryOptions(bool visible, std::string_view primaryLabel, bool primaryInteractable,
                             std::string_view secondaryLabel, bool secondaryInteractable);
    bool IsHiddenForGameOver() const { return hudHiddenForGameOver_; }

private:
    engine::Object* RootHud() const;
    engine::Canvas* RootCanvas() const;
    engine::Transform& CreationParent() const;
    const engine::Component* NotificationCenter() const;
    engine::Text* ResolveGameOverText();
    void ResolveRecoveryPanel();
    engine::Button* ResolveRecoveryButton(engine::Object& panel, const char* name, engine::Ref<engine::Button>& button,
                                          engine::Ref<engine::Text>& label, bool create);

    bool IsProtectedFromGameOver(const engine::Object& o) const;
    bool HoldsProtected(const engine::Object& o) const;
    void HideGameplayForGameOver();
    void HideAroundProtected(engine::Object& parent);
    void RestoreAfterGameOver();

    bool hudHiddenForGameOver_ = false;
    bool recoveryPanelResolved_ = false;
    std::function<void()> deathRespawnHospitalAction_;
    std::function<void()> deathRespawnAdAction_;
    std::function<void()> deathRespawnLoadAction_;
    // Game over: whether the root was active when it was hidden, or (without a separate root)
    // the alpha groups that hide the gameplay elements.
    bool rootWasActive_ = false;
    bool rootHiddenWhole_ = false;
    std::vector<engine::Ref<engine::CanvasGroup>> gameOverHiders_;
};

}  // namespace game
