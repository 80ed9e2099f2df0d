#pragma once
// The player's controls: every action the player can take, each with up to three bindings
// (keys by physical position, mouse buttons, the wheel, gamepad buttons, stick halves and
// triggers). The intent sampler reads the map every frame; the controls screen lists the
// actions, rebinds them and saves through the settings store.
//
// Invariants:
// - Two actions that can be in use at the same moment never share a binding: on-foot actions
//   among themselves, driving actions among themselves, and the actions of both (look, pause,
//   map) with everything. An on-foot and a driving action may share one (E interacts and
//   enters a car, Space jumps and brakes).
// - Stored bindings are read back safely: an unknown name, a malformed list or a binding that
//   clashes with another action is reported (log and Errors()) and that action keeps its
//   defaults. Only actions that differ from their defaults are written.
// - The gamepad look sensitivity is finite and within [MinLookSensitivity, MaxLookSensitivity].
//
// Settings keys: "Bind.<action name>" (text, bindings separated by commas, an empty entry is an
// empty slot: "Key:F,,Pad:South") and "GamepadLookSensitivity" (float, 1 by default).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input/Key.h"

namespace engine {
class SettingsStore;
}

namespace game {

enum class PlayerAction : uint8_t {
    // ---- on foot ----
    MoveForward, MoveBack, MoveLeft, MoveRight,
    Sprint, Crouch, Jump, Fire, Aim, Reload,
    WeaponNext, WeaponPrev, Weapon1, Weapon2, Weapon3, Weapon4, Weapon5,
    Interact,
    // ---- driving ----
    Accelerate, BrakeReverse, SteerLeft, SteerRight, Brake, Handbrake, Horn, RearView, EnterExit,
    // ---- both (the mouse always looks; these are the stick or keys) ----
    LookLeft, LookRight, LookUp, LookDown,
    Pause, MapToggle,
    Count
};
inline constexpr int PlayerActionCount = static_cast<int>(PlayerAction::Count);

// One physical input an action can be bound to.
struct InputBinding {
    enum class Kind : uint8_t { None, Key, Mouse, Wheel, PadButton, PadAxis };
    Kind kind = Kind::None;
    int code = 0;       // the engine::Key, MouseButton, GamepadButton or GamepadAxis value
    int8_t sign = 1;    // wheel: +1 up, -1 down; stick half: +1 right/up, -1 left/down

    static InputBinding Of(engine::Key k) { return {Kind::Key, static_cast<int>(k), 1}; }
    static InputBinding Of(engine::MouseButton b) { return {Kind::Mouse, static_cast<int>(b), 1}; }
    static InputBinding Of(engine::GamepadButton b) { return {Kind::PadButton, static_cast<int>(b), 1}; }
    static InputBinding Axis(engine::GamepadAxis a, int sign = 1) {
        return {Kind::PadAxis, static_cast<int>(a), static_cast<int8_t>(sign < 0 ? -1 : 1)};
    }
    static InputBinding WheelStep(int sign) { return {Kind::Wheel, 0, static_cast<int8_t>(sign < 0 ? -1 : 1)}; }

    bool Empty() const { return kind == Kind::None; }
    bool IsGamepad() const { return kind == Kind::PadButton || kind == Kind::PadAxis; }
    bool operator==(const InputBinding&) const = default;

    // "Key:W", "Mouse:Left", "Wheel:Up", "Pad:South", "Pad:LeftX+", "Pad:RightTrigger";
    // the empty binding is "".
    std::string Name() const;
    // Inverse of Name, ignoring letter case; nullopt for anything else.
    static std::optional<InputBinding> Parse(std::string_view text);
    // What the controls screen shows: "W", "Left Shift", "Mouse Left", "Wheel Up",
    // "Pad South", "Left Stick Up", "Right Trigger"; "" for the empty binding.
    std::string Label() const;
};

class ActionMap {
public:
    static constexpr int MaxSlots = 3;
    using Slots = std::array<InputBinding, MaxSlots>;

    static constexpr float DefaultLookSensitivity = 1.0f;
    static constexpr float MinLookSensitivity = 0.05f;
    static constexpr float MaxLookSensitivity = 10.0f;
    static constexpr const char* LookSensitivityKey = "GamepadLookSensitivity";
    static constexpr const char* BindingKeyPrefix = "Bind.";

    // The process-wide map; loaded from the settings store on first use.
    static ActionMap& Instance();
    // Forgets the process-wide map (tests; the next Instance() loads again).
    static void ResetInstanceForTests();

    ActionMap();  // the defaults

    // Stable name (the settings key after "Bind."), e.g. "Jump", "WeaponNext".
    static std::string_view Name(PlayerAction action);
    static std::optional<PlayerAction> FromName(std::string_view name);  // any letter case
    // The English label shown on the controls screen; it is the localisation key.
    static std::string_view LabelKey(PlayerAction action);
    static std::string SettingsKey(PlayerAction action);
    static const Slots& Defaults(PlayerAction action);
    // True when the two actions can be in use at the same moment (see the invariants).
    static bool Overlap(PlayerAction a, PlayerAction b);

    const Slots& Bindings(PlayerAction action) const;
    bool IsOverridden(PlayerAction action) const;
    int OverriddenCount() const;

    // Puts `binding` into `slot` of `action` (an empty binding clears the slot). Refuses,
    // with a readable reason in `error` when given, a slot out of range or a binding that an
    // overlapping action already uses ("F is already bound to Crouch"). Binding an action
    // twice to the same input is refused too.
    bool Rebind(PlayerAction action, int slot, InputBinding binding, std::string* error = nullptr);
    void ResetToDefaults();
    void ResetToDefaults(PlayerAction action);

    float LookSensitivity() const { return lookSensitivity_; }
    // Refuses non-finite values (false, unchanged); clamps the rest.
    bool SetLookSensitivity(float value);

    // Reads the bindings and the look sensitivity from `store`. Every problem is logged and
    // kept in Errors(); the action concerned keeps its defaults.
    void Load(const engine::SettingsStore& store);
    // Writes the overridden actions, deletes the keys of the rest, and flushes. False when the
    // file could not be written.
    bool Save(engine::SettingsStore& store) const;
    // Load / Save with the process-wide settings store.
    void Load();
    bool Save() const;

    // Problems found by the last Load, readable as they stand.
    const std::vector<std::string>& Errors() const { return errors_; }

    // The developer console's `bind [action [slot binding|none] | reset]`: shows the bindings,
    // rebinds one slot (1..MaxSlots) or resets everything, saving the change at once.
    static constexpr const char* BindUsage =
        "bind [action [slot binding|none] | reset]: show the controls, rebind one slot (1-3) of an action "
        "(Key:F, Mouse:Left, Wheel:Up, Pad:South, Pad:LeftX+, Pad:RightTrigger) or reset them all; saved at once";
    std::string BindCommand(const std::vector<std::string>& args);

    // The action other than `action`, overlapping it, that uses `binding`, if any.
    std::optional<PlayerAction> UserOf(InputBinding binding, PlayerAction action) const;

private:
    std::array<Slots, PlayerActionCount> bindings_;
    float lookSensitivity_ = DefaultLookSensitivity;
    std::vector<std::string> errors_;
};

}  // namespace game
