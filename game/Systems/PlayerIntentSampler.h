#pragma once
// Fills PlayerIntent::Current() once per frame, right after the input is polled and before any
// Start, fixed step or per-frame call, from the action map (keyboard, mouse, gamepad) and the
// touch hub. It is the one reader of keys, mouse, gamepad and the hub for the player.
//
// Sources: with the touch hub in use, touch and the gamepad; otherwise the keyboard, the mouse
// and the gamepad. Levels add up (and are clamped); presses are latched as PlayerIntent
// describes: keyboard, mouse and gamepad presses live one sample, the hub's latches move into
// the intent and stay there until their reader consumes them. While the developer console has
// the input (InputState::Captured) the intent is cleared every frame.
//
// Look units: the mouse gives counts x InputState::MouseAxisScale; the touch look area's delta
// is taken as it stands (the camera's one sensitivity then turns it as touch always turned);
// the right stick gives StickLookPerSecond x the gamepad look sensitivity x frame time.
//
// One more source may be plugged in beside the devices (the autopilot): it adds to the record
// after the devices at every sample, in the same units, and its presses live one sample as
// the keyboard's do. It is not asked while the console has the input.
#include <array>

#include "engine/Core/Engine.h"
#include "game/Core/PlayerIntent.h"
#include "game/Systems/ActionMap.h"

namespace game {

// A player that is not a device: adds what it wants this frame to the sampled record.
class IntentSource {
public:
    virtual ~IntentSource() = default;
    virtual void AddIntent(PlayerIntent& intent) = 0;
};

class PlayerIntentSampler : public engine::EngineService {
public:
    // Mouse-equivalent look units per second at full right-stick deflection and sensitivity 1.
    static constexpr float StickLookPerSecond = 150.0f;
    // Share of the right stick that reaches the vehicle look, as the touch look pad's scale.
    static constexpr float StickVehicleLookRate = 0.3f;
    // A trigger or stick half counts as held (and pressed when it crosses) from here.
    static constexpr float AnalogPressLevel = 0.5f;

    // Adds the sampler to the running engine unless it already has one. Every reader of the
    // intent calls it when it wakes, so any scene with a player reader is sampled.
    static void Install();

    PlayerIntentSampler();
    ~PlayerIntentSampler() override;

    void BeginFrame() override { Sample(); }
    void Sample();

    // What the last sample produced, before any reader consumed a press (for the state dump).
    const PlayerIntent& LastSample() const { return last_; }
    static PlayerIntentSampler* Current();
    // The extra source (nullptr: none). It must outlive its registration.
    static void SetExtraSource(IntentSource* source);
    static IntentSource* ExtraSource();

    // Clears the intent and the touch hub together: dialogs opening or closing, the start and
    // end of a death or arrest, the console opening.
    static void ResetPlayerInput();

private:
    float Level(PlayerAction action, bool keyboardAndMouse);
    bool Pressed(PlayerAction action, bool keyboardAndMouse);
    void SampleMap(PlayerIntent& intent, bool keyboardAndMouse);
    static bool MapKeyTyped();
    void SampleTouch(PlayerIntent& intent);

    // Analog levels of the previous sample, per action and slot, to see a trigger cross.
    std::array<std::array<float, ActionMap::MaxSlots>, PlayerActionCount> previous_{};
    std::array<std::array<float, ActionMap::MaxSlots>, PlayerActionCount> current_{};
    std::array<bool, IntentPressCount> fromTouch_{};
    PlayerIntent last_;
    bool padUsed_ = false;
    int dumpProvider_ = 0;
    int bindCommand_ = 0;
};

}  // namespace game
