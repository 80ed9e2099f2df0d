// The SDL backend against events pushed into SDL's own queue, with the offscreen video driver
// (no display needed).
#include <algorithm>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input/InputState.h"
#include "engine/Input/SdlInputBackend.h"
#include "EventText.h"

using namespace engine;
using engine::input_test::Describe;

namespace {

// Feeds hand-made SDL events through SDL's own queue into the input backend and compares the
// resulting frame, turned into text lines, with the expected list. The Push helpers only queue
// events stamped with the test window's id; nothing is read until Poll empties the shared frame
// and lets the backend fill it again. SetUp therefore has to create the window before the backend
// and drain the start-up events, or they would show up in the first comparison. The gamepad test
// goes through a virtual joystick instead of pushed events, so SDL produces the pad events itself.
class SdlInput : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 means a driver already set in the environment is kept. It has to be set
        // before SDL_Init, which picks the driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
        window_ = SDL_CreateWindow("input test", 0, 0, 200, 100, SDL_WINDOW_HIDDEN);
        if (!window_) GTEST_SKIP() << "no SDL window: " << SDL_GetError();
        int pw = 0, ph = 0;
        SDL_GetWindowSizeInPixels(window_, &pw, &ph);
        // The pointer tests expect positions worked out for exactly 200 by 100 pixels, so a scaled
        // window skips the test instead of failing it.
        if (pw != 200 || ph != 100) GTEST_SKIP() << "window is " << pw << "x" << ph;
        backend_ = std::make_unique<SdlInputBackend>(window_);
        InputFrame drain;  // events from creating the window
        backend_->Poll(drain, 0.0);
    }
    void TearDown() override {
        // The backend was given the window, so it goes before it. This also runs when SetUp
        // skipped, hence the null check on the window.
        backend_.reset();
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    Uint32 WindowId() const { return SDL_GetWindowID(window_); }

    void PushKey(Uint32 type, SDL_Scancode code, bool repeat) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = WindowId();
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = code;
        // SDL_PushEvent returns 1 when queued, 0 when filtered out and a negative number on error.
        // A failed ASSERT leaves only this helper; the test itself carries on.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void PushText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = WindowId();
        // The event was zeroed, so copying at most size minus one bytes leaves a terminating zero.
        // Longer text is cut by bytes, possibly inside a UTF-8 character.
        std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // x and y are fractions of the window from 0 to 1, with y growing downwards, as SDL reports
    // touches.
    void PushFinger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = WindowId();
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void PushMotion(Uint32 which, int x, int y, int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = WindowId();
        e.motion.which = which;
        e.motion.x = x, e.motion.y = y, e.motion.xrel = dx, e.motion.yrel = dy;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void PushWindow(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = WindowId();
        e.window.event = event;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    std::vector<std::string> Poll() {
        // Clearing first means each call returns only what arrived since the previous one. The
        // frame stays filled afterwards, so a test can pass it on to InputState.
        frame_.Clear();
        backend_->Poll(frame_, 0.0);
        return Describe(frame_);
    }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlInputBackend> backend_;
    InputFrame frame_;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(SdlInput, KeysKeepTheRepeatFlagAndTextArrivesAsUtf8) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W, false);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W, true);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_F24, false);  // no such key in the game: dropped
    PushText("Привет");
    PushKey(SDL_KEYUP, SDL_SCANCODE_W, false);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_GRAVE, false);
    EXPECT_EQ(Poll(), (Lines{"key down W", "key down W repeat", "text [Привет]", "key up W",
                             "key down BackQuote"}));

    InputState state;
    InputFrame frame;
    state.BeginFrame(frame);
    state.Apply(frame_);
    state.EndFrame();
    // The six letters of the pushed word as UTF-8, two bytes each.
    EXPECT_EQ(state.InputString(), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    EXPECT_TRUE(state.GetKeyDown(Key::W));
    // W went down and up within one frame, and both edges must be visible in it; neither cancels
    // the other.
    EXPECT_TRUE(state.GetKeyUp(Key::W));
    EXPECT_TRUE(state.GetKey(Key::BackQuote));
}

TEST_F(SdlInput, PointerCoordinatesAreFromTheBottomLeftCorner) {
    PushFinger(SDL_FINGERDOWN, 5, 0.25f, 0.25f);
    PushFinger(SDL_FINGERDOWN, 6, 1.0f, 1.0f);
    PushFinger(SDL_FINGERMOTION, 5, 0.5f, 0.0f);
    PushFinger(SDL_FINGERUP, 6, 1.0f, 1.0f);
    PushMotion(SDL_TOUCH_MOUSEID, 50, 25, 1, 1);  // SDL's mouse copy of a touch: dropped
    PushMotion(0, 20, 10, 3, 4);
    // Finger 5 at (0.25, 0.25) lands at x = 0.25 * 200 = 50 and y = (1 - 0.25) * 100 = 75. The
    // mouse at y 10 becomes 100 - 10 = 90, and its downward step of 4 becomes -4.
    EXPECT_EQ(Poll(), (Lines{"touch down 5 50 75", "touch down 6 200 0", "touch move 5 100 100",
                             "touch up 6 200 0", "mouse move 3 -4", "mouse pos 20 90"}));
}

TEST_F(SdlInput, WindowEventsAndListeners) {
    int seen = 0;
    int second = 0;
    int firstId = 0;
    // The lambda captures firstId by reference because the id is known only once this call
    // returns; it is read later, during Poll.
    firstId = backend_->AddEventListener([&](const void* raw) {
        const auto* e = static_cast<const SDL_Event*>(raw);
        if (e->type == SDL_KEYDOWN) {
            ++seen;
            // Removing itself and adding another inside a delivery is safe.
            backend_->RemoveEventListener(firstId);
            backend_->AddEventListener([&](const void*) { ++second; });
        }
    });
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, false);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_B, false);
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindow(SDL_WINDOWEVENT_CLOSE);
    EXPECT_EQ(Poll(), (Lines{"key down A", "key down B", "focus lost", "quit"}));
    EXPECT_EQ(seen, 1);
    // B, focus lost and close. The listener added while A was being delivered is not called for A
    // itself.
    EXPECT_EQ(second, 3);  // the three events after the first
}

namespace {

// A game controller made by SDL itself (a virtual joystick of the controller type), plugged in
// and pulled out while the backend runs, as a real pad would be.
class VirtualPad {
public:
    explicit VirtualPad(const char* name) {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&d);
        // A device index can shift when other pads come and go, so the instance id is what is kept
        // for finding this pad again.
        if (index >= 0) id_ = SDL_JoystickGetDeviceInstanceID(index);
        joystick_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    }
    ~VirtualPad() { Unplug(); }
    bool Ok() const { return joystick_ != nullptr; }
    void Button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
        // A virtual button value takes effect only at the next joystick update, so it is forced
        // here, ahead of the backend's poll.
        SDL_JoystickUpdate();
    }
    void Axis(SDL_GameControllerAxis a, Sint16 value) {
        SDL_JoystickSetVirtualAxis(joystick_, a, value);
        SDL_JoystickUpdate();
    }
    void Unplug() {
        // Makes a second call harmless: the destructor runs this again after a test has already
        // unplugged the pad.
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            // Detaching takes a device index, so the current one is looked up by the stored
            // instance id.
            if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
        }
    }

private:
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID id_ = -1;
};

// Compares whole lines and ignores their position, for frames that may hold other pad lines as
// well.
bool Has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST_F(SdlInput, APadPluggedInMidGameIsReadAndASecondWaitsUntilTheFirstIsPulledOut) {
    // The test's window never has the focus, and SDL drops pad input of an unfocused app.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    auto first = std::make_unique<VirtualPad>("first pad");
    if (!first->Ok()) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
    first->Button(SDL_CONTROLLER_BUTTON_A, true);  // held while it is plugged in
    Lines plugged = Poll();
    ASSERT_FALSE(plugged.empty());
    // The connection has to be reported ahead of the button already held, so a reader never sees
    // input from a pad it has not been told about.
    EXPECT_EQ(plugged.front(), "pad connected");
    EXPECT_TRUE(Has(plugged, "pad down South"));

    first->Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // SDL's y grows downwards: pushed forward
    first->Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    Lines moved = Poll();
    EXPECT_TRUE(Has(moved, "pad axis LeftY 1"));
    EXPECT_TRUE(Has(moved, "pad down RightShoulder"));

    // A second pad is opened but not read while the first is there.
    VirtualPad second("second pad");
    ASSERT_TRUE(second.Ok());
    // Takes in the second pad's arrival, so the next poll is about its button alone.
    Poll();
    second.Button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_FALSE(Has(Poll(), "pad down East"));

    // Pulling the first out lets go of everything, then the second is read with what it holds.
    first->Unplug();
    // (SDL itself first releases what the pulled pad held.)
    Lines swapped = Poll();
    const auto gone = std::find(swapped.begin(), swapped.end(), "pad disconnected");
    const auto next = std::find(swapped.begin(), swapped.end(), "pad connected");
    const auto held = std::find(swapped.begin(), swapped.end(), "pad down East");
    // A missing line gives end(), so this chain also proves that all three were found: if "pad
    // connected" were absent, next < held could not be true.
    EXPECT_TRUE(gone < next && next < held && held != swapped.end()) << testing::PrintToString(swapped);
    second.Unplug();
    EXPECT_TRUE(Has(Poll(), "pad disconnected"));
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
}
