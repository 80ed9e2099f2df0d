/*
 * Turns queued SDL events into calls on the frame being filled. Poll applies the cursor state the
 * frame asks for, then drains the queue: Translate maps the SDL codes and coordinates of an event
 * to the engine's, and Deliver hands the raw event to the listeners. The list of open controllers
 * links hot-plug handling with the button and axis cases, which accept input from its front entry
 * only. Changes to the listeners during a delivery are held back until the loop over them has
 * ended.
 */
#include "engine/Input/SdlInputBackend.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/Core/Log.h"

namespace engine {
namespace {

// Scancodes name physical positions, so the result does not depend on the keyboard layout. The
// range checks need the matching Key values to be consecutive and in SDL's order: SDL_SCANCODE_C
// is two past A and becomes Key::A + 2. Reordering that part of Key would silently remap keys.
Key KeyFromScancode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
    }
    // SDL numbers this row 1 to 9 and then 0, so zero lies outside the run and has its own case
    // below. The keypad digits are laid out the same way.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDL_SCANCODE_1));
    }
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
    }
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) {
        return static_cast<Key>(static_cast<int>(Key::Keypad1) + (code - SDL_SCANCODE_KP_1));
    }
    switch (code) {
        case SDL_SCANCODE_0: return Key::Digit0;
        case SDL_SCANCODE_KP_0: return Key::Keypad0;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN: return Key::Return;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_GRAVE: return Key::BackQuote;
        case SDL_SCANCODE_MINUS: return Key::Minus;
        case SDL_SCANCODE_EQUALS: return Key::Equals;
        case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
        case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
        case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE: return Key::Quote;
        case SDL_SCANCODE_COMMA: return Key::Comma;
        case SDL_SCANCODE_PERIOD: return Key::Period;
        case SDL_SCANCODE_SLASH: return Key::Slash;
        case SDL_SCANCODE_CAPSLOCK: return Key::CapsLock;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        case SDL_SCANCODE_RCTRL: return Key::RightControl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        case SDL_SCANCODE_LGUI: return Key::LeftSuper;
        case SDL_SCANCODE_RGUI: return Key::RightSuper;
        case SDL_SCANCODE_UP: return Key::UpArrow;
        case SDL_SCANCODE_DOWN: return Key::DownArrow;
        case SDL_SCANCODE_LEFT: return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT: return Key::RightArrow;
        case SDL_SCANCODE_INSERT: return Key::Insert;
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_HOME: return Key::Home;
        case SDL_SCANCODE_END: return Key::End;
        case SDL_SCANCODE_PAGEUP: return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
        case SDL_SCANCODE_PRINTSCREEN: return Key::PrintScreen;
        case SDL_SCANCODE_SCROLLLOCK: return Key::ScrollLock;
        case SDL_SCANCODE_PAUSE: return Key::Pause;
        case SDL_SCANCODE_NUMLOCKCLEAR: return Key::NumLock;
        // Two scancodes end up as the same key, so the engine cannot tell them apart.
        case SDL_SCANCODE_APPLICATION: return Key::Menu;
        case SDL_SCANCODE_MENU: return Key::Menu;
        case SDL_SCANCODE_KP_PERIOD: return Key::KeypadPeriod;
        case SDL_SCANCODE_KP_DIVIDE: return Key::KeypadDivide;
        case SDL_SCANCODE_KP_MULTIPLY: return Key::KeypadMultiply;
        case SDL_SCANCODE_KP_MINUS: return Key::KeypadMinus;
        case SDL_SCANCODE_KP_PLUS: return Key::KeypadPlus;
        case SDL_SCANCODE_KP_ENTER: return Key::KeypadEnter;
        case SDL_SCANCODE_KP_EQUALS: return Key::KeypadEquals;
        // Translate drops Unknown, so an unmapped key produces neither a down nor an up.
        default: return Key::Unknown;
    }
}

// On false, out is left unwritten, so callers must test the result before reading it. The extra
// side buttons end up there.
bool MouseButtonFromSdl(Uint8 button, MouseButton& out) {
    switch (button) {
        case SDL_BUTTON_LEFT: out = MouseButton::Left; return true;
        case SDL_BUTTON_RIGHT: out = MouseButton::Right; return true;
        case SDL_BUTTON_MIDDLE: out = MouseButton::Middle; return true;
        default: return false;
    }
}

// Face buttons change from SDL's letters to positions: A is South, B East, X West and Y North.
// False leaves out unwritten, which lets AnnouncePad try every SDL button number and skip those
// without a counterpart.
bool PadButtonFromSdl(Uint8 button, GamepadButton& out) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: out = GamepadButton::South; return true;
        case SDL_CONTROLLER_BUTTON_B: out = GamepadButton::East; return true;
        case SDL_CONTROLLER_BUTTON_X: out = GamepadButton::West; return true;
        case SDL_CONTROLLER_BUTTON_Y: out = GamepadButton::North; return true;
        case SDL_CONTROLLER_BUTTON_BACK: out = GamepadButton::Back; return true;
        case SDL_CONTROLLER_BUTTON_GUIDE: out = GamepadButton::Guide; return true;
        case SDL_CONTROLLER_BUTTON_START: out = GamepadButton::Start; return true;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: out = GamepadButton::LeftStick; return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: out = GamepadButton::RightStick; return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = GamepadButton::LeftShoulder; return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = GamepadButton::RightShoulder; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: out = GamepadButton::DPadUp; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = GamepadButton::DPadDown; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = GamepadButton::DPadLeft; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = GamepadButton::DPadRight; return true;
        default: return false;
    }
}

bool PadAxisFromSdl(Uint8 axis, GamepadAxis& out) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: out = GamepadAxis::LeftX; return true;
        case SDL_CONTROLLER_AXIS_LEFTY: out = GamepadAxis::LeftY; return true;
        case SDL_CONTROLLER_AXIS_RIGHTX: out = GamepadAxis::RightX; return true;
        case SDL_CONTROLLER_AXIS_RIGHTY: out = GamepadAxis::RightY; return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: out = GamepadAxis::LeftTrigger; return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: out = GamepadAxis::RightTrigger; return true;
        default: return false;
    }
}

// SDL's sticks are y down; ours are y up.
float PadAxisValue(GamepadAxis axis, Sint16 raw) {
    // Sint16 reaches -32768, one step further than its positive end, so dividing by 32767 gives
    // slightly less than -1 there and the clamp brings it back. A raw 16384 becomes about 0.5.
    float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    // A stick pushed fully up reads -32768 in SDL and leaves here as +1. Triggers and horizontal
    // axes keep their sign.
    return (axis == GamepadAxis::LeftY || axis == GamepadAxis::RightY) ? -v : v;
}

// Window size in points and in pixels; false without a window.
struct WindowMetrics {
    // The default scale of 1 matters: relative mouse motion still uses it when Metrics fails,
    // because Metrics writes nothing on failure.
    float scaleX = 1.0f, scaleY = 1.0f;  // pixels per point
    float pixelWidth = 0.0f, pixelHeight = 0.0f;
};

// A window of 800 by 600 points backed by 1600 by 1200 pixels gives a scale of 2 on both axes.
bool Metrics(SDL_Window* window, WindowMetrics& out) {
    if (!window) return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // Both sizes are divisors below, so an empty window counts as having no metrics.
    if (w <= 0 || h <= 0) return false;
    // Points stand in for pixels when SDL is too old to report the pixel size or reports an empty
    // one; the scale is then 1.
    int pw = w, ph = h;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    SDL_GetWindowSizeInPixels(window, &pw, &ph);
    if (pw <= 0 || ph <= 0) pw = w, ph = h;
#endif
    out.scaleX = static_cast<float>(pw) / static_cast<float>(w);
    out.scaleY = static_cast<float>(ph) / static_cast<float>(h);
    out.pixelWidth = static_cast<float>(pw);
    out.pixelHeight = static_cast<float>(ph);
    return true;
}

}  // namespace

// Keeps the SDL types and all mutable state out of the header.
struct SdlInputBackend::Impl {
    // A listener removed during a delivery is only marked, because erasing it would shift the
    // vector under the running loop.
    struct Listener {
        int id;
        EventListener fn;
        bool removed = false;
    };

    // Not owned: the destructor leaves the window alone.
    SDL_Window* window = nullptr;
    Uint32 initialised = 0;  // SDL subsystems this backend started
    std::vector<SDL_GameController*> pads;  // open controllers; front() is the one read
    std::vector<Listener> listeners;
    // Appending to listeners while one of them runs could reallocate the vector and destroy the
    // function being executed, so new entries wait here.
    std::vector<Listener> addedDuringDelivery;
    bool delivering = false;
    int nextListenerId = 1;
    // False until the first successful pass through ApplyCursor, so that the first request reaches
    // SDL even if it equals the defaults below.
    bool cursorApplied = false;
    bool appliedLocked = false, appliedVisible = true;
    bool warnedRelativeMode = false;
    bool textInputStarted = false;

    // Tries the window the event names, then the one given to this backend, then the one with
    // keyboard focus. An id that SDL no longer knows falls through like id 0. The result may still
    // be null, which Metrics accepts.
    SDL_Window* WindowFor(Uint32 windowId) const {
        SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
        if (!w) w = window;
        if (!w) w = SDL_GetKeyboardFocus();
        return w;
    }

    // SDL never gives a connected joystick the instance id -1, so with no controller open the
    // comparison in Translate matches no event.
    SDL_JoystickID ActivePadId() const {
        if (pads.empty()) return -1;
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads.front()));
    }

    void ApplyCursor(const InputFrame::CursorRequest& request) {
        // Returning before anything is recorded means the request is tried again on later polls,
        // until video is running.
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
        if (cursorApplied && request.locked == appliedLocked && request.visible == appliedVisible)
            return;
        // The mode call stands first in the condition so that it runs for unlocking as well as
        // locking. Only a failed lock is worth a warning, and only once.
        if (SDL_SetRelativeMouseMode(request.locked ? SDL_TRUE : SDL_FALSE) != 0 &&
            request.locked && !warnedRelativeMode) {
            warnedRelativeMode = true;
            Log::Warning("Input", Str("Cannot lock the cursor: {}", SDL_GetError()));
        }
        // A lock hides the cursor whatever visible says.
        SDL_ShowCursor(request.visible && !request.locked ? SDL_ENABLE : SDL_DISABLE);
        // Recorded even after a failed lock, so SDL is not asked again on every poll but only once
        // the request changes.
        cursorApplied = true;
        appliedLocked = request.locked;
        appliedVisible = request.visible;
    }

    // Sends the full state of the newly read controller, so that buttons already held on it
    // read held.
    void AnnouncePad(InputFrame& frame) {
        frame.GamepadConnection(true);
        // Callers must make sure that pads is not empty, as front() requires it.
        SDL_GameController* pad = pads.front();
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
            GamepadButton button;
            // The mapping has to come first: button holds a value only if it succeeded. Buttons
            // that are up are not sent.
            if (PadButtonFromSdl(static_cast<Uint8>(b), button) &&
                SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b))) {
                frame.GamepadButtonDown(button);
            }
        }
        // Unlike buttons, axes are sent even at rest, so the frame starts from the controller's
        // real positions.
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
            GamepadAxis axis;
            if (PadAxisFromSdl(static_cast<Uint8>(a), axis)) {
                Sint16 raw = SDL_GameControllerGetAxis(pad, static_cast<SDL_GameControllerAxis>(a));
                frame.GamepadAxisValue(axis, PadAxisValue(axis, raw));
            }
        }
    }

    // Takes a device index, which is what SDL puts in an "added" event. It is valid only for the
    // moment, so it is turned into an instance id for comparing.
    void PadAdded(int deviceIndex, InputFrame& frame) {
        if (!SDL_IsGameController(deviceIndex)) return;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        for (SDL_GameController* pad : pads) {
            // SDL counts repeated opens of one device and returns the same controller, so without
            // this check a second announcement would list it twice.
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;
        }
        SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
        if (!pad) {
            Log::Warning("Input", Str("Cannot open game controller: {}", SDL_GetError()));
            return;
        }
        // New controllers join at the back, so plugging one in never takes over from the one being
        // read.
        pads.push_back(pad);
        Log::Info("Input", Str("Game controller connected: {}", SDL_GameControllerName(pad)
                                                                   ? SDL_GameControllerName(pad)
                                                                   : "unnamed"));
        // A later controller stays silent until it reaches the front; PadRemoved announces it
        // then.
        if (pads.size() == 1) AnnouncePad(frame);
    }

    // Takes an instance id, not a device index. An id that is not in the list, such as that of a
    // controller that failed to open, changes nothing.
    void PadRemoved(SDL_JoystickID id, InputFrame& frame) {
        for (size_t i = 0; i < pads.size(); ++i) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads[i])) != id) continue;
            SDL_GameControllerClose(pads[i]);
            // Erasing keeps the order, so the controller that has waited longest moves to the
            // front.
            pads.erase(pads.begin() + static_cast<std::ptrdiff_t>(i));
            // Losing a waiting controller does not concern the frame. When the front one goes, the
            // disconnect must precede the announcement of its successor, or it would let go of the
            // buttons just reported as held.
            if (i == 0) {
                frame.GamepadConnection(false);  // lets go of everything it held
                if (!pads.empty()) AnnouncePad(frame);
            }
            return;
        }
    }

    // Events without a case here, or dropped by one, still reach the listeners, since Poll calls
    // Deliver regardless.
    void Translate(const SDL_Event& e, InputFrame& frame) {
        switch (e.type) {
            case SDL_QUIT:
                frame.RequestQuit();
                break;
            case SDL_WINDOWEVENT:
                // Closing any window asks to quit. For the last window SDL may send SDL_QUIT as
                // well, so the request can arrive twice.
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    frame.RequestQuit();
                } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    WindowMetrics m;
                    // The event carries the size in points, so the pixel size is read from the
                    // window itself; the event's numbers serve only when that fails.
                    if (Metrics(WindowFor(e.window.windowID), m)) {
                        frame.WindowResized(static_cast<int>(m.pixelWidth),
                                            static_cast<int>(m.pixelHeight));
                    } else {
                        frame.WindowResized(e.window.data1, e.window.data2);
                    }
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    frame.FocusLost();
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                Key key = KeyFromScancode(e.key.keysym.scancode);
                if (key == Key::Unknown) break;
                if (e.type == SDL_KEYDOWN) {
                    // The repeat flag lets the frame tell the system's auto-repeat from a real
                    // press.
                    frame.KeyDown(key, e.key.repeat != 0);
                } else {
                    frame.KeyUp(key);
                }
                break;
            }
            case SDL_TEXTINPUT:
                // Text arrives apart from the key events, as UTF-8 with layout and modifiers
                // already applied.
                frame.Text(e.text.text);
                break;
            case SDL_MOUSEMOTION: {
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                WindowMetrics m;
                bool known = Metrics(WindowFor(e.motion.windowID), m);
                // Motion is reported even without metrics, at scale 1, because it needs no window
                // height. SDL counts y downwards, hence the minus: yrel 5 at scale 2 becomes -10.
                frame.MouseMove(static_cast<float>(e.motion.xrel) * m.scaleX,
                                -static_cast<float>(e.motion.yrel) * m.scaleY);
                if (known) {
                    // The flip to a bottom-left origin needs the height: in a window 1200 pixels
                    // high at scale 2, y = 100 becomes 1200 - 200 = 1000.
                    frame.MousePosition(static_cast<float>(e.motion.x) * m.scaleX,
                                        m.pixelHeight - static_cast<float>(e.motion.y) * m.scaleY);
                }
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                MouseButton button;
                if (!MouseButtonFromSdl(e.button.button, button)) break;
                WindowMetrics m;
                // The position goes in before the button, so the click belongs to the place where
                // it happened even if no motion event came first.
                if (Metrics(WindowFor(e.button.windowID), m)) {
                    frame.MousePosition(static_cast<float>(e.button.x) * m.scaleX,
                                        m.pixelHeight - static_cast<float>(e.button.y) * m.scaleY);
                }
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    frame.MouseDown(button);
                } else {
                    frame.MouseUp(button);
                }
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
#if SDL_VERSION_ATLEAST(2, 0, 18)
                // The precise values keep the fractions that smooth wheels and touchpads report;
                // older SDL has whole steps only.
                float dx = e.wheel.preciseX, dy = e.wheel.preciseY;
#else
                float dx = static_cast<float>(e.wheel.x), dy = static_cast<float>(e.wheel.y);
#endif
                // With "natural" scrolling SDL reports the opposite sign and sets this flag, so
                // negating gives the same meaning on every system.
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dx = -dx, dy = -dy;
                frame.Wheel(dx, dy);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Touches that SDL makes up from mouse clicks: the mouse already reported them.
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                WindowMetrics m;
                // Finger positions are fractions of the window, so without its size there is
                // nothing to report.
                if (!Metrics(WindowFor(e.tfinger.windowID), m)) break;
                TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Down
                                   : e.type == SDL_FINGERUP ? TouchPhase::Up
                                                            : TouchPhase::Move;
                // In a window of 1600 by 1200 pixels a finger at (0.25, 0.25) lands at x = 400 and
                // y = 0.75 * 1200 = 900.
                frame.Touch(static_cast<int64_t>(e.tfinger.fingerId), phase,
                            e.tfinger.x * m.pixelWidth, (1.0f - e.tfinger.y) * m.pixelHeight);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                PadAdded(e.cdevice.which, frame);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                PadRemoved(e.cdevice.which, frame);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                GamepadButton button;
                // Input from waiting controllers is dropped here; AnnouncePad catches up on their
                // state when they take over.
                if (e.cbutton.which != ActivePadId() || !PadButtonFromSdl(e.cbutton.button, button))
                    break;
                if (e.type == SDL_CONTROLLERBUTTONDOWN) {
                    frame.GamepadButtonDown(button);
                } else {
                    frame.GamepadButtonUp(button);
                }
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                GamepadAxis axis;
                if (e.caxis.which != ActivePadId() || !PadAxisFromSdl(e.caxis.axis, axis)) break;
                // The value passes on without a dead zone, so small drift of a resting stick
                // reaches the frame.
                frame.GamepadAxisValue(axis, PadAxisValue(axis, e.caxis.value));
                break;
            }
            default:
                break;
        }
    }

    void Deliver(const SDL_Event& e) {
        if (listeners.empty()) return;
        // While this is set, AddEventListener queues new entries and RemoveEventListener only
        // marks old ones, which keeps the loop's references valid.
        delivering = true;
        for (Listener& listener : listeners) {
            // Checked right before each call, so a listener removed by an earlier one misses this
            // very event.
            if (!listener.removed && listener.fn) listener.fn(&e);
        }
        delivering = false;
        // Marked entries go and queued ones join only now that no callback is running.
        std::erase_if(listeners, [](const Listener& l) { return l.removed; });
        for (Listener& added : addedDuringDelivery) listeners.push_back(std::move(added));
        addedDuringDelivery.clear();
    }
};

// The two subsystems start independently: if one fails, a warning is logged and the backend
// carries on with the other.
SdlInputBackend::SdlInputBackend(SDL_Window* window) : impl_(std::make_unique<Impl>()) {
    impl_->window = window;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
        // SDL counts starts per subsystem, so the destructor may quit only those recorded here;
        // others may still be using them.
        impl_->initialised |= SDL_INIT_EVENTS;
    } else {
        Log::Warning("Input", Str("SDL events unavailable: {}", SDL_GetError()));
    }
    // Present controllers are announced as "device added" events on the first poll.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        impl_->initialised |= SDL_INIT_GAMECONTROLLER;
    } else {
        Log::Warning("Input", Str("Game controllers unavailable: {}", SDL_GetError()));
    }
}

SdlInputBackend::~SdlInputBackend() {
    // Controllers must be closed while their subsystem is still running, so this comes before the
    // quits.
    for (SDL_GameController* pad : impl_->pads) SDL_GameControllerClose(pad);
    impl_->pads.clear();
    if (impl_->initialised & SDL_INIT_GAMECONTROLLER) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (impl_->initialised & SDL_INIT_EVENTS) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void SdlInputBackend::SetWindow(SDL_Window* window) { impl_->window = window; }

void SdlInputBackend::Poll(InputFrame& frame, double) {
    Impl& impl = *impl_;
    impl.ApplyCursor(frame.cursor);
    // Desktop SDL usually has text input on already; on platforms with an on-screen keyboard
    // it stays off so that the keyboard does not pop up over the game.
    if (!impl.textInputStarted && SDL_WasInit(SDL_INIT_VIDEO)) {
        // Set before the checks below, so the decision is made once, on the first poll with video
        // running. Text input stopped later by other code stays off.
        impl.textInputStarted = true;
        if (!SDL_HasScreenKeyboardSupport() && !SDL_IsTextInputActive()) SDL_StartTextInput();
    }
    SDL_Event e;
    // Empties the whole queue, so one poll can bring many events into the frame.
    while (SDL_PollEvent(&e)) {
        impl.Translate(e, frame);
        impl.Deliver(e);
    }
}

int SdlInputBackend::AddEventListener(EventListener listener) {
    // Ids count up from 1 and are not handed out again after a removal, so an old id cannot hit a
    // newer listener.
    int id = impl_->nextListenerId++;
    Impl::Listener entry{id, std::move(listener)};
    if (impl_->delivering) {
        impl_->addedDuringDelivery.push_back(std::move(entry));
    } else {
        impl_->listeners.push_back(std::move(entry));
    }
    return id;
}

// An unknown id, or one already removed, has no effect.
void SdlInputBackend::RemoveEventListener(int id) {
    for (Impl::Listener& l : impl_->listeners) {
        if (l.id == id) l.removed = true;
    }
    // Covers a listener that is added and removed within the same delivery: it goes before it
    // hears anything.
    std::erase_if(impl_->addedDuringDelivery, [id](const Impl::Listener& l) { return l.id == id; });
    if (!impl_->delivering) {
        // During a delivery the erasing is left to Deliver, once its loop has ended.
        std::erase_if(impl_->listeners, [](const Impl::Listener& l) { return l.removed; });
    }
}

}  // namespace engine
