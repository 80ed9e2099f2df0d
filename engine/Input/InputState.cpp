/*
 * Folds a frame's raw events into held, pressed and released bits and answers the game's queries
 * from them. Apply sends each event to the Handle overload for its type. Edges, deltas, text and
 * touches last one frame, while held bits, stick values and the pointer position carry over, so
 * BeginFrame has to run before Apply and DeriveAxes after it. Held and pressed queries pass two
 * filters: the capture flag hides input while a capture runs, and the held-over masks hide what
 * was still down when it ended.
 */
#include "engine/Input/InputState.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Core/Utf8.h"

namespace engine {
namespace {

bool Finite(float v) { return std::isfinite(v); }

size_t Index(Key key) { return static_cast<size_t>(key); }
// Key::Unknown is 0 and Key::Count is one past the last key, so both ends are excluded. The
// bitset's operator[] does no bounds check, so a bad value must be stopped before indexing.
bool Valid(Key key) { return key > Key::Unknown && key < Key::Count; }
bool Valid(MouseButton b) { return b >= MouseButton::Left && b < MouseButton::Count; }
bool Valid(GamepadButton b) { return b >= GamepadButton::South && b < GamepadButton::Count; }
bool Valid(GamepadAxis a) { return a >= GamepadAxis::LeftX && a < GamepadAxis::Count; }

float Digital(bool positive, bool negative) {
    return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
}

// Radial dead zone, rescaled so the output rises from 0 at the edge of the zone to 1 at full
// deflection (no jump when the stick leaves the zone).
glm::vec2 DeadZone(glm::vec2 stick) {
    float length = glm::length(stick);
    // The negated test also catches NaN, and it returns before the division by length below, which
    // a centred stick would make 0/0.
    if (!(length > InputState::StickDeadZone)) return glm::vec2(0.0f);
    // A stick at (0.6, 0) gives (0.6 - 0.2) / 0.8 = 0.5, so the result is (0.5, 0). A corner
    // reading of (1, 1) has length 1.41 and would scale past 1; min holds it there, giving about
    // (0.71, 0.71).
    float scaled = std::min(1.0f, (length - InputState::StickDeadZone) /
                                      (1.0f - InputState::StickDeadZone));
    return stick / length * scaled;
}

}  // namespace

// InputString returns a reference, so the captured case needs a string that outlives the call.
const std::string InputState::NoText;

template <size_t N>
void InputState::Buttons<N>::Press(size_t i) {
    if (held[i]) return;  // already down: a second down is not a new press
    held[i] = true;
    down[i] = true;
}

template <size_t N>
void InputState::Buttons<N>::Release(size_t i) {
    // A release without a press leaves no up edge, so a key-up that arrives after a focus loss has
    // already released the key is not reported twice.
    if (!held[i]) return;
    held[i] = false;
    up[i] = true;
}

template <size_t N>
void InputState::Buttons<N>::ReleaseAll() {
    // The edges must be taken before held is cleared. Because down is left alone, a key pressed
    // earlier in the same frame still reads held through Get.
    up |= held;
    held.reset();
}

void InputState::BeginFrame(InputFrame& frame) {
    keys_.ClearEdges();
    mouse_.ClearEdges();
    pad_.ClearEdges();
    text_.clear();
    mouseDelta_ = glm::vec2(0.0f);
    scrollDelta_ = glm::vec2(0.0f);
    touches_.clear();
    consoleCommands_.clear();
    quitRequested_ = false;
    resized_.reset();

    // Clear empties only the event list, so the cursor request is written separately, and before
    // Poll, where a backend can read it. A lock asked for during a capture stays in cursorLocked_.
    frame.Clear();
    frame.cursor.locked = cursorLocked_ && !captured_;
    frame.cursor.visible = cursorVisible_ || captured_;
}

void InputState::Apply(const InputFrame& frame) {
    for (const InputEvent& event : frame.Events()) {
        // The overload is picked at compile time, so a new event type does not build until it has
        // a Handle. List order matters: down then up leaves held clear with both edges set.
        std::visit([this](const auto& e) { Handle(e); }, event);
    }
}

void InputState::EndFrame() { DeriveAxes(); }

void InputState::DeriveAxes() {
    if (captured_) {
        horizontal_ = vertical_ = mouseX_ = mouseY_ = 0.0f;
        return;
    }
    glm::vec2 left = DeadZone({padAxes_[static_cast<int>(GamepadAxis::LeftX)],
                               padAxes_[static_cast<int>(GamepadAxis::LeftY)]});
    glm::vec2 right = DeadZone({padAxes_[static_cast<int>(GamepadAxis::RightX)],
                                padAxes_[static_cast<int>(GamepadAxis::RightY)]});
    float keysX = Digital(GetKey(Key::D) || GetKey(Key::RightArrow),
                          GetKey(Key::A) || GetKey(Key::LeftArrow));
    float keysY = Digital(GetKey(Key::W) || GetKey(Key::UpArrow),
                          GetKey(Key::S) || GetKey(Key::DownArrow));
    horizontal_ = std::clamp(keysX + left.x, -1.0f, 1.0f);
    vertical_ = std::clamp(keysY + left.y, -1.0f, 1.0f);
    // No clamp here: 30 pixels of motion with the right stick fully over gives 30 * 0.1 + 1 * 0.3
    // = 3.3 at the default rate.
    mouseX_ = mouseDelta_.x * MouseAxisScale + right.x * stickLookRate_;
    mouseY_ = mouseDelta_.y * MouseAxisScale + right.y * stickLookRate_;
}

void InputState::Update(const std::vector<InputBackend*>& backends, double gameTime) {
    BeginFrame(frame_);
    for (InputBackend* backend : backends) {
        if (backend) backend->Poll(frame_, gameTime);
    }
    Apply(frame_);
    EndFrame();
}

void InputState::Reset() { *this = InputState(); }

void InputState::SetCaptured(bool captured) {
    // A repeated call with false must do nothing, or keys the game is holding would be masked as
    // if a capture had just ended.
    if (captured == captured_) return;
    captured_ = captured;
    if (captured) {
        std::erase_if(touches_, [](const Touch& t) { return t.phase != TouchPhase::Up; });
    } else {
        keysHeldOver_ = keys_.held | keys_.down;
        mouseHeldOver_ = mouse_.held | mouse_.down;
        padHeldOver_ = pad_.held | pad_.down;
    }
    // The switch can come after EndFrame, so the axes are derived again at once; otherwise they
    // would keep the values of the previous mode until the next frame.
    DeriveAxes();
}

bool InputState::CapturedKey(Key key) const { return Valid(key) && keys_.Get(Index(key)); }
bool InputState::CapturedKeyDown(Key key) const { return Valid(key) && keys_.down[Index(key)]; }

bool InputState::GetKey(Key key) const {
    return Valid(key) && !captured_ && !keysHeldOver_[Index(key)] && keys_.Get(Index(key));
}
bool InputState::GetKeyDown(Key key) const {
    return Valid(key) && !captured_ && !keysHeldOver_[Index(key)] && keys_.down[Index(key)];
}
// Neither the capture flag nor the mask applies, so a reader that saw the key go down before a
// capture also sees it come up.
bool InputState::GetKeyUp(Key key) const { return Valid(key) && keys_.up[Index(key)]; }

bool InputState::AnyKey() const {
    if (captured_) return false;
    return (keys_.held & ~keysHeldOver_).any() || (keys_.down & ~keysHeldOver_).any() ||
           (mouse_.held & ~mouseHeldOver_).any() || (mouse_.down & ~mouseHeldOver_).any() ||
           (pad_.held & ~padHeldOver_).any() || (pad_.down & ~padHeldOver_).any();
}
bool InputState::AnyKeyDown() const {
    if (captured_) return false;
    return (keys_.down & ~keysHeldOver_).any() || (mouse_.down & ~mouseHeldOver_).any() ||
           (pad_.down & ~padHeldOver_).any();
}

bool InputState::GetMouseButton(MouseButton b) const {
    const size_t i = static_cast<size_t>(b);
    return Valid(b) && !captured_ && !mouseHeldOver_[i] && mouse_.Get(i);
}
bool InputState::GetMouseButtonDown(MouseButton b) const {
    const size_t i = static_cast<size_t>(b);
    return Valid(b) && !captured_ && !mouseHeldOver_[i] && mouse_.down[i];
}
bool InputState::GetMouseButtonUp(MouseButton b) const {
    return Valid(b) && mouse_.up[static_cast<size_t>(b)];
}

float InputState::AxisValue(std::string_view name) const {
    if (name == "Horizontal") return horizontal_;
    if (name == "Vertical") return vertical_;
    if (name == "Mouse X") return mouseX_;
    if (name == "Mouse Y") return mouseY_;
    if (warnedAxes_.find(name) == warnedAxes_.end()) {
        // The set is mutable so that a const query can record the name.
        warnedAxes_.emplace(name);
        Log::Warning("Input", Str("Unknown axis '{}'; it reads 0.", name));
    }
    return 0.0f;
}

float InputState::GetAxis(std::string_view name) const { return AxisValue(name); }
float InputState::GetAxisRaw(std::string_view name) const { return AxisValue(name); }

void InputState::SetStickLookRate(float rate) {
    // clamp would let NaN through, so non-finite rates are caught first; infinity therefore gives
    // the default 0.3 and not the upper limit 10.
    stickLookRate_ = std::isfinite(rate) ? std::clamp(rate, 0.0f, 10.0f) : DefaultStickLookRate;
}

bool InputState::GetGamepadButton(GamepadButton b) const {
    const size_t i = static_cast<size_t>(b);
    return Valid(b) && !captured_ && !padHeldOver_[i] && pad_.Get(i);
}
bool InputState::GetGamepadButtonDown(GamepadButton b) const {
    const size_t i = static_cast<size_t>(b);
    return Valid(b) && !captured_ && !padHeldOver_[i] && pad_.down[i];
}
bool InputState::GetGamepadButtonUp(GamepadButton b) const {
    return Valid(b) && pad_.up[static_cast<size_t>(b)];
}
float InputState::GetGamepadAxis(GamepadAxis a) const {
    return Valid(a) && !captured_ ? padAxes_[static_cast<int>(a)] : 0.0f;
}

std::vector<std::string> InputState::ConsumeConsoleCommands() {
    std::vector<std::string> out;
    // The swap leaves the member empty, so a second call in the same frame returns nothing; lines
    // nobody takes are dropped by the next BeginFrame.
    out.swap(consoleCommands_);
    return out;
}

// --- events ---

void InputState::Handle(const input_event::KeyDown& e) {
    if (!Valid(e.key)) return;
    if (e.repeat) {
        // A repeat only says the key is still down (it may have been pressed before the window
        // had focus); it is never a new press.
        keys_.held[Index(e.key)] = true;
        return;
    }
    keys_.Press(Index(e.key));
}

void InputState::Handle(const input_event::KeyUp& e) {
    if (!Valid(e.key)) return;
    keys_.Release(Index(e.key));
    keysHeldOver_[Index(e.key)] = false;
}

void InputState::Handle(const input_event::Text& e) {
    // Text reaches labels and the font renderer: broken UTF-8 is dropped here, not there.
    if (IsValidUtf8(e.utf8)) text_ += e.utf8;
}

void InputState::Handle(const input_event::MouseMove& e) {
    // A NaN added to mousePosition_ would stay there across frames until an absolute position
    // replaced it.
    if (!Finite(e.dx) || !Finite(e.dy)) return;
    mouseDelta_ += glm::vec2(e.dx, e.dy);
    mousePosition_ += glm::vec2(e.dx, e.dy);
}

void InputState::Handle(const input_event::MousePosition& e) {
    if (Finite(e.x) && Finite(e.y)) mousePosition_ = glm::vec2(e.x, e.y);
}

void InputState::Handle(const input_event::MouseDown& e) {
    if (Valid(e.button)) mouse_.Press(static_cast<size_t>(e.button));
}

void InputState::Handle(const input_event::MouseUp& e) {
    if (!Valid(e.button)) return;
    mouse_.Release(static_cast<size_t>(e.button));
    mouseHeldOver_[static_cast<size_t>(e.button)] = false;
}

void InputState::Handle(const input_event::Wheel& e) {
    if (Finite(e.dx) && Finite(e.dy)) scrollDelta_ += glm::vec2(e.dx, e.dy);
}

void InputState::Handle(const input_event::Touch& e) {
    if (!Finite(e.x) || !Finite(e.y)) return;
    if (e.phase != TouchPhase::Down && e.phase != TouchPhase::Move && e.phase != TouchPhase::Up &&
        e.phase != TouchPhase::Cancel)
        return;
    if (captured_ && e.phase != TouchPhase::Up) return;
    // The id that stands for every finger is not one a platform may name.
    if (e.fingerId == Touch::AllFingers) return;
    touches_.push_back(Touch{e.fingerId, e.phase, glm::vec2(e.x, e.y)});
}

void InputState::Handle(const input_event::GamepadConnection& e) {
    // A pad that is gone sends no more events, so its held buttons and stick deflection would
    // otherwise stay as they were.
    if (!e.connected) ReleaseAllGamepadButtons();
    gamepadConnected_ = e.connected;
}

void InputState::Handle(const input_event::GamepadButtonDown& e) {
    if (Valid(e.button)) pad_.Press(static_cast<size_t>(e.button));
}

void InputState::Handle(const input_event::GamepadButtonUp& e) {
    if (!Valid(e.button)) return;
    pad_.Release(static_cast<size_t>(e.button));
    padHeldOver_[static_cast<size_t>(e.button)] = false;
}

void InputState::Handle(const input_event::GamepadAxisValue& e) {
    if (!Valid(e.axis) || !Finite(e.value)) return;
    bool trigger = e.axis == GamepadAxis::LeftTrigger || e.axis == GamepadAxis::RightTrigger;
    // The value stays until the next event for the same axis, since BeginFrame does not clear it.
    // A trigger reading of -0.2 becomes 0, while a stick keeps it.
    padAxes_[static_cast<int>(e.axis)] = std::clamp(e.value, trigger ? 0.0f : -1.0f, 1.0f);
}

void InputState::Handle(const input_event::Console& e) { consoleCommands_.push_back(e.line); }

void InputState::Handle(const input_event::QuitRequest&) { quitRequested_ = true; }

void InputState::Handle(const input_event::WindowResize& e) {
    if (e.width > 0 && e.height > 0) resized_ = WindowSize{e.width, e.height};
}

void InputState::Handle(const input_event::FocusLost&) {
    // Key-up events of keys let go while another window has focus never arrive; release
    // everything now instead of leaving keys stuck down.
    keys_.ReleaseAll();
    mouse_.ReleaseAll();
    // With everything released and the key-ups lost, a leftover mask bit would swallow the next
    // press of that key.
    keysHeldOver_.reset();
    mouseHeldOver_.reset();
    // Likewise the fingers: their lifts went to the other window.
    touches_.push_back(Touch{Touch::AllFingers, TouchPhase::Cancel, glm::vec2(0.0f)});
}

void InputState::ReleaseAllGamepadButtons() {
    pad_.ReleaseAll();
    padHeldOver_.reset();
    for (float& axis : padAxes_) axis = 0.0f;
}

}  // namespace engine
