#pragma once
// The controls screen: a row per action of the action map with its label and a button per
// binding slot. Clicking a slot waits for the next key, mouse button, wheel step, pad button,
// stick half or trigger and rebinds the slot to it (Escape gives up, Backspace or Delete clears
// the slot); a binding an overlapping action already uses is refused with the reason on the
// status line. Every change is saved at once through the settings store. Labels are
// translation keys; keyboard keys show their key-cap names.
#include <array>
#include <string>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Ref.h"
#include "game/Systems/ActionMap.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class ControlsScreen : public engine::Component {
public:
    struct Row {
        PlayerAction action = PlayerAction::Count;
        engine::Ref<engine::Text> label;
        std::array<engine::Ref<engine::Button>, ActionMap::MaxSlots> slots;
        std::array<engine::Ref<engine::Text>, ActionMap::MaxSlots> slotTexts;
    };

    std::vector<Row> rows;
    engine::Ref<engine::Text> statusText;
    engine::Ref<engine::Button> resetButton;

    // True while a slot waits for its new binding (the pause menu leaves Escape to it).
    static bool IsCapturing();
    bool Capturing() const { return capturing_; }
    PlayerAction CaptureAction() const { return captureAction_; }
    int CaptureSlot() const { return captureSlot_; }

    void BeginCapture(PlayerAction action, int slot);
    void CancelCapture();
    // Rebinds the slot being captured; false (with the reason on the status line) when refused.
    bool Apply(InputBinding binding);
    void ResetAll();
    void Refresh();
    // What a slot shows: a key's cap, else the translated name of the mouse or pad input.
    static std::string SlotText(const InputBinding& binding);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool ReadCapturedInput(InputBinding& binding) const;
    void SetStatus(const std::string& text);

    bool capturing_ = false;
    PlayerAction captureAction_ = PlayerAction::Count;
    int captureSlot_ = -1;
    std::int64_t captureFrame_ = 0;
    engine::EventHandle languageSubscription_ = 0;
};

}  // namespace game
