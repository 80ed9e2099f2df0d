/*
 * Keeps the table of player actions with their default inputs, turns bindings into text and back,
 * and guards the rule that overlapping actions do not share an input. Instance builds the map from
 * the defaults and lays the stored lists over them through ParseList and InputBinding::Parse.
 * Rebind checks a single change against the live map, and Save writes back through FormatList and
 * InputBinding::Name. BindCommand chains these for the console: find the action, parse, Rebind,
 * Save. The static table is the shared reference for defaults, so Load, IsOverridden and the
 * resets agree on them.
 */
#include "game/Systems/ActionMap.h"

#include <cctype>
#include <cmath>
#include <memory>

#include "engine/Core/Console.h"
#include "engine/Core/Log.h"
#include "engine/Platform/SettingsStore.h"

namespace game {
namespace {

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Key;
using engine::MouseButton;
using B = InputBinding;
using engine::Str;

enum class Group : uint8_t { OnFoot, Driving, Both };

// One row of the table. The name becomes part of the settings key, so renaming it cuts players off
// from the lists they have stored.
struct ActionInfo {
    const char* name;
    const char* label;
    Group group;
    ActionMap::Slots defaults;
};

// Defaults: today's keyboard and mouse controls, then the gamepad (buttons by position).
const std::array<ActionInfo, PlayerActionCount>& Table() {
    // Rows are found by the numeric value of PlayerAction, so they must stand in the order of that
    // enum. A row too few would still compile, as the array zero-fills the rest, and would leave a
    // null name behind. Overlapping rows must also stay free of shared inputs, since the clash
    // loop in Load relies on that to end.
    static const std::array<ActionInfo, PlayerActionCount> table = {{
        {"MoveForward", "Move forward", Group::OnFoot,
         {B::Of(Key::W), B::Of(Key::UpArrow), B::Axis(GamepadAxis::LeftY, 1)}},
        {"MoveBack", "Move back", Group::OnFoot,
         {B::Of(Key::S), B::Of(Key::DownArrow), B::Axis(GamepadAxis::LeftY, -1)}},
        {"MoveLeft", "Move left", Group::OnFoot,
         {B::Of(Key::A), B::Of(Key::LeftArrow), B::Axis(GamepadAxis::LeftX, -1)}},
        {"MoveRight", "Move right", Group::OnFoot,
         {B::Of(Key::D), B::Of(Key::RightArrow), B::Axis(GamepadAxis::LeftX, 1)}},
        {"Sprint", "Sprint", Group::OnFoot, {B::Of(Key::LeftShift), B::Of(GamepadButton::LeftStick), {}}},
        {"Crouch", "Crouch / slide", Group::OnFoot, {B::Of(Key::C), B::Of(GamepadButton::East), {}}},
        {"Jump", "Jump", Group::OnFoot, {B::Of(Key::Space), B::Of(GamepadButton::South), {}}},
        {"Fire", "Fire", Group::OnFoot, {B::Of(MouseButton::Left), B::Axis(GamepadAxis::RightTrigger), {}}},
        {"Aim", "Aim", Group::OnFoot, {B::Of(MouseButton::Right), B::Axis(GamepadAxis::LeftTrigger), {}}},
        {"Reload", "Reload", Group::OnFoot, {B::Of(Key::R), B::Of(GamepadButton::West), {}}},
        {"WeaponNext", "Next weapon", Group::OnFoot,
         {B::Of(Key::Tab), B::WheelStep(-1), B::Of(GamepadButton::RightShoulder)}},
        {"WeaponPrev", "Previous weapon", Group::OnFoot,
         {B::Of(Key::Q), B::WheelStep(1), B::Of(GamepadButton::LeftShoulder)}},
        {"Weapon1", "Weapon 1", Group::OnFoot, {B::Of(Key::Digit1), {}, {}}},
        {"Weapon2", "Weapon 2", Group::OnFoot, {B::Of(Key::Digit2), {}, {}}},
        {"Weapon3", "Weapon 3", Group::OnFoot, {B::Of(Key::Digit3), {}, {}}},
        {"Weapon4", "Weapon 4", Group::OnFoot, {B::Of(Key::Digit4), {}, {}}},
        {"Weapon5", "Weapon 5", Group::OnFoot, {B::Of(Key::Digit5), {}, {}}},
        {"Interact", "Interact", Group::OnFoot, {B::Of(Key::E), B::Of(GamepadButton::North), {}}},
        {"Accelerate", "Accelerate", Group::Driving,
         {B::Of(Key::W), B::Of(Key::UpArrow), B::Axis(GamepadAxis::RightTrigger)}},
        {"BrakeReverse", "Brake / reverse", Group::Driving,
         {B::Of(Key::S), B::Of(Key::DownArrow), B::Axis(GamepadAxis::LeftTrigger)}},
        {"SteerLeft", "Steer left", Group::Driving,
         {B::Of(Key::A), B::Of(Key::LeftArrow), B::Axis(GamepadAxis::LeftX, -1)}},
        {"SteerRight", "Steer right", Group::Driving,
         {B::Of(Key::D), B::Of(Key::RightArrow), B::Axis(GamepadAxis::LeftX, 1)}},
        {"Brake", "Brake", Group::Driving, {B::Of(Key::Space), B::Of(GamepadButton::South), {}}},
        {"Handbrake", "Handbrake", Group::Driving, {B::Of(GamepadButton::West), {}, {}}},
        {"Horn", "Horn", Group::Driving, {B::Of(Key::H), B::Of(GamepadButton::LeftStick), {}}},
        {"RearView", "Rear view", Group::Driving, {B::Of(Key::LeftShift), B::Of(GamepadButton::RightStick), {}}},
        {"EnterExit", "Enter / exit vehicle", Group::Driving, {B::Of(Key::E), B::Of(GamepadButton::North), {}}},
        {"LookLeft", "Look left", Group::Both, {B::Axis(GamepadAxis::RightX, -1), {}, {}}},
        {"LookRight", "Look right", Group::Both, {B::Axis(GamepadAxis::RightX, 1), {}, {}}},
        {"LookUp", "Look up", Group::Both, {B::Axis(GamepadAxis::RightY, 1), {}, {}}},
        {"LookDown", "Look down", Group::Both, {B::Axis(GamepadAxis::RightY, -1), {}, {}}},
        {"Pause", "Pause", Group::Both, {B::Of(Key::Escape), B::Of(GamepadButton::Start), {}}},
        {"MapToggle", "Map", Group::Both, {B::Of(Key::M), B::Of(GamepadButton::Back), {}}},
    }};
    return table;
}

// Nothing is checked here, so a value of PlayerAction::Count or above must be stopped earlier, as
// Name, LabelKey and Rebind do.
const ActionInfo& Info(PlayerAction a) { return Table()[static_cast<size_t>(a)]; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool IsTrigger(int axis) {
    return axis == static_cast<int>(GamepadAxis::LeftTrigger) ||
           axis == static_cast<int>(GamepadAxis::RightTrigger);
}

// "LeftShift" -> "Left Shift", "Digit1" -> "1" is done by KeyName already ("1").
std::string Spaced(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // Breaks only where a lower-case letter meets an upper-case one, so a run of capitals
        // stays together.
        if (i > 0 && std::isupper(static_cast<unsigned char>(c)) &&
            std::islower(static_cast<unsigned char>(name[i - 1]))) {
            out += ' ';
        }
        out += c;
    }
    return out;
}

// The list of a stored setting; nullopt with `error` set when it cannot be used.
std::optional<ActionMap::Slots> ParseList(std::string_view text, std::string& error) {
    // Slots go by position, and an empty entry still uses one up: "Key:F,,Pad:South" fills slots 0
    // and 2 and leaves 1 empty.
    ActionMap::Slots slots{};
    int slot = 0;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string_view entry =
            Trim(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // The limit is tested before the entry is looked at, so even an empty fourth entry is
        // refused, as in "Key:F,,,".
        if (slot >= ActionMap::MaxSlots) {
            error = Str("more than {} bindings", ActionMap::MaxSlots);
            return std::nullopt;
        }
        if (!entry.empty()) {
            std::optional<InputBinding> b = InputBinding::Parse(entry);
            if (!b) {
                error = Str("unknown binding '{}'", entry);
                return std::nullopt;
            }
            for (int i = 0; i < slot; ++i) {
                if (slots[static_cast<size_t>(i)] == *b) {
                    error = Str("'{}' is listed twice", entry);
                    return std::nullopt;
                }
            }
            slots[static_cast<size_t>(slot)] = *b;
        }
        ++slot;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return slots;
}

std::string FormatList(const ActionMap::Slots& slots) {
    // Trailing empty slots are dropped, but inner ones keep their comma so that ParseList puts
    // each binding back into its own slot. Bindings in slots 0 and 2 give last = 2 and two commas;
    // one in slot 0 alone gives no comma.
    int last = -1;
    for (int i = 0; i < ActionMap::MaxSlots; ++i) {
        if (!slots[static_cast<size_t>(i)].Empty()) last = i;
    }
    std::string out;
    for (int i = 0; i <= last; ++i) {
        if (i > 0) out += ',';
        out += slots[static_cast<size_t>(i)].Name();
    }
    return out;
}

bool Uses(const ActionMap::Slots& slots, const InputBinding& b) {
    // An empty binding counts as used by nobody; otherwise two overlapping actions with a free
    // slot each would clash.
    if (b.Empty()) return false;
    for (const InputBinding& s : slots) {
        if (s == b) return true;
    }
    return false;
}

std::unique_ptr<ActionMap>& InstanceSlot() {
    static std::unique_ptr<ActionMap> instance;
    return instance;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Bindings

std::string InputBinding::Name() const {
    // Parse reads what is written here, so a prefix or sign has to change in both places, and
    // lists already stored would no longer match.
    switch (kind) {
        case Kind::None: return {};
        case Kind::Key: return "Key:" + std::string(engine::KeyName(static_cast<Key>(code)));
        case Kind::Mouse: return "Mouse:" + std::string(engine::MouseButtonName(static_cast<MouseButton>(code)));
        case Kind::Wheel: return sign > 0 ? "Wheel:Up" : "Wheel:Down";
        case Kind::PadButton:
            return "Pad:" + std::string(engine::GamepadButtonName(static_cast<GamepadButton>(code)));
        case Kind::PadAxis: {
            std::string out = "Pad:" + std::string(engine::GamepadAxisName(static_cast<GamepadAxis>(code)));
            // The two halves of a stick axis serve different actions, so the half is part of the
            // name: LeftX ends in + for sign 1 and in - for sign -1.
            if (!IsTrigger(code)) out += sign > 0 ? "+" : "-";
            return out;
        }
    }
    return {};
}

std::optional<InputBinding> InputBinding::Parse(std::string_view text) {
    // Results are built with Of, Axis and WheelStep, which give unused fields fixed values.
    // operator== compares kind, code and sign, so a stray sign on a key would hide a duplicate.
    text = Trim(text);
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view device = text.substr(0, colon);
    const std::string_view name = text.substr(colon + 1);
    if (name.empty()) return std::nullopt;
    if (EqualsIgnoreCase(device, "Key")) {
        std::optional<Key> k = engine::KeyFromName(name);
        if (!k || *k == Key::Unknown) return std::nullopt;
        return Of(*k);
    }
    if (EqualsIgnoreCase(device, "Mouse")) {
        std::optional<MouseButton> b = engine::MouseButtonFromName(name);
        if (!b) return std::nullopt;
        return Of(*b);
    }
    if (EqualsIgnoreCase(device, "Wheel")) {
        if (EqualsIgnoreCase(name, "Up")) return WheelStep(1);
        if (EqualsIgnoreCase(name, "Down")) return WheelStep(-1);
        return std::nullopt;
    }
    if (!EqualsIgnoreCase(device, "Pad")) return std::nullopt;
    if (std::optional<GamepadButton> b = engine::GamepadButtonFromName(name)) return Of(*b);
    if (std::optional<GamepadAxis> a = engine::GamepadAxisFromName(name)) {
        // A trigger needs no direction; a stick axis must name its half.
        if (IsTrigger(static_cast<int>(*a))) return Axis(*a);
        return std::nullopt;
    }
    // For "LeftX+" the sign is cut off, LeftX is looked up and the result is Axis(LeftX, 1). A
    // trigger is accepted only without a sign, in the branch above. Reading the last character is
    // valid because an empty name has already been refused.
    const char last = name.back();
    if (last != '+' && last != '-') return std::nullopt;
    std::optional<GamepadAxis> a = engine::GamepadAxisFromName(name.substr(0, name.size() - 1));
    if (!a || IsTrigger(static_cast<int>(*a))) return std::nullopt;
    return Axis(*a, last == '+' ? 1 : -1);
}

std::string InputBinding::Label() const {
    switch (kind) {
        case Kind::None: return {};
        case Kind::Key: return Spaced(engine::KeyName(static_cast<Key>(code)));
        case Kind::Mouse: return "Mouse " + std::string(engine::MouseButtonName(static_cast<MouseButton>(code)));
        case Kind::Wheel: return sign > 0 ? "Wheel Up" : "Wheel Down";
        case Kind::PadButton: {
            const std::string_view n = engine::GamepadButtonName(static_cast<GamepadButton>(code));
            // Pressing a stick is a button, and its label must not be mistaken for a stick
            // direction: LeftStick becomes "Left Stick Press", not "Pad Left Stick".
            if (n == "LeftStick" || n == "RightStick") return Spaced(n) + " Press";
            return "Pad " + Spaced(n);
        }
        case Kind::PadAxis: {
            switch (static_cast<GamepadAxis>(code)) {
                case GamepadAxis::LeftX: return sign > 0 ? "Left Stick Right" : "Left Stick Left";
                case GamepadAxis::LeftY: return sign > 0 ? "Left Stick Up" : "Left Stick Down";
                case GamepadAxis::RightX: return sign > 0 ? "Right Stick Right" : "Right Stick Left";
                case GamepadAxis::RightY: return sign > 0 ? "Right Stick Up" : "Right Stick Down";
                case GamepadAxis::LeftTrigger: return "Left Trigger";
                case GamepadAxis::RightTrigger: return "Right Trigger";
                case GamepadAxis::Count: break;
            }
            return {};
        }
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// The map

ActionMap& ActionMap::Instance() {
    std::unique_ptr<ActionMap>& slot = InstanceSlot();
    // The constructor already gives a usable map, and Load then adds the stored settings. Later
    // calls return the same object without reading the store again, so outside changes to the
    // store need an explicit Load.
    if (!slot) {
        slot = std::make_unique<ActionMap>();
        slot->Load();
    }
    return *slot;
}

// Destroys the map, so references obtained from Instance before this call must not be used
// afterwards.
void ActionMap::ResetInstanceForTests() { InstanceSlot().reset(); }

ActionMap::ActionMap() { ResetToDefaults(); }

std::string_view ActionMap::Name(PlayerAction action) {
    if (static_cast<int>(action) >= PlayerActionCount) return "Unknown";
    return Info(action).name;
}

std::optional<PlayerAction> ActionMap::FromName(std::string_view name) {
    for (int i = 0; i < PlayerActionCount; ++i) {
        // The first match wins, so the names in the table must stay distinct even when case is
        // ignored.
        if (EqualsIgnoreCase(name, Table()[static_cast<size_t>(i)].name)) return static_cast<PlayerAction>(i);
    }
    return std::nullopt;
}

std::string_view ActionMap::LabelKey(PlayerAction action) {
    if (static_cast<int>(action) >= PlayerActionCount) return {};
    return Info(action).label;
}

std::string ActionMap::SettingsKey(PlayerAction action) {
    return std::string(BindingKeyPrefix) + std::string(Name(action));
}

const ActionMap::Slots& ActionMap::Defaults(PlayerAction action) { return Info(action).defaults; }

// An action overlaps itself by this rule, which is why UserOf skips the action it is asked about.
// Both arguments must be real actions, since Info does not check them.
bool ActionMap::Overlap(PlayerAction a, PlayerAction b) {
    const Group ga = Info(a).group, gb = Info(b).group;
    return ga == gb || ga == Group::Both || gb == Group::Both;
}

const ActionMap::Slots& ActionMap::Bindings(PlayerAction action) const {
    return bindings_[static_cast<size_t>(action)];
}

// Slots are compared by position, so the default bindings in another order count as an override
// and are saved.
bool ActionMap::IsOverridden(PlayerAction action) const { return Bindings(action) != Defaults(action); }

int ActionMap::OverriddenCount() const {
    int n = 0;
    for (int i = 0; i < PlayerActionCount; ++i) n += IsOverridden(static_cast<PlayerAction>(i)) ? 1 : 0;
    return n;
}

// Looks at other actions only; a repeat within the action itself is left to the caller, as in
// Rebind. An empty binding has no user, and of several users the lowest enum value is returned.
std::optional<PlayerAction> ActionMap::UserOf(InputBinding binding, PlayerAction action) const {
    for (int i = 0; i < PlayerActionCount; ++i) {
        const auto other = static_cast<PlayerAction>(i);
        if (other == action || !Overlap(action, other)) continue;
        if (Uses(Bindings(other), binding)) return other;
    }
    return std::nullopt;
}

// Every check comes before the write, so a refused call leaves the map as it was.
bool ActionMap::Rebind(PlayerAction action, int slot, InputBinding binding, std::string* error) {
    auto refuse = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (static_cast<int>(action) >= PlayerActionCount) return refuse("unknown action");
    if (slot < 0 || slot >= MaxSlots) return refuse(Str("slot {} is not between 0 and {}", slot, MaxSlots - 1));
    Slots& slots = bindings_[static_cast<size_t>(action)];
    // Clearing a slot cannot cause a clash, so an empty binding skips both searches.
    if (!binding.Empty()) {
        for (int i = 0; i < MaxSlots; ++i) {
            // The target slot is left out, so setting it to the binding it already holds succeeds.
            if (i != slot && slots[static_cast<size_t>(i)] == binding) {
                return refuse(Str("{} is already bound to {}", binding.Label(), LabelKey(action)));
            }
        }
        // Inputs are not swapped: the other action has to give up the binding first. With the
        // defaults, Key:E for Horn is refused because of EnterExit, while Interact, being on foot,
        // does not stand in the way.
        if (std::optional<PlayerAction> user = UserOf(binding, action)) {
            return refuse(Str("{} is already bound to {}", binding.Label(), LabelKey(*user)));
        }
    }
    slots[static_cast<size_t>(slot)] = binding;
    if (error) error->clear();
    return true;
}

void ActionMap::ResetToDefaults() {
    for (int i = 0; i < PlayerActionCount; ++i) bindings_[static_cast<size_t>(i)] = Defaults(static_cast<PlayerAction>(i));
    // The overload for one action leaves the sensitivity alone; only this full reset restores it.
    lookSensitivity_ = DefaultLookSensitivity;
}

void ActionMap::ResetToDefaults(PlayerAction action) {
    if (static_cast<int>(action) >= PlayerActionCount) return;
    bindings_[static_cast<size_t>(action)] = Defaults(action);
}

bool ActionMap::SetLookSensitivity(float value) {
    // This has to come before the clamp: std::fmax returns its other argument when one is NaN, so
    // NaN would quietly become MinLookSensitivity.
    if (!std::isfinite(value)) return false;
    lookSensitivity_ = std::fmin(std::fmax(value, MinLookSensitivity), MaxLookSensitivity);
    return true;
}

void ActionMap::Load(const engine::SettingsStore& store) {
    // Starting from the defaults means that an absent or refused key needs no further handling
    // below.
    ResetToDefaults();
    errors_.clear();
    auto report = [this](std::string message) {
        engine::Log::Warning("ActionMap", message);
        errors_.push_back(std::move(message));
    };

    // Marks the actions whose bindings came from the store, so that the clash loop knows which
    // ones it can revert.
    std::array<bool, PlayerActionCount> overridden{};
    for (int i = 0; i < PlayerActionCount; ++i) {
        const auto action = static_cast<PlayerAction>(i);
        const std::string key = SettingsKey(action);
        if (!store.HasKey(key)) continue;
        // A number under a binding key reads as this marker, not as a list.
        const std::string text = store.GetString(key, "\x01");
        if (text == "\x01") {
            report(Str("{}: not a list of bindings; {} keeps its default", key, Name(action)));
            continue;
        }
        std::string why;
        std::optional<Slots> slots = ParseList(text, why);
        // One bad entry rejects the whole list, so an action never ends up with half of what was
        // stored.
        if (!slots) {
            report(Str("{}: {}; {} keeps its default", key, why, Name(action)));
            continue;
        }
        bindings_[static_cast<size_t>(i)] = *slots;
        overridden[static_cast<size_t>(i)] = true;
    }

    // A binding used by two overlapping actions: the stored one gives way to the default. The
    // defaults never clash with one another, so each round reverts one override and this ends.
    for (bool clash = true; clash;) {
        // One revert can expose another clash, so the search starts over each time. Take Sprint
        // stored on Key:Space and Jump on Key:C: Jump clashes with Crouch and returns to its
        // defaults, Space among them. The second round then finds Sprint and Jump both on Space
        // and reverts Sprint, and the third finds nothing.
        clash = false;
        for (int a = 0; a < PlayerActionCount && !clash; ++a) {
            for (int b = a + 1; b < PlayerActionCount && !clash; ++b) {
                const auto pa = static_cast<PlayerAction>(a), pb = static_cast<PlayerAction>(b);
                if (!Overlap(pa, pb)) continue;
                for (const InputBinding& x : bindings_[static_cast<size_t>(a)]) {
                    if (!Uses(bindings_[static_cast<size_t>(b)], x)) continue;
                    // When both are overridden, the later action in the enum gives way; when only
                    // one is, that one does.
                    const int revert = overridden[static_cast<size_t>(b)] ? b : a;
                    const int other = revert == b ? a : b;
                    const auto pr = static_cast<PlayerAction>(revert);
                    // The message is built before the bindings are overwritten, because x refers
                    // into the list of action a and would change with it if a is the one reverted.
                    report(Str("{}: {} is already bound to {}; {} keeps its default", SettingsKey(pr),
                               x.Name(), Name(static_cast<PlayerAction>(other)), Name(pr)));
                    bindings_[static_cast<size_t>(revert)] = Defaults(pr);
                    // With the mark left on, a later round could choose this action again, put
                    // back the same defaults and meet the same clash without end.
                    overridden[static_cast<size_t>(revert)] = false;
                    clash = true;
                    break;
                }
            }
        }
    }

    if (store.HasKey(LookSensitivityKey)) {
        // When the store returns the fallback, NaN makes SetLookSensitivity refuse it, so it
        // cannot pass for a real setting.
        const float v = store.GetFloat(LookSensitivityKey, std::nanf(""));
        if (!SetLookSensitivity(v)) {
            report(Str("{}: not a finite number; the default {} is used", LookSensitivityKey,
                       DefaultLookSensitivity));
        } else if (v != lookSensitivity_) {
            // The value has been clamped by now: a stored 20 became 10 and differs from v, while a
            // value within the limits comes back equal and is not reported.
            report(Str("{}: {} is outside {}..{}; {} is used", LookSensitivityKey, v, MinLookSensitivity,
                       MaxLookSensitivity, lookSensitivity_));
        }
    }
}

bool ActionMap::Save(engine::SettingsStore& store) const {
    for (int i = 0; i < PlayerActionCount; ++i) {
        const auto action = static_cast<PlayerAction>(i);
        if (IsOverridden(action)) {
            store.SetString(SettingsKey(action), FormatList(Bindings(action)));
        } else {
            // After a reset, an old list left under the key would come back at the next Load. This
            // also clears away a stored list that Load refused.
            store.DeleteKey(SettingsKey(action));
        }
    }
    if (lookSensitivity_ != DefaultLookSensitivity) {
        store.SetFloat(LookSensitivityKey, lookSensitivity_);
    } else {
        store.DeleteKey(LookSensitivityKey);
    }
    return store.Flush();
}

// The argument count picks the form: none lists the overridden actions, one is reset or a query,
// three rebind a slot, and other counts are refused.
std::string ActionMap::BindCommand(const std::vector<std::string>& args) {
    auto list = [this](PlayerAction a) {
        std::string out = std::string(Name(a)) + ":";
        // Empty slots print as a dash, so the place of a binding in the line still tells its slot
        // number.
        for (const InputBinding& b : Bindings(a)) out += " " + (b.Empty() ? std::string("-") : b.Name());
        return out;
    };
    if (args.empty()) {
        std::string out;
        for (int i = 0; i < PlayerActionCount; ++i) {
            if (!IsOverridden(static_cast<PlayerAction>(i))) continue;
            out += (out.empty() ? "" : "\n") + list(static_cast<PlayerAction>(i));
        }
        return out.empty() ? "every action has its default bindings" : out;
    }
    if (args.size() == 1 && EqualsIgnoreCase(args[0], "reset")) {
        ResetToDefaults();
        if (!Save()) return engine::Console::Refuse("bind", "the settings could not be written");
        return "every action is back to its default bindings";
    }
    std::optional<PlayerAction> action = FromName(args[0]);
    if (!action) return engine::Console::RefuseArguments("bind", Str("unknown action '{}'", args[0]));
    if (args.size() == 1) return list(*action);
    if (args.size() != 3) return engine::Console::RefuseArguments("bind", "give a slot and a binding");
    const std::string& slotText = args[1];
    // Accepts exactly one digit; with three slots the upper bound is '3', so 0, 4 and 12 are
    // refused. The character sum works only while MaxSlots is below 10.
    if (slotText.size() != 1 || slotText[0] < '1' || slotText[0] > static_cast<char>('0' + MaxSlots)) {
        return engine::Console::RefuseArguments("bind", Str("slot '{}' is not 1 to {}", slotText, MaxSlots));
    }
    // Stays empty for "none", which Rebind takes as clearing the slot.
    InputBinding binding;
    if (!EqualsIgnoreCase(args[2], "none")) {
        std::optional<InputBinding> parsed = InputBinding::Parse(args[2]);
        if (!parsed) return engine::Console::RefuseArguments("bind", Str("unknown binding '{}'", args[2]));
        binding = *parsed;
    }
    std::string why;
    // The console counts slots from 1 and the map from 0: "bind Jump 2 Key:F" writes slot 1, where
    // Pad:South stands by default.
    if (!Rebind(*action, slotText[0] - '1', binding, &why)) return engine::Console::Refuse("bind", why);
    // The new binding is already in force here, so a failed write refuses the command but leaves
    // the change in memory.
    if (!Save()) return engine::Console::Refuse("bind", "the settings could not be written");
    return list(*action);
}

// Only these two overloads reach for the process-wide store; the ones they call work with
// whichever store they are given.
void ActionMap::Load() { Load(engine::SettingsStore::Instance()); }
bool ActionMap::Save() const { return Save(engine::SettingsStore::Instance()); }

}  // namespace game
