/*
 * Checks how per-frame input events become the state a game polls: held keys and their edges,
 * axes, text, pointer, touches, gamepad and requests. Most tests push events through Step, which
 * begins, applies and ends one frame, and then read the results until the next Step replaces them.
 * A Step without events is an idle frame, used to show which values last one frame and which
 * persist. The capture tests switch the game's readers off and compare them with the Captured
 * readers, which still see the same input. The static Input test works on one shared state, so it
 * resets that state before and after.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Core/Log.h"
#include "engine/Input/Input.h"
#include "engine/Input/InputState.h"

using namespace engine;

namespace {

// Steps one frame of `state` with the events `fill` appends.
void Step(InputState& state, const std::function<void(InputFrame&)>& fill = {}) {
    // Each step gets a fresh frame, so events cannot carry over by way of the frame itself.
    // BeginFrame comes first because it writes the cursor request into the frame. Callers read the
    // state after EndFrame, so edges and deltas must survive that call.
    InputFrame frame;
    state.BeginFrame(frame);
    // An empty function tests false, which makes Step(s) an idle frame.
    if (fill) fill(frame);
    state.Apply(frame);
    state.EndFrame();
}

// The three answers about one key, compared as a unit so that a failure shows all of them
// together.
struct KeyEdges {
    bool held, down, up;
    bool operator==(const KeyEdges&) const = default;
};
// GoogleTest uses this operator to print both sides when a comparison of KeyEdges fails.
std::ostream& operator<<(std::ostream& out, const KeyEdges& k) {
    return out << "{held=" << k.held << " down=" << k.down << " up=" << k.up << "}";
}
// The values fill KeyEdges by position, and all three are bool, so the compiler would not notice a
// swapped order.
KeyEdges Edges(const InputState& s, Key key) {
    return {s.GetKey(key), s.GetKeyDown(key), s.GetKeyUp(key)};
}

}  // namespace

// Follows one key from press to release. The down edge belongs to the change from up to held, so
// it shows only in the first frame, and the up edge is gone after one idle frame.
TEST(InputStateKeys, PressIgnoresAutoRepeat) {
    InputState s;
    Step(s, [](InputFrame& f) { f.KeyDown(Key::W); });
    EXPECT_EQ(Edges(s, Key::W), (KeyEdges{true, true, false}));
    Step(s, [](InputFrame& f) {
        f.KeyDown(Key::W, true);
        f.KeyDown(Key::W, true);
    });
    EXPECT_EQ(Edges(s, Key::W), (KeyEdges{true, false, false}));
    // A second down without repeat flag while the key is held is not a new press either.
    Step(s, [](InputFrame& f) { f.KeyDown(Key::W); });
    EXPECT_EQ(Edges(s, Key::W), (KeyEdges{true, false, false}));
    Step(s, [](InputFrame& f) { f.KeyUp(Key::W); });
    EXPECT_EQ(Edges(s, Key::W), (KeyEdges{false, false, true}));
    Step(s);
    EXPECT_EQ(Edges(s, Key::W), (KeyEdges{false, false, false}));
}

// A repeat with no earlier press marks the key as held but makes no down edge, and AnyKeyDown
// follows the edges, so it stays false too.
TEST(InputStateKeys, RepeatOfAKeyNotSeenGoingDownHoldsWithoutPress) {
    InputState s;
    Step(s, [](InputFrame& f) { f.KeyDown(Key::Space, true); });
    EXPECT_EQ(Edges(s, Key::Space), (KeyEdges{true, false, false}));
    EXPECT_FALSE(s.AnyKeyDown());
}

TEST(InputStateKeys, PressAndReleaseInOneFrameReportBothThenNotHeld) {
    InputState s;
    Step(s, [](InputFrame& f) {
        f.KeyDown(Key::E);
        f.KeyUp(Key::E);
    });
    // The key reads held for this frame although its last event was a release. Code that polls
    // only GetKey therefore still sees a tap shorter than a frame.
    EXPECT_EQ(Edges(s, Key::E), (KeyEdges{true, true, true}));
    EXPECT_TRUE(s.AnyKeyDown());
    // The next frame must clear all three answers without reporting the release a second time.
    Step(s);
    EXPECT_EQ(Edges(s, Key::E), (KeyEdges{false, false, false}));
    EXPECT_FALSE(s.AnyKey());

    // Same rule for mouse buttons.
    Step(s, [](InputFrame& f) {
        f.MouseDown(MouseButton::Left);
        f.MouseUp(MouseButton::Left);
    });
    EXPECT_TRUE(s.GetMouseButtonDown(MouseButton::Left));
    EXPECT_TRUE(s.GetMouseButtonUp(MouseButton::Left));
    EXPECT_TRUE(s.GetMouseButton(MouseButton::Left));
    Step(s);
    EXPECT_FALSE(s.GetMouseButton(MouseButton::Left));
}

TEST(InputStateKeys, FocusLossReleasesEverythingHeld) {
    InputState s;
    Step(s, [](InputFrame& f) {
        f.KeyDown(Key::LeftShift);
        f.MouseDown(MouseButton::Right);
    });
    // No KeyUp or MouseUp is sent here. The focus event alone must produce the up edges, or code
    // waiting for a release would never get one.
    Step(s, [](InputFrame& f) { f.FocusLost(); });
    EXPECT_EQ(Edges(s, Key::LeftShift), (KeyEdges{false, false, true}));
    EXPECT_TRUE(s.GetMouseButtonUp(MouseButton::Right));
    EXPECT_FALSE(s.GetMouseButton(MouseButton::Right));
    EXPECT_FALSE(s.AnyKey());
}

TEST(InputStateKeys, AnyKeyCountsKeysMouseAndGamepad) {
    InputState s;
    Step(s);
    EXPECT_FALSE(s.AnyKey());
    Step(s, [](InputFrame& f) { f.MouseDown(MouseButton::Middle); });
    EXPECT_TRUE(s.AnyKey());
    EXPECT_TRUE(s.AnyKeyDown());
    // The mouse button is let go in the same frame as the pad button goes down, so the AnyKeyDown
    // check below can only be met by the pad.
    Step(s, [](InputFrame& f) {
        f.MouseUp(MouseButton::Middle);
        f.GamepadConnection(true);
        f.GamepadButtonDown(GamepadButton::South);
    });
    EXPECT_TRUE(s.AnyKeyDown());
    EXPECT_TRUE(s.GetGamepadButtonDown(GamepadButton::South));
    // South is still held after the idle frame, so AnyKey stays true while its down edge has
    // expired.
    Step(s);
    EXPECT_TRUE(s.AnyKey());
    EXPECT_FALSE(s.AnyKeyDown());
}

// A set of held keys and the axis values it must give.
struct KeyAxisCase {
    std::vector<Key> held;
    float horizontal, vertical;
};

TEST(InputStateAxes, MoveAxesFromKeys) {
    // Opposite directions cancel even when one is a letter and the other an arrow. Two keys for
    // the same direction count once, so W with UpArrow gives 1, not 2. Diagonals are not
    // normalised: W with A gives -1 and 1, each at full size.
    const KeyAxisCase cases[] = {
        {{}, 0, 0},
        {{Key::D}, 1, 0},
        {{Key::A}, -1, 0},
        {{Key::A, Key::D}, 0, 0},
        {{Key::LeftArrow, Key::D}, 0, 0},
        {{Key::RightArrow}, 1, 0},
        {{Key::W}, 0, 1},
        {{Key::S}, 0, -1},
        {{Key::W, Key::S}, 0, 0},
        {{Key::W, Key::UpArrow}, 0, 1},
        {{Key::W, Key::A}, -1, 1},
        {{Key::DownArrow, Key::RightArrow}, 1, -1},
    };
    for (const KeyAxisCase& c : cases) {
        // A new state per case keeps the keys of one row from being held in the next.
        InputState s;
        Step(s, [&](InputFrame& f) {
            for (Key k : c.held) f.KeyDown(k);
        });
        std::string label = "keys:";
        for (Key k : c.held) label += " " + std::string(KeyName(k));
        // Exact comparison works because keys alone give -1, 0 or 1. GetAxis and GetAxisRaw must
        // agree here, since neither ramps.
        EXPECT_EQ(s.GetAxis("Horizontal"), c.horizontal) << label;
        EXPECT_EQ(s.GetAxis("Vertical"), c.vertical) << label;
        EXPECT_EQ(s.GetAxisRaw("Horizontal"), c.horizontal) << label;
        EXPECT_EQ(s.GetAxisRaw("Vertical"), c.vertical) << label;
    }
}

// The axis jumps from 0 to 1 and back within single frames; a ramp of any kind would fail these
// exact checks.
TEST(InputStateAxes, ReleasedKeyStopsTheAxisNextFrameWithoutSmoothing) {
    InputState s;
    Step(s, [](InputFrame& f) { f.KeyDown(Key::W); });
    EXPECT_EQ(s.GetAxis("Vertical"), 1.0f);
    Step(s, [](InputFrame& f) { f.KeyUp(Key::W); });
    EXPECT_EQ(s.GetAxis("Vertical"), 0.0f);
}

// x and y are the raw stick position, horizontal and vertical the axis values expected once the
// held keys are added.
struct StickCase {
    float x, y;
    std::vector<Key> held;
    float horizontal, vertical;
};

TEST(InputStateAxes, LeftStickWithDeadZoneAddsToKeysAndClamps) {
    // The zone ends at 0.2 and the rest is stretched to reach 1: a stick at 0.6 gives (0.6 - 0.2)
    // / (1 - 0.2) = 0.5. The key is added after that, so A gives -1 + 0.5 = -0.5, and W gives 1 +
    // 0.5 = 1.5, which is clamped to 1.
    const StickCase cases[] = {
        {0.15f, 0.0f, {}, 0.0f, 0.0f},    // inside the dead zone
        {0.1f, -0.15f, {}, 0.0f, 0.0f},   // radial: length 0.18 is still inside
        {0.2f, 0.0f, {}, 0.0f, 0.0f},     // at its edge
        {0.6f, 0.0f, {}, 0.5f, 0.0f},     // rescaled from the edge of the zone
        {1.0f, 0.0f, {}, 1.0f, 0.0f},
        {0.0f, -1.0f, {}, 0.0f, -1.0f},
        {1.0f, 0.0f, {Key::D}, 1.0f, 0.0f},   // key plus stick clamps to 1
        {0.6f, 0.0f, {Key::A}, -0.5f, 0.0f},  // opposite key and stick
        {0.0f, 0.6f, {Key::W}, 0.0f, 1.0f},
    };
    for (const StickCase& c : cases) {
        InputState s;
        Step(s, [&](InputFrame& f) {
            f.GamepadConnection(true);
            f.GamepadAxisValue(GamepadAxis::LeftX, c.x);
            f.GamepadAxisValue(GamepadAxis::LeftY, c.y);
            for (Key k : c.held) f.KeyDown(k);
        });
        // The tolerance allows for rounding in the rescaling of the stick.
        EXPECT_NEAR(s.GetAxis("Horizontal"), c.horizontal, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(s.GetAxis("Vertical"), c.vertical, 1e-5f) << c.x << "," << c.y;
        // The raw stick value stays available without the dead zone.
        EXPECT_FLOAT_EQ(s.GetGamepadAxis(GamepadAxis::LeftX), c.x);
    }
}

TEST(InputStateAxes, MouseAxesAreDeltaTimesTenthPlusRightStick) {
    InputState s;
    // Moves within a frame add up: 10 + 20 = 30 and -5 - 15 = -20, and a tenth of that gives 3 and
    // -2.
    Step(s, [](InputFrame& f) {
        f.MouseMove(10.0f, -5.0f);
        f.MouseMove(20.0f, -15.0f);
    });
    EXPECT_EQ(s.MouseDelta(), glm::vec2(30.0f, -20.0f));
    EXPECT_FLOAT_EQ(s.GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(s.GetAxis("Mouse Y"), -2.0f);

    // The delta lives for one frame; the stick holds its value until it changes.
    s.SetStickLookRate(0.5f);
    // The stick at full deflection is scaled by the look rate, so -1 * 0.5 = -0.5. The earlier
    // mouse movement must be gone, or it would show up in the sum.
    Step(s, [](InputFrame& f) {
        f.GamepadAxisValue(GamepadAxis::RightX, 0.0f);
        f.GamepadAxisValue(GamepadAxis::RightY, -1.0f);
    });
    EXPECT_EQ(s.MouseDelta(), glm::vec2(0.0f));
    EXPECT_NEAR(s.GetAxis("Mouse X"), 0.0f, 1e-5f);
    EXPECT_NEAR(s.GetAxis("Mouse Y"), -0.5f, 1e-5f);
    // No axis event arrives in this frame, yet the stick still turns the view, because the last
    // reported position is kept.
    Step(s);
    EXPECT_NEAR(s.GetAxis("Mouse Y"), -0.5f, 1e-5f);
    // The right stick has the dead zone too.
    Step(s, [](InputFrame& f) {
        f.GamepadAxisValue(GamepadAxis::RightX, 0.1f);
        f.GamepadAxisValue(GamepadAxis::RightY, 0.1f);
    });
    // A stick at (0.1, 0.1) has a length of about 0.14, inside the zone of 0.2, so the result is
    // exactly zero.
    EXPECT_EQ(s.GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(s.GetAxis("Mouse Y"), 0.0f);
}

TEST(InputStateAxes, UnknownAxisReadsZeroAndWarnsOncePerName) {
    LogCapture log;
    InputState s;
    // With D held, a lookup that ignored case would return 1 for "horizontal" instead of 0.
    Step(s, [](InputFrame& f) { f.KeyDown(Key::D); });
    EXPECT_EQ(s.GetAxis("Jump"), 0.0f);
    EXPECT_EQ(s.GetAxisRaw("Jump"), 0.0f);
    EXPECT_EQ(s.GetAxis("horizontal"), 0.0f);  // names are exact
    EXPECT_EQ(s.GetAxis("Jump"), 0.0f);
    // Three reads of "Jump", through both GetAxis and GetAxisRaw, share one warning. "horizontal"
    // is a name of its own and adds the second, which makes the total of 2.
    EXPECT_EQ(log.CountContaining("Unknown axis 'Jump'"), 1);
    EXPECT_EQ(log.CountContaining("Unknown axis 'horizontal'"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST(InputStateText, RussianTextArrivesAsUtf8ForOneFrame) {
    InputState s;
    const std::string privet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // Привет
    // Each chunk holds three whole two-byte characters, and the state joins the chunks in order of
    // arrival.
    Step(s, [&](InputFrame& f) {
        f.Text("\xD0\x9F\xD1\x80\xD0\xB8");  // SDL may split text over several events
        f.Text("\xD0\xB2\xD0\xB5\xD1\x82");
    });
    EXPECT_EQ(s.InputString(), privet);
    // This literal depends on the source being read as UTF-8; the escaped bytes above do not.
    EXPECT_EQ(s.InputString(), "Привет");
    Step(s);
    EXPECT_EQ(s.InputString(), "");
}

TEST(InputStateText, MalformedUtf8IsDropped) {
    InputState s;
    // Each Text event is judged by itself. A malformed one is dropped whole with no replacement
    // character, and the valid ones around it are kept.
    Step(s, [](InputFrame& f) {
        f.Text("a");
        f.Text("\xD0");          // cut in the middle of a character
        f.Text("\xC0\xAF");      // overlong '/'
        f.Text("\xED\xA0\x80");  // surrogate
        f.Text("\xD1\x8C");      // ь
    });
    EXPECT_EQ(s.InputString(), "a\xD1\x8C");
}

TEST(InputStateMouse, PositionWheelAndNonFiniteValues) {
    InputState s;
    // A relative move also shifts the pointer, so 100 + 5 and 50 + 5 give (105, 55). One
    // non-finite component discards its whole event: the 1.0 beside the NaN is not added to the
    // delta, and the 0.0 beside the infinity does not reach the position. The wheel adds 1 + 2 =
    // 3.
    Step(s, [](InputFrame& f) {
        f.MousePosition(100.0f, 50.0f);
        f.MouseMove(5.0f, 5.0f);
        f.MouseMove(std::numeric_limits<float>::quiet_NaN(), 1.0f);
        f.MousePosition(std::numeric_limits<float>::infinity(), 0.0f);
        f.Wheel(0.0f, 1.0f);
        f.Wheel(0.0f, 2.0f);
        f.Wheel(0.0f, std::numeric_limits<float>::quiet_NaN());
    });
    EXPECT_EQ(s.MousePosition(), glm::vec2(105.0f, 55.0f));
    EXPECT_EQ(s.MouseDelta(), glm::vec2(5.0f, 5.0f));
    EXPECT_EQ(s.MouseScrollDelta(), glm::vec2(0.0f, 3.0f));
    Step(s);
    EXPECT_EQ(s.MouseScrollDelta(), glm::vec2(0.0f));
    EXPECT_EQ(s.MousePosition(), glm::vec2(105.0f, 55.0f));  // the pointer stays where it was
}

TEST(InputStateTouch, TwoFingersKeepTheirIds) {
    InputState s;
    const int64_t big = int64_t{1} << 40;  // finger ids are 64-bit on some devices
    Step(s, [&](InputFrame& f) {
        f.Touch(7, TouchPhase::Down, 10.0f, 20.0f);
        f.Touch(big, TouchPhase::Down, 300.0f, 400.0f);
    });
    ASSERT_EQ(s.Touches().size(), 2u);
    EXPECT_EQ(s.Touches()[0].fingerId, 7);
    EXPECT_EQ(s.Touches()[0].phase, TouchPhase::Down);
    EXPECT_EQ(s.Touches()[0].position, glm::vec2(10.0f, 20.0f));
    EXPECT_EQ(s.Touches()[1].fingerId, big);
    EXPECT_EQ(s.Touches()[1].position, glm::vec2(300.0f, 400.0f));

    // The list follows the order of this frame's events, not the order in which the fingers
    // landed, so big now comes first. Code that tracks a finger must match on fingerId and not on
    // the index.
    Step(s, [&](InputFrame& f) {
        f.Touch(big, TouchPhase::Move, 310.0f, 390.0f);
        f.Touch(7, TouchPhase::Up, 12.0f, 21.0f);
    });
    ASSERT_EQ(s.Touches().size(), 2u);
    EXPECT_EQ(s.Touches()[0].fingerId, big);
    EXPECT_EQ(s.Touches()[0].phase, TouchPhase::Move);
    EXPECT_EQ(s.Touches()[1].fingerId, 7);
    EXPECT_EQ(s.Touches()[1].phase, TouchPhase::Up);
    // Only finger 7 was lifted, yet the list is empty: it holds the touches that had an event in
    // this frame, not the fingers still resting on the screen.
    Step(s);
    EXPECT_TRUE(s.Touches().empty());
}

TEST(InputStateGamepad, DisconnectLetsGoOfButtonsAndSticks) {
    InputState s;
    Step(s, [](InputFrame& f) {
        f.GamepadConnection(true);
        f.GamepadButtonDown(GamepadButton::RightShoulder);
        f.GamepadAxisValue(GamepadAxis::LeftX, 1.0f);
        f.GamepadAxisValue(GamepadAxis::RightTrigger, 3.0f);  // out of range: clamped
    });
    EXPECT_TRUE(s.GamepadConnected());
    EXPECT_EQ(s.GetGamepadAxis(GamepadAxis::RightTrigger), 1.0f);
    EXPECT_EQ(s.GetAxis("Horizontal"), 1.0f);
    // The disconnect alone must act as the release: an up edge for the held button and zero for
    // the stick, with no further button or axis event.
    Step(s, [](InputFrame& f) { f.GamepadConnection(false); });
    EXPECT_FALSE(s.GamepadConnected());
    EXPECT_TRUE(s.GetGamepadButtonUp(GamepadButton::RightShoulder));
    EXPECT_FALSE(s.GetGamepadButton(GamepadButton::RightShoulder));
    EXPECT_EQ(s.GetAxis("Horizontal"), 0.0f);
}

TEST(InputStateRequests, ConsoleQuitResizeAndCursorRequests) {
    InputState s;
    Step(s, [](InputFrame& f) {
        f.Console("give pistol");
        f.Console("money 500");
        f.RequestQuit();
        f.WindowResized(800, 600);
        f.WindowResized(1024, 768);
        f.WindowResized(0, 768);  // nonsense sizes are ignored
    });
    // Of several sizes in one frame the last usable one wins, so 1024 by 768 stands although a
    // zero width came after it.
    EXPECT_TRUE(s.QuitRequested());
    ASSERT_TRUE(s.WindowResized().has_value());
    EXPECT_EQ(s.WindowResized()->width, 1024);
    EXPECT_EQ(s.WindowResized()->height, 768);
    // Consuming hands over the lines in order of arrival and empties the queue, so a second call
    // in the same frame gets nothing.
    EXPECT_EQ(s.ConsumeConsoleCommands(), (std::vector<std::string>{"give pistol", "money 500"}));
    EXPECT_TRUE(s.ConsumeConsoleCommands().empty());

    // Unconsumed lines do not pile up into the next frame.
    Step(s, [](InputFrame& f) { f.Console("wanted 2"); });
    Step(s);
    EXPECT_TRUE(s.ConsumeConsoleCommands().empty());
    EXPECT_FALSE(s.QuitRequested());
    EXPECT_FALSE(s.WindowResized().has_value());

    // The cursor request travels to the backends in the frame.
    s.SetCursorLocked(true);
    s.SetCursorVisible(false);
    // The frame is only begun, not applied, because BeginFrame is the step that copies the request
    // into it.
    InputFrame frame;
    s.BeginFrame(frame);
    EXPECT_TRUE(frame.cursor.locked);
    EXPECT_FALSE(frame.cursor.visible);
}

TEST(InputStatic, AccessorsReadTheSharedState) {
    // The state is shared by the whole process, so what another test left behind has to be cleared
    // first.
    Input::State().Reset();
    Step(Input::State(), [](InputFrame& f) {
        f.KeyDown(Key::Escape);
        f.Console("help");
    });
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_EQ(Input::ConsumeConsoleCommands(), (std::vector<std::string>{"help"}));
    Input::SetCursorLocked(true);
    EXPECT_TRUE(Input::CursorLocked());
    // Reset also undoes the cursor request: the cursor is unlocked and visible again.
    Input::State().Reset();
    EXPECT_FALSE(Input::GetKey(Key::Escape));
    EXPECT_FALSE(Input::CursorLocked());
    EXPECT_TRUE(Input::CursorVisible());
}

// ---------------------------------------------------------------------------------------------
// Capture: the console takes the keyboard and mouse

TEST(InputStateCapture, WhileCapturedTheGameReadsNothingButTheCapturerReadsEverything) {
    InputState s;
    s.SetCursorLocked(true);
    s.SetCursorVisible(false);
    Step(s, [](InputFrame& f) { f.KeyDown(Key::W); });
    ASSERT_EQ(s.GetAxis("Vertical"), 1.0f);
    s.SetCaptured(true);  // the console opens in the middle of a frame: W held reads up at once
    EXPECT_FALSE(s.GetKey(Key::W));
    EXPECT_EQ(s.GetAxis("Vertical"), 0.0f);

    // The steps are written out instead of calling Step, because the cursor fields have to be read
    // between BeginFrame and Apply.
    InputFrame next;
    s.BeginFrame(next);
    EXPECT_FALSE(next.cursor.locked);  // the pointer is free for the console
    EXPECT_TRUE(next.cursor.visible);
    next.KeyDown(Key::Space);
    next.KeyDown(Key::Digit2);
    next.Text("wпривет");
    next.MouseMove(40, 10);
    next.MouseDown(MouseButton::Left);
    next.Wheel(0, 2);
    next.Touch(7, TouchPhase::Down, 10, 10);
    next.GamepadButtonDown(GamepadButton::South);
    s.Apply(next);
    s.EndFrame();

    // W was held before the capture and the other two go down during it; both kinds must read as
    // up.
    for (Key k : {Key::W, Key::Space, Key::Digit2}) {
        EXPECT_FALSE(s.GetKey(k)) << KeyName(k);
        EXPECT_FALSE(s.GetKeyDown(k)) << KeyName(k);
    }
    EXPECT_FALSE(s.AnyKey());
    EXPECT_FALSE(s.AnyKeyDown());
    EXPECT_EQ(s.InputString(), "");
    EXPECT_FALSE(s.GetMouseButton(MouseButton::Left));
    EXPECT_FALSE(s.GetMouseButtonDown(MouseButton::Left));
    EXPECT_EQ(s.MouseDelta(), glm::vec2(0.0f));
    EXPECT_EQ(s.MouseScrollDelta(), glm::vec2(0.0f));
    EXPECT_EQ(s.GetAxis("Mouse X"), 0.0f);
    EXPECT_TRUE(s.Touches().empty());
    EXPECT_FALSE(s.GetGamepadButton(GamepadButton::South));

    // W had no event in this frame, so the capturer sees it only because the real key state is
    // kept underneath what the game is shown.
    EXPECT_TRUE(s.CapturedKeyDown(Key::Space));
    EXPECT_TRUE(s.CapturedKey(Key::W));
    EXPECT_EQ(s.CapturedText(), "wпривет");
    EXPECT_EQ(s.CapturedScrollDelta(), glm::vec2(0, 2));
    EXPECT_TRUE(s.CursorLocked());  // the game's own request is kept for afterwards
}

TEST(InputStateCapture, ReleasesReachTheGameSoNothingStaysHeldUnderTheCapture) {
    InputState s;
    Step(s, [](InputFrame& f) {
        f.MouseDown(MouseButton::Left);
        f.Touch(3, TouchPhase::Down, 5, 5);
    });
    // The button and the finger went down while the game was reading, so their releases must get
    // through the capture, unlike the new presses and touches in the test above. Otherwise a drag
    // begun in the game would never end.
    s.SetCaptured(true);
    Step(s, [](InputFrame& f) {
        f.MouseUp(MouseButton::Left);
        f.Touch(3, TouchPhase::Up, 5, 5);
    });
    EXPECT_TRUE(s.GetMouseButtonUp(MouseButton::Left));
    ASSERT_EQ(s.Touches().size(), 1u);
    EXPECT_EQ(s.Touches()[0].phase, TouchPhase::Up);
}

TEST(InputStateCapture, KeysHeldWhenTheCaptureEndsReadUpUntilTheyAreLetGo) {
    InputState s;
    s.SetCaptured(true);
    Step(s, [](InputFrame& f) {
        f.KeyDown(Key::W);
        f.KeyDown(Key::Return);
        f.MouseDown(MouseButton::Right);
    });
    s.SetCaptured(false);  // closed in this frame with W, Return and the right button down
    // The first pass checks the state right after the capture ends, the second after one idle
    // frame, so the masking must last as long as the keys stay down.
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(Edges(s, Key::W), (KeyEdges{false, false, false})) << frame;
        EXPECT_FALSE(s.GetKeyDown(Key::Return)) << frame;
        EXPECT_FALSE(s.GetMouseButton(MouseButton::Right)) << frame;
        EXPECT_EQ(s.GetAxis("Vertical"), 0.0f) << frame;
        EXPECT_FALSE(s.AnyKey()) << frame;
        Step(s);
    }
    // The release lifts the mask for W only. The right button was never let go, so it is still
    // hidden in the last check.
    Step(s, [](InputFrame& f) { f.KeyUp(Key::W); });
    Step(s, [](InputFrame& f) { f.KeyDown(Key::W); });  // a new press after the release counts
    EXPECT_EQ(Edges(s, Key::W), (KeyEdges{true, true, false}));
    EXPECT_EQ(s.GetAxis("Vertical"), 1.0f);
    EXPECT_FALSE(s.GetMouseButton(MouseButton::Right));  // still held since the capture
}
