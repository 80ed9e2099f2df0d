#pragma once
// The input state of one frame, built from the raw events of the backends.
//
// A frame runs BeginFrame (forgets last frame's presses, releases, text, deltas, touches and
// console lines), then the backends' Poll into one InputFrame, Apply, and EndFrame (derives the
// axes). Update does all of it. Presses ignore operating-system key repeat. A key pressed in a
// frame counts as held in that frame even if it was also released in it, so a tap shorter than
// a frame still acts once; from the next frame it reads released.
//
// Units: positions are window pixels from the bottom-left corner, y up; MouseDelta is pixels
// this frame, y up positive; MouseScrollDelta is wheel steps this frame, y positive = up.
// Axes: "Horizontal"/"Vertical" are D/A/Right/Left and W/S/Up/Down as -1/0/1 (opposite keys
// cancel) plus the gamepad's left stick after a radial dead zone of 0.2, clamped to [-1, 1];
// no smoothing is applied, so GetAxis equals GetAxisRaw. "Mouse X"/"Mouse Y" are the mouse delta
// x 0.1 plus the right stick (same dead zone) x StickLookRate. Other names read 0 and warn once.
#include <bitset>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "glm/glm.hpp"

#include "engine/Input/InputBackend.h"
#include "engine/Input/InputFrame.h"
#include "engine/Input/Key.h"

namespace engine {

struct Touch {
    // The finger id of a Cancel entry that lets go of every finger (the window lost focus).
    static constexpr int64_t AllFingers = INT64_MIN;
    int64_t fingerId = 0;
    TouchPhase phase = TouchPhase::Down;
    glm::vec2 position{0.0f};  // pixels from the bottom-left corner
};

struct WindowSize {
    int width = 0;
    int height = 0;
};

class InputState {
public:
    static constexpr float StickDeadZone = 0.2f;
    static constexpr float MouseAxisScale = 0.1f;
    static constexpr float DefaultStickLookRate = 0.3f;

    // --- frame driving ---
    void BeginFrame(InputFrame& frame);
    void Apply(const InputFrame& frame);
    void EndFrame();
    // BeginFrame, Poll of each backend (null ones skipped) in order, Apply, EndFrame.
    void Update(const std::vector<InputBackend*>& backends, double gameTime);
    // Back to the state of a fresh instance (nothing held, cursor free and visible).
    void Reset();

    // --- keyboard ---
    bool GetKey(Key key) const;
    bool GetKeyDown(Key key) const;
    bool GetKeyUp(Key key) const;
    // Any key, mouse button or gamepad button held / pressed this frame.
    bool AnyKey() const;
    bool AnyKeyDown() const;
    // UTF-8 text typed this frame, in the layout the user types with.
    const std::string& InputString() const { return captured_ ? NoText : text_; }

    // --- mouse ---
    bool GetMouseButton(MouseButton button) const;
    bool GetMouseButtonDown(MouseButton button) const;
    bool GetMouseButtonUp(MouseButton button) const;
    glm::vec2 MousePosition() const { return mousePosition_; }
    glm::vec2 MouseDelta() const { return captured_ ? glm::vec2(0.0f) : mouseDelta_; }
    glm::vec2 MouseScrollDelta() const { return captured_ ? glm::vec2(0.0f) : scrollDelta_; }

    // --- axes ---
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    // Right-stick look speed in "Mouse X"/"Mouse Y" units at full deflection; clamped to [0, 10].
    void SetStickLookRate(float rate);
    float StickLookRate() const { return stickLookRate_; }

    // --- pointer mode (applied by the SDL backend on its next poll) ---
    void SetCursorLocked(bool locked) { cursorLocked_ = locked; }
    bool CursorLocked() const { return cursorLocked_; }
    void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
    bool CursorVisible() const { return cursorVisible_; }

    // --- gamepad (the first connected one) ---
    bool GamepadConnected() const { return gamepadConnected_; }
    bool GetGamepadButton(GamepadButton button) const;
    bool GetGamepadButtonDown(GamepadButton button) const;
    bool GetGamepadButtonUp(GamepadButton button) const;
    // Raw value: sticks in [-1, 1] (y up), triggers in [0, 1]; no dead zone.
    float GetGamepadAxis(GamepadAxis axis) const;

    // --- touch: the touch events of this frame, in arrival order; losing focus adds a Cancel
    // of AllFingers at its place in the order ---
    const std::vector<Touch>& Touches() const { return touches_; }

    // --- app-level requests of this frame ---
    // Console command lines delivered this frame; returns them and forgets them.
    std::vector<std::string> ConsumeConsoleCommands();
    bool QuitRequested() const { return quitRequested_; }
    // The last window size reported this frame, if the window was resized.
    std::optional<WindowSize> WindowResized() const { return resized_; }

    // --- capture: one reader (the developer console) takes the keyboard and mouse ---
    // While captured, the accessors above read no key or button held or pressed, no text, no
    // mouse motion or wheel, no touch going down or moving, and every axis reads 0; releases
    // still come through, so nothing held when the capture began stays held for its readers.
    // The pointer is free and visible whatever is asked meanwhile (the request is kept and
    // applies again afterwards). The capturing reader reads the real keys through the Captured*
    // accessors. When the capture ends, every key and button still held reads released until it
    // is let go, so a key pressed for the console never reaches the game as held.
    void SetCaptured(bool captured);
    bool Captured() const { return captured_; }
    bool CapturedKey(Key key) const;
    bool CapturedKeyDown(Key key) const;
    const std::string& CapturedText() const { return text_; }
    glm::vec2 CapturedScrollDelta() const { return scrollDelta_; }

private:
    void Handle(const input_event::KeyDown& e);
    void Handle(const input_event::KeyUp& e);
    void Handle(const input_event::Text& e);
    void Handle(const input_event::MouseMove& e);
    void Handle(const input_event::MousePosition& e);
    void Handle(const input_event::MouseDown& e);
    void Handle(const input_event::MouseUp& e);
    void Handle(const input_event::Wheel& e);
    void Handle(const input_event::Touch& e);
    void Handle(const input_event::GamepadConnection& e);
    void Handle(const input_event::GamepadButtonDown& e);
    void Handle(const input_event::GamepadButtonUp& e);
    void Handle(const input_event::GamepadAxisValue& e);
    void Handle(const input_event::Console& e);
    void Handle(const input_event::QuitRequest& e);
    void Handle(const input_event::WindowResize& e);
    void Handle(const input_event::FocusLost& e);
    void ReleaseAllGamepadButtons();
    float AxisValue(std::string_view name) const;
    void DeriveAxes();

    // Held / went down this frame / went up this frame.
    template <size_t N>
    struct Buttons {
        std::bitset<N> held, down, up;
        void Press(size_t i);
        void Release(size_t i);
        void ReleaseAll();
        void ClearEdges() { down.reset(); up.reset(); }
        bool Get(size_t i) const { return held[i] || down[i]; }
        bool AnyHeld() const { return held.any() || down.any(); }
    };

    Buttons<KeyCount> keys_;
    Buttons<MouseButtonCount> mouse_;
    Buttons<GamepadButtonCount> pad_;
    // Held when a capture ended: they read released until they go up.
    std::bitset<KeyCount> keysHeldOver_;
    std::bitset<MouseButtonCount> mouseHeldOver_;
    std::bitset<GamepadButtonCount> padHeldOver_;
    bool captured_ = false;
    static const std::string NoText;
    float padAxes_[GamepadAxisCount] = {};
    bool gamepadConnected_ = false;

    std::string text_;
    glm::vec2 mousePosition_{0.0f};
    glm::vec2 mouseDelta_{0.0f};
    glm::vec2 scrollDelta_{0.0f};
    std::vector<Touch> touches_;
    std::vector<std::string> consoleCommands_;
    bool quitRequested_ = false;
    std::optional<WindowSize> resized_;

    bool cursorLocked_ = false;
    bool cursorVisible_ = true;
    float stickLookRate_ = DefaultStickLookRate;

    float horizontal_ = 0.0f, vertical_ = 0.0f, mouseX_ = 0.0f, mouseY_ = 0.0f;
    mutable std::set<std::string, std::less<>> warnedAxes_;

    InputFrame frame_;  // reused by Update
};

}  // namespace engine
