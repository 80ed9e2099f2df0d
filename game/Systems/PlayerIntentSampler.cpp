/*
 * Builds one input record a frame in a local PlayerIntent and publishes it whole at the end of
 * Sample. The touch hub goes first because it assigns its fields; the mouse, the action map and
 * the extra source then add to what is there. Level and Pressed write analog levels into current_,
 * which becomes previous_ once the map is sampled, so an analog press is found by comparing two
 * samples. The state dump provider and the bind command live as long as the sampler.
 */
#include "game/Systems/PlayerIntentSampler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Core/Console.h"
#include "engine/Core/Log.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"
#include "engine/Input/Input.h"
#include "game/Systems/MobileInputState.h"

namespace game {
namespace {

using engine::GamepadAxis;
using engine::InputState;
using engine::Vec2;

PlayerIntentSampler* current = nullptr;
// Not owned. It sits outside the sampler, so a registration outlasts one sampler and serves the
// next.
IntentSource* extraSource = nullptr;

// Radial dead zone of a stick, rescaled so the output rises from 0 at its edge (the engine's
// own axes use the same zone).
Vec2 Stick(GamepadAxis x, GamepadAxis y) {
    const InputState& in = engine::Input::State();
    const Vec2 v(in.GetGamepadAxis(x), in.GetGamepadAxis(y));
    if (!engine::IsFinite(v)) return Vec2(0.0f);
    const float length = glm::length(v);
    if (!(length > InputState::StickDeadZone)) return Vec2(0.0f);
    // Example with a dead zone of 0.2: a length of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and v /
    // length below keeps the direction. The min holds a corner position longer than 1 to 1.
    const float scaled = std::min(1.0f, (length - InputState::StickDeadZone) / (1.0f - InputState::StickDeadZone));
    return v / length * scaled;
}

// Gives how far the bound half of an axis is pushed. With sign -1 a stick x of -0.7 yields 0.7 and
// one of +0.7 yields 0. Both axes of a stick are read even when one is bound, because the dead
// zone depends on the length of the pair.
float AxisLevel(const InputBinding& b) {
    const auto axis = static_cast<GamepadAxis>(b.code);
    switch (axis) {
        case GamepadAxis::LeftX: return std::max(0.0f, b.sign * Stick(GamepadAxis::LeftX, GamepadAxis::LeftY).x);
        case GamepadAxis::LeftY: return std::max(0.0f, b.sign * Stick(GamepadAxis::LeftX, GamepadAxis::LeftY).y);
        case GamepadAxis::RightX: return std::max(0.0f, b.sign * Stick(GamepadAxis::RightX, GamepadAxis::RightY).x);
        case GamepadAxis::RightY: return std::max(0.0f, b.sign * Stick(GamepadAxis::RightX, GamepadAxis::RightY).y);
        case GamepadAxis::LeftTrigger:
        case GamepadAxis::RightTrigger: {
            const float v = engine::Input::State().GetGamepadAxis(axis);
            return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
        }
        case GamepadAxis::Count: break;
    }
    return 0.0f;
}

float WheelY() {
    const float y = engine::Input::MouseScrollDelta().y;
    return std::isfinite(y) ? y : 0.0f;
}

bool Held(const InputBinding& b) {
    switch (b.kind) {
        case InputBinding::Kind::Key: return engine::Input::GetKey(static_cast<engine::Key>(b.code));
        case InputBinding::Kind::Mouse: return engine::Input::GetMouseButton(static_cast<engine::MouseButton>(b.code));
        case InputBinding::Kind::Wheel: return b.sign * WheelY() >= 0.01f;
        case InputBinding::Kind::PadButton:
            return engine::Input::GetGamepadButton(static_cast<engine::GamepadButton>(b.code));
        case InputBinding::Kind::PadAxis:
        case InputBinding::Kind::None: break;
    }
    return false;
}

// PadAxis answers false here: a crossing needs the previous sample, which Pressed has and this
// function does not.
bool WentDown(const InputBinding& b) {
    switch (b.kind) {
        case InputBinding::Kind::Key: return engine::Input::GetKeyDown(static_cast<engine::Key>(b.code));
        case InputBinding::Kind::Mouse:
            return engine::Input::GetMouseButtonDown(static_cast<engine::MouseButton>(b.code));
        case InputBinding::Kind::Wheel: return b.sign * WheelY() >= 0.01f;  // every step is a press
        case InputBinding::Kind::PadButton:
            return engine::Input::GetGamepadButtonDown(static_cast<engine::GamepadButton>(b.code));
        case InputBinding::Kind::PadAxis:
        case InputBinding::Kind::None: break;
    }
    return false;
}

engine::DumpValue::Array Pair(Vec2 v) { return {engine::DumpValue(v.x), engine::DumpValue(v.y)}; }

const char* PressName(IntentPress p) {
    switch (p) {
        case IntentPress::Jump: return "Jump";
        case IntentPress::Crouch: return "Crouch";
        case IntentPress::Fire: return "Fire";
        case IntentPress::Reload: return "Reload";
        case IntentPress::WeaponNext: return "WeaponNext";
        case IntentPress::WeaponPrev: return "WeaponPrev";
        case IntentPress::Interact: return "Interact";
        case IntentPress::EnterExit: return "EnterExit";
        case IntentPress::Horn: return "Horn";
        case IntentPress::Pause: return "Pause";
        case IntentPress::MapToggle: return "MapToggle";
        case IntentPress::Count: break;
    }
    return "Unknown";
}

void DumpInput(engine::DumpValue& root) {
    engine::DumpValue& d = root["input"];
    const ActionMap& map = ActionMap::Instance();
    d["gamepadConnected"] = engine::Input::GamepadConnected();
    d["captured"] = engine::Input::State().Captured();
    d["gamepadLookSensitivity"] = map.LookSensitivity();
    d["bindingsOverridden"] = map.OverriddenCount();
    engine::DumpValue::Object overridden;
    for (int i = 0; i < PlayerActionCount; ++i) {
        const auto a = static_cast<PlayerAction>(i);
        if (!map.IsOverridden(a)) continue;
        engine::DumpValue::Array names;
        for (const InputBinding& b : map.Bindings(a)) {
            if (!b.Empty()) names.emplace_back(b.Name());
        }
        overridden[std::string(ActionMap::Name(a))] = engine::DumpValue(std::move(names));
    }
    d["overrides"] = engine::DumpValue(std::move(overridden));
    engine::DumpValue::Array errors;
    for (const std::string& e : map.Errors()) errors.emplace_back(e);
    d["bindingErrors"] = engine::DumpValue(std::move(errors));

    PlayerIntentSampler* s = PlayerIntentSampler::Current();
    if (!s) return;
    const PlayerIntent& in = s->LastSample();
    engine::DumpValue& last = d["intent"];
    last["move"] = engine::DumpValue(Pair(in.move));
    last["look"] = engine::DumpValue(Pair(in.look));
    last["sprint"] = in.sprint;
    last["crouch"] = in.crouch;
    last["fire"] = in.fire;
    last["aim"] = in.aim;
    last["throttle"] = in.throttle;
    last["steer"] = in.steer;
    last["brake"] = in.brake;
    last["touchActive"] = in.touchActive;
    last["gamepadActive"] = in.gamepadActive;
    engine::DumpValue::Array latched;
    for (int p = 0; p < IntentPressCount; ++p) {
        // Read from the live record and not from the last sample, so this lists the presses still
        // waiting for a reader, while the fields above show what was sampled.
        if (PlayerIntent::Current().presses[static_cast<size_t>(p)]) latched.emplace_back(PressName(static_cast<IntentPress>(p)));
    }
    last["latched"] = engine::DumpValue(std::move(latched));
}

}  // namespace

void PlayerIntentSampler::Install() {
    engine::Engine* e = engine::Engine::Current();
    if (!e || e->GetService<PlayerIntentSampler>()) return;
    e->AddService<PlayerIntentSampler>();
}

PlayerIntentSampler::PlayerIntentSampler() {
    current = this;
    PlayerIntent::Current().Clear();
    dumpProvider_ = engine::StateDump::AddProvider("input", DumpInput);
    bindCommand_ = engine::Console::Register("bind", ActionMap::BindUsage, [](const std::vector<std::string>& args) {
        return ActionMap::Instance().BindCommand(args);
    });
}

PlayerIntentSampler::~PlayerIntentSampler() {
    // A newer sampler may have taken the pointer over already; clearing it without this test would
    // unhook that one.
    if (current == this) current = nullptr;
    engine::StateDump::RemoveProvider(dumpProvider_);
    engine::Console::Unregister(bindCommand_);
}

PlayerIntentSampler* PlayerIntentSampler::Current() { return current; }

void PlayerIntentSampler::SetExtraSource(IntentSource* source) { extraSource = source; }
IntentSource* PlayerIntentSampler::ExtraSource() { return extraSource; }

void PlayerIntentSampler::ResetPlayerInput() {
    PlayerIntent::Current().Clear();
    // Instance() and not Active(), so a hub that is present but switched off loses its old latches
    // too. fromTouch_ needs no reset here: the next Sample finds the presses gone and drops their
    // marks.
    if (MobileInputState* hub = MobileInputState::Instance()) hub->ResetAllInputs();
}

// Takes the strongest slot and does not add them up: a held key (1) and a trigger at 0.4 give 1.
// It also records analog levels in current_ and notes gamepad use in padUsed_, so Sample resets
// both before the first call.
float PlayerIntentSampler::Level(PlayerAction action, bool keyboardAndMouse) {
    const ActionMap::Slots& slots = ActionMap::Instance().Bindings(action);
    float level = 0.0f;
    for (int i = 0; i < ActionMap::MaxSlots; ++i) {
        const InputBinding& b = slots[static_cast<size_t>(i)];
        if (b.Empty() || (!keyboardAndMouse && !b.IsGamepad())) continue;
        float v = 0.0f;
        if (b.kind == InputBinding::Kind::PadAxis) {
            v = AxisLevel(b);
            current_[static_cast<size_t>(action)][static_cast<size_t>(i)] = v;
        } else {
            v = Held(b) ? 1.0f : 0.0f;
        }
        if (v > 0.0f && b.IsGamepad()) padUsed_ = true;
        level = std::max(level, v);
    }
    return level;
}

// Goes through all slots even once one has pressed, since each analog slot must leave its level in
// current_ for the next sample to compare with.
bool PlayerIntentSampler::Pressed(PlayerAction action, bool keyboardAndMouse) {
    const ActionMap::Slots& slots = ActionMap::Instance().Bindings(action);
    bool pressed = false;
    for (int i = 0; i < ActionMap::MaxSlots; ++i) {
        const InputBinding& b = slots[static_cast<size_t>(i)];
        if (b.Empty() || (!keyboardAndMouse && !b.IsGamepad())) continue;
        bool down = false;
        if (b.kind == InputBinding::Kind::PadAxis) {
            // A trigger or stick half presses when it crosses the press level.
            const float now = AxisLevel(b);
            const float before = previous_[static_cast<size_t>(action)][static_cast<size_t>(i)];
            current_[static_cast<size_t>(action)][static_cast<size_t>(i)] = now;
            // With the press level at 0.5, samples of 0.3, 0.6 and 0.7 press once, at 0.6; the
            // level must fall below 0.5 before it can press again.
            down = now >= AnalogPressLevel && before < AnalogPressLevel;
        } else {
            down = WentDown(b);
        }
        if (down && b.IsGamepad()) padUsed_ = true;
        pressed = pressed || down;
    }
    return pressed;
}

void PlayerIntentSampler::SampleMap(PlayerIntent& in, bool km) {
    auto level = [&](PlayerAction a) { return Level(a, km); };
    auto held = [&](PlayerAction a) { return Level(a, km) >= AnalogPressLevel; };
    auto press = [&](PlayerAction a, IntentPress p) {
        if (Pressed(a, km)) in.presses[static_cast<size_t>(p)] = true;
    };
    using A = PlayerAction;

    const Vec2 move(level(A::MoveRight) - level(A::MoveLeft), level(A::MoveForward) - level(A::MoveBack));
    // Opposite directions cancel, and the clamp makes a diagonal no faster: right and forward, (1,
    // 1), become about (0.71, 0.71).
    in.move = engine::ClampMagnitude(in.move + move, 1.0f);
    const Vec2 stick(level(A::LookRight) - level(A::LookLeft), level(A::LookUp) - level(A::LookDown));
    const float dt = engine::Time::DeltaTime();
    const float sens = ActionMap::Instance().LookSensitivity();
    // Look is an amount for this frame, so the stick's rate is multiplied by frame time: full
    // deflection at sensitivity 1 and 0.02 s adds 150 * 0.02 = 3. A zero or non-finite frame time
    // adds nothing.
    if (std::isfinite(dt) && dt > 0.0f) in.look += stick * (StickLookPerSecond * sens * dt);
    // Vehicle look is a stick position and not a per-frame amount, so frame time has no part in
    // it; full deflection at sensitivity 1 adds 0.3.
    in.vehicleLook = engine::ClampMagnitude(in.vehicleLook + stick * (StickVehicleLookRate * sens), 1.0f);

    in.sprint = in.sprint || held(A::Sprint);
    in.crouch = in.crouch || held(A::Crouch);
    in.fire = in.fire || held(A::Fire);
    in.aim = in.aim || held(A::Aim);
    press(A::Jump, IntentPress::Jump);
    press(A::Crouch, IntentPress::Crouch);
    press(A::Fire, IntentPress::Fire);
    press(A::Reload, IntentPress::Reload);
    press(A::WeaponNext, IntentPress::WeaponNext);
    press(A::WeaponPrev, IntentPress::WeaponPrev);
    press(A::Interact, IntentPress::Interact);
    const A slots[] = {A::Weapon1, A::Weapon2, A::Weapon3, A::Weapon4, A::Weapon5};
    for (int i = 0; i < 5; ++i) {
        // Pressed comes first in the test so that it runs for each slot and records its analog
        // level even after a pick. The lowest slot wins: Weapon1 and Weapon3 in one frame give 0.
        if (Pressed(slots[i], km) && in.pickWeapon < 0) in.pickWeapon = i;
    }

    // Sums before clamping, so touch gas 1 plus Accelerate 1 minus BrakeReverse 1 stays at 1, and
    // the two actions alone at full cancel to 0.
    in.throttle = std::clamp(in.throttle + level(A::Accelerate) - level(A::BrakeReverse), -1.0f, 1.0f);
    in.steer = std::clamp(in.steer + level(A::SteerRight) - level(A::SteerLeft), -1.0f, 1.0f);
    in.brake = in.brake || held(A::Brake);
    in.handbrake = in.handbrake || held(A::Handbrake);
    in.hornHeld = in.hornHeld || held(A::Horn);
    in.rearView = in.rearView || held(A::RearView);
    press(A::Horn, IntentPress::Horn);
    press(A::EnterExit, IntentPress::EnterExit);
    press(A::Pause, IntentPress::Pause);
    press(A::MapToggle, IntentPress::MapToggle);
    if (km && MapKeyTyped()) in.presses[static_cast<size_t>(IntentPress::MapToggle)] = true;
}

bool PlayerIntentSampler::MapKeyTyped() {
    // With the map on M, the letter typed by a key press opens it too: M or m, or the soft sign
    // (Ь, ь) that the M key types on a Russian layout, whatever the key's physical place.
    const InputBinding m = InputBinding::Of(engine::Key::M);
    const ActionMap::Slots& slots = ActionMap::Instance().Bindings(PlayerAction::MapToggle);
    // Once the map is bound to other inputs only, typing the letter has no effect.
    if (std::find(slots.begin(), slots.end(), m) == slots.end()) return false;
    if (!engine::Input::AnyKeyDown()) return false;
    const std::string& typed = engine::Input::InputString();
    return typed.find('M') != std::string::npos || typed.find('m') != std::string::npos ||
           typed.find("\u042C") != std::string::npos || typed.find("\u044C") != std::string::npos;
}

// Assigns its levels where the later sources add, so it has to run before them. Without an active
// hub it leaves touchActive unset, which lets Sample read the keyboard and mouse.
void PlayerIntentSampler::SampleTouch(PlayerIntent& in) {
    MobileInputState* hub = MobileInputState::Active();
    if (!hub) return;
    in.touchActive = true;
    in.move = hub->MoveInput();
    const Vec2 look = hub->ConsumeLookDelta();
    // Only a delta that moves sets lookFromTouch; a resting finger leaves the look to the stick.
    if (engine::IsFinite(look) && (look.x != 0.0f || look.y != 0.0f)) {
        in.look = look;
        in.lookFromTouch = true;
    }
    in.sprint = hub->SprintHeld();
    in.fire = hub->FireHeld();
    in.aim = hub->AimHeld();
    in.throttle = hub->VehicleThrottle();
    in.steer = hub->VehicleSteer();
    in.brake = hub->VehicleBrake();
    in.hornHeld = hub->VehicleHornHeld();
    in.rearView = hub->VehicleRearViewHeld();
    in.vehicleLook = hub->VehicleLookInput();
    // Only sets flags and never clears them, so a press carried over from an earlier sample
    // survives a frame without a new one. The mark in fromTouch_ is what lets Sample carry it on.
    auto latch = [&](bool pressed, IntentPress p) {
        if (!pressed) return;
        in.presses[static_cast<size_t>(p)] = true;
        fromTouch_[static_cast<size_t>(p)] = true;
    };
    latch(hub->ConsumeJumpDown(), IntentPress::Jump);
    latch(hub->ConsumeFireDown(), IntentPress::Fire);
    latch(hub->ConsumeReloadDown(), IntentPress::Reload);
    latch(hub->ConsumeWeaponNextDown(), IntentPress::WeaponNext);
    latch(hub->ConsumeWeaponPrevDown(), IntentPress::WeaponPrev);
    latch(hub->ConsumeInteractDown(), IntentPress::Interact);
    latch(hub->ConsumeEnterExitDown(), IntentPress::EnterExit);
    latch(hub->ConsumeVehicleHornDown(), IntentPress::Horn);
    latch(hub->ConsumeEnterToMainMenuDown(), IntentPress::Pause);
    latch(hub->ConsumeMapToggleDown(), IntentPress::MapToggle);
}

void PlayerIntentSampler::Sample() {
    PlayerIntent& intent = PlayerIntent::Current();
    if (engine::Input::State().Captured()) {
        // The console has the keyboard: nothing the player does reaches the game.
        // The analog levels of before are kept, so a trigger held through it presses nothing.
        intent.Clear();
        fromTouch_.fill(false);
        last_ = intent;
        return;
    }

    // Presses nobody consumed: touch latches stay, the others were for the last frame only.
    PlayerIntent next;
    for (int p = 0; p < IntentPressCount; ++p) {
        const auto i = static_cast<size_t>(p);
        // A reader consumes a press by clearing it, so a cleared press loses its touch mark;
        // otherwise a later keyboard press of the same kind would be carried over as if it came
        // from touch.
        if (!intent.presses[i]) fromTouch_[i] = false;
        next.presses[i] = intent.presses[i] && fromTouch_[i];
    }

    padUsed_ = false;
    current_ = {};
    SampleTouch(next);
    const bool keyboardAndMouse = !next.touchActive;
    if (keyboardAndMouse) {
        const Vec2 counts = engine::Input::MouseDelta();
        if (engine::IsFinite(counts)) {
            next.mouseLook = counts * InputState::MouseAxisScale;
            next.look += next.mouseLook;
        }
        next.weaponScroll = WheelY();
    }
    SampleMap(next, keyboardAndMouse);
    if (extraSource) extraSource->AddIntent(next);
    // Has to follow SampleMap, whose Pressed compares the two arrays; copying earlier would hide
    // the crossings.
    previous_ = current_;
    next.gamepadActive = padUsed_;

    // The extra source can write any value, so the ranges are enforced again after it. The finite
    // tests come before the clamps because std::clamp lets a NaN through. Look gets no length
    // limit, being an amount moved.
    if (!engine::IsFinite(next.look)) next.look = Vec2(0.0f);
    if (!engine::IsFinite(next.move)) next.move = Vec2(0.0f);
    next.move = engine::ClampMagnitude(next.move, 1.0f);
    if (!std::isfinite(next.throttle)) next.throttle = 0.0f;
    if (!std::isfinite(next.steer)) next.steer = 0.0f;
    next.throttle = std::clamp(next.throttle, -1.0f, 1.0f);
    next.steer = std::clamp(next.steer, -1.0f, 1.0f);
    intent = next;
    last_ = next;
}

}  // namespace game
