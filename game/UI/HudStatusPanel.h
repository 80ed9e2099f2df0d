#pragma once
// The HUD's status lines: the money, the faction line with its icon, and the interaction prompt
// (with the touch interact button). Fed by the player state and the interactor. The faction
// text is created when the content has none; every other element is optional.
#include <memory>
#include <optional>
#include <string_view>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/Core/NpcFaction.h"

namespace engine {
class Object;
class RectTransform;
class Sprite;
class Text;
class UiImage;
}  // namespace engine

namespace game {

class HudStatusPanel : public engine::Component {
public:
    engine::Ref<engine::Text> interactText;
    engine::Ref<engine::Object> interactButton;  // the touch interact button
    engine::Ref<engine::Text> moneyText;         // "moneyText"
    engine::Ref<engine::Text> factionText;       // "FactionText", created when absent
    engine::Ref<engine::Text> objectiveText;     // kept hidden
    engine::Ref<engine::UiImage> factionIconImage;  // "FractionImage"
    std::shared_ptr<engine::Sprite> factionCopSprite;
    std::shared_ptr<engine::Sprite> factionGangsterSprite;
    float factionTextNeutralY = -40.0f;
    float factionTextWithIconY = -180.0f;

    void SetMoney(int amount);
    // The faction line shows the objective (hidden when blank); the icon follows the faction,
    // or the faction label ("cop", "police", "gang") when no faction value is given.
    void SetFactionStatus(std::string_view faction, std::string_view objective,
                          std::optional<NpcFaction> factionEnum = std::nullopt);
    void SetInteractPrompt(std::string_view text);

    // The display at creation: no faction icon, the objective text hidden.
    void Reset();

private:
    engine::Text* ResolveFactionText();
    void ResolveFactionIcon();

    engine::Ref<engine::RectTransform> factionTextRect_;
};

}  // namespace game
