/*
 * Shows the bindings of the action map and captures new ones. A slot click enters BeginCapture,
 * which stores the action, slot and frame; Update then polls ReadCapturedInput until it finds an
 * input, and Apply passes that to ActionMap::Rebind, saves on success and redraws the rows.
 * Escape, disabling the screen and a reset end the capture through CancelCapture instead. The
 * capturing state is held twice, in capturing_ for this screen and in a static record that
 * IsCapturing reads for outside callers, so both have to change together.
 */
#include "game/UI/Menu/ControlsScreen.h"

#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Input/Input.h"
#include "engine/UI/Button.h"
#include "engine/UI/Text.h"
#include "game/Localization/LocalizationService.h"

namespace game {
namespace {

// Kept outside the class instance because IsCapturing is static and has no screen to ask. The -1
// means that no capture has ended yet.
struct CaptureState {
    bool capturing = false;
    std::int64_t endedAtFrame = -1;
};

CaptureState& Capture() {
    static CaptureState state;
    return state;
}

void SetCapturing(bool on) {
    Capture().capturing = on;
    // The key that ends a capture is its own, also for whoever updates after us this frame.
    if (!on) Capture().endedAtFrame = engine::Time::FrameCount();
}

// Half deflection, so that a stick resting slightly off centre is not taken for a press.
constexpr float AxisPressLevel = 0.5f;

}  // namespace

bool ControlsScreen::IsCapturing() {
    // If Escape cancels a capture in frame 500, this still answers true for the rest of frame 500
    // and false from 501.
    return Capture().capturing || Capture().endedAtFrame == engine::Time::FrameCount();
}

std::string ControlsScreen::SlotText(const InputBinding& binding) {
    if (binding.Empty()) return "-";
    if (binding.kind == InputBinding::Kind::Key) return binding.Label();
    return LocalizationService::Translate(binding.Label());
}

void ControlsScreen::Awake() {
    for (Row& row : rows) {
        for (int slot = 0; slot < ActionMap::MaxSlots; ++slot) {
            engine::Button* b = row.slots[static_cast<size_t>(slot)].Get();
            if (!b) continue;
            // The handler keeps copies of the action and slot instead of a reference to the row,
            // so it does not depend on where the rows are stored.
            const PlayerAction action = row.action;
            b->onClick.AddListener(this, "OnSlotClicked", [this, action, slot] { BeginCapture(action, slot); });
        }
    }
    if (engine::Button* b = resetButton.Get()) b->onClick.AddListener(this, "OnResetClicked", [this] { ResetAll(); });
}

void ControlsScreen::OnEnable() {
    // The handler captures this, so OnDisable has to unsubscribe with the handle kept here.
    languageSubscription_ = LocalizationService::LanguageChanged.Subscribe([this](GameLanguage) { Refresh(); });
    Refresh();
    SetStatus("");
}

void ControlsScreen::OnDisable() {
    LocalizationService::LanguageChanged.Unsubscribe(languageSubscription_);
    // Without this, a screen closed in the middle of a capture would leave the shared flag set,
    // and IsCapturing would go on answering true.
    CancelCapture();
}

void ControlsScreen::Refresh() {
    const ActionMap& map = ActionMap::Instance();
    for (Row& row : rows) {
        // Count is the default of a row that was given no action, and has no bindings to look up.
        if (row.action == PlayerAction::Count) continue;
        if (engine::Text* t = row.label.Get()) t->text = LocalizationService::Translate(ActionMap::LabelKey(row.action));
        const ActionMap::Slots& slots = map.Bindings(row.action);
        for (size_t i = 0; i < slots.size(); ++i) {
            if (engine::Text* t = row.slotTexts[i].Get()) t->text = SlotText(slots[i]);
        }
    }
}

void ControlsScreen::SetStatus(const std::string& text) {
    if (engine::Text* t = statusText.Get()) t->text = text;
}

void ControlsScreen::BeginCapture(PlayerAction action, int slot) {
    // Later steps use the slot as an array index, so a bad one is turned away before any state
    // changes.
    if (action == PlayerAction::Count || slot < 0 || slot >= ActionMap::MaxSlots) return;
    capturing_ = true;
    SetCapturing(true);
    captureAction_ = action;
    captureSlot_ = slot;
    // Lets ReadCapturedInput tell the frame of the opening click from later ones.
    captureFrame_ = engine::Time::FrameCount();
    SetStatus(LocalizationService::Translate("Press a key or a pad button"));
    for (Row& row : rows) {
        if (row.action != action) continue;
        if (engine::Text* t = row.slotTexts[static_cast<size_t>(slot)].Get()) t->text = "...";
    }
}

void ControlsScreen::CancelCapture() {
    if (!capturing_) return;
    capturing_ = false;
    SetCapturing(false);
    Refresh();
}

bool ControlsScreen::Apply(InputBinding binding) {
    if (!capturing_) return false;
    ActionMap& map = ActionMap::Instance();
    const PlayerAction action = captureAction_;
    std::string error;
    // Rebind decides whether the binding is accepted. Capturing ends either way, so after a
    // refusal the slot has to be clicked again.
    const bool ok = map.Rebind(action, captureSlot_, binding, &error);
    capturing_ = false;
    SetCapturing(false);
    if (ok) {
        map.Save();
        SetStatus("");
    } else if (std::optional<PlayerAction> user = map.UserOf(binding, action)) {
        SetStatus(LocalizationService::Format("{0} is already bound to {1}", SlotText(binding),
                                              LocalizationService::Translate(ActionMap::LabelKey(*user))));
    } else {
        SetStatus(LocalizationService::Translate("Already in use"));
    }
    // Needed after a refusal too: it replaces the "..." with the binding that is still in force.
    Refresh();
    return ok;
}

void ControlsScreen::ResetAll() {
    // Ends a waiting capture first, so that no later input is written over the restored defaults.
    CancelCapture();
    ActionMap& map = ActionMap::Instance();
    map.ResetToDefaults();
    map.Save();
    Refresh();
    SetStatus("");
}

bool ControlsScreen::ReadCapturedInput(InputBinding& binding) const {
    using engine::Input;
    // The first hit wins, in the order keys, mouse buttons, wheel, pad buttons, axes. Backspace
    // and Delete produce an empty binding but still return true, so that Apply runs and empties
    // the slot.
    for (int k = 0; k < engine::KeyCount; ++k) {
        const auto key = static_cast<engine::Key>(k);
        if (!Input::GetKeyDown(key)) continue;
        binding = (key == engine::Key::Backspace || key == engine::Key::Delete) ? InputBinding{} : InputBinding::Of(key);
        return true;
    }
    // The click that opened the capture is not the new binding.
    if (engine::Time::FrameCount() > captureFrame_) {
        for (int b = 0; b < engine::MouseButtonCount; ++b) {
            const auto button = static_cast<engine::MouseButton>(b);
            if (Input::GetMouseButtonDown(button)) {
                binding = InputBinding::Of(button);
                return true;
            }
        }
        const float wheel = Input::MouseScrollDelta().y;
        if (std::isfinite(wheel) && wheel != 0.0f) {
            // Only the direction counts: a delta of 0.3 becomes step 1, a delta of -2 becomes step
            // -1.
            binding = InputBinding::WheelStep(wheel > 0 ? 1 : -1);
            return true;
        }
    }
    for (int b = 0; b < engine::GamepadButtonCount; ++b) {
        const auto button = static_cast<engine::GamepadButton>(b);
        if (Input::GetGamepadButtonDown(button)) {
            binding = InputBinding::Of(button);
            return true;
        }
    }
    for (int a = 0; a < engine::GamepadAxisCount; ++a) {
        const auto axis = static_cast<engine::GamepadAxis>(a);
        const float v = Input::GetGamepadAxis(axis);
        if (!std::isfinite(v) || std::fabs(v) < AxisPressLevel) continue;
        // A stick has two halves that bind separately, so -0.7 on a stick axis gives -1. A trigger
        // has one direction and binds as 1.
        const bool trigger = axis == engine::GamepadAxis::LeftTrigger || axis == engine::GamepadAxis::RightTrigger;
        binding = InputBinding::Axis(axis, trigger ? 1 : (v > 0 ? 1 : -1));
        return true;
    }
    return false;
}

void ControlsScreen::Update() {
    if (!capturing_) return;
    // Tested before the general scan, which would otherwise bind Escape like any other key.
    if (engine::Input::GetKeyDown(engine::Key::Escape)) {
        CancelCapture();
        SetStatus("");
        return;
    }
    InputBinding binding;
    if (ReadCapturedInput(binding)) Apply(binding);
}

}  // namespace game
