#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "support/QueuedInput.h"
#include "support/SceneFixture.h"
#include "engine/Core/Console.h"
#include "engine/Input/Input.h"
#include "engine/Platform/SettingsStore.h"
#include "game/Core/PlayerIntent.h"
#include "game/Systems/ActionMap.h"
#include "game/Systems/MobileInputState.h"
#include "game/Systems/PlayerIntentSampler.h"

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::InputFrame;
using engine::Key;
using game::IntentPress;
using game::PlayerIntent;

namespace {

class PlayerIntentSamplerTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::Input::State().Reset();
        settings_ = std::filesystem::temp_directory_path() /
                    ("h_intent_" + std::to_string(::getpid()) + ".json");
        engine::SettingsStore::SetInstanceForTests(std::make_unique<engine::SettingsStore>(settings_));
        game::ActionMap::ResetInstanceForTests();
        game::PlayerIntentSampler::Install();
    }
    void TearDown() override {
        engine::Input::State().Reset();
        SceneFixture::TearDown();
        game::ActionMap::ResetInstanceForTests();
        engine::SettingsStore::ResetInstanceForTests();
        std::filesystem::remove(settings_);
    }
    // One frame: the queued input first, then the frame (whose first step samples the intent).
    PlayerIntent& Frame(std::function<void(InputFrame&)> input = nullptr) {
        if (input) input_.Add(std::move(input));
        input_.DeliverFrame();
        Step();
        return PlayerIntent::Current();
    }

    testing_support::QueuedFrameInput input_;
    std::filesystem::path settings_;
};

TEST_F(PlayerIntentSamplerTest, KeyboardPressesLiveOneFrameAndLevelsFollowTheKeys) {
    PlayerIntent& in = Frame([](InputFrame& f) {
        f.KeyDown(Key::Space);
        f.KeyDown(Key::W);
        f.KeyDown(Key::D);
        f.KeyDown(Key::LeftShift);
        f.MouseMove(30, -10);
        f.Wheel(0, -1);
    });
    EXPECT_TRUE(in.Pressed(IntentPress::Jump));
    EXPECT_TRUE(in.Pressed(IntentPress::WeaponNext));  // the wheel towards the player
    EXPECT_TRUE(in.sprint);
    EXPECT_TRUE(in.rearView);  // the same key, read by the vehicle camera only while driving
    EXPECT_NEAR(glm::length(in.move), 1.0f, 1e-5f);  // diagonal keys are no longer than one
    EXPECT_GT(in.move.x, 0.0f);
    EXPECT_GT(in.move.y, 0.0f);
    EXPECT_FLOAT_EQ(in.look.x, 3.0f);
    EXPECT_FLOAT_EQ(in.look.y, -1.0f);
    EXPECT_FLOAT_EQ(in.throttle, 1.0f);
    EXPECT_FLOAT_EQ(in.steer, 1.0f);
    EXPECT_FALSE(in.touchActive);
    EXPECT_FALSE(in.gamepadActive);

    // Nobody consumed the jump: the next frame it is gone, the keys still hold.
    Frame();
    EXPECT_FALSE(in.Pressed(IntentPress::Jump));
    EXPECT_FALSE(in.Pressed(IntentPress::WeaponNext));
    EXPECT_TRUE(in.sprint);
    EXPECT_GT(in.move.y, 0.0f);
    EXPECT_EQ(in.look, engine::Vec2(0.0f));

    Frame([](InputFrame& f) { f.KeyDown(Key::Digit3); });
    EXPECT_EQ(in.pickWeapon, 2);
    Frame();
    EXPECT_EQ(in.pickWeapon, -1);
}

TEST_F(PlayerIntentSamplerTest, TouchPressesStayLatchedUntilTheirReaderConsumesThem) {
    auto* hub = Create("Hub")->AddComponent<game::MobileInputState>();
    Step();
    hub->PressJump();
    hub->SetFireHeld(true);
    hub->SetMoveInput({0.0f, 0.5f});
    PlayerIntent& in = Frame([](InputFrame& f) { f.KeyDown(Key::R); });  // the keyboard is not read
    EXPECT_TRUE(in.touchActive);
    EXPECT_FALSE(in.Pressed(IntentPress::Reload));
    EXPECT_TRUE(in.fire);
    EXPECT_FLOAT_EQ(in.move.y, 0.5f);

    // A jump pressed in the air waits for the landing: several frames, then one reader.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(in.Pressed(IntentPress::Jump));
    EXPECT_TRUE(in.Pressed(IntentPress::Fire));
    EXPECT_TRUE(in.Consume(IntentPress::Jump));
    EXPECT_FALSE(in.Consume(IntentPress::Jump));
    Frame();
    EXPECT_FALSE(in.Pressed(IntentPress::Jump));
    EXPECT_TRUE(in.fire);  // still held on the screen

    // The touch look delta reaches the intent once, in touch units.
    hub->SetLookDelta({15.0f, 0.0f});
    Frame();
    EXPECT_TRUE(in.lookFromTouch);
    EXPECT_FLOAT_EQ(in.look.x, 15.0f);
    Frame();
    EXPECT_EQ(in.look, engine::Vec2(0.0f));

    // Death, arrest and dialogs forget everything, on the hub and in the intent.
    hub->PressInteract();
    Frame();
    game::PlayerIntentSampler::ResetPlayerInput();
    EXPECT_FALSE(in.Pressed(IntentPress::Interact));
    EXPECT_FALSE(in.Pressed(IntentPress::Fire));
    Frame();
    EXPECT_FALSE(in.Pressed(IntentPress::Interact));
    EXPECT_FALSE(in.fire);
}

TEST_F(PlayerIntentSamplerTest, NothingReachesTheIntentWhileTheConsoleHasTheInput) {
    auto* hub = Create("Hub")->AddComponent<game::MobileInputState>();
    hub->useMobileInput = false;  // keyboard play, a hub in the scene all the same
    PlayerIntent& in = Frame([](InputFrame& f) { f.KeyDown(Key::W); });
    EXPECT_GT(in.move.y, 0.0f);

    engine::Input::State().SetCaptured(true);
    Frame([](InputFrame& f) {
        f.KeyDown(Key::Space);
        f.MouseMove(50, 0);
        f.GamepadConnection(true);
        f.GamepadButtonDown(GamepadButton::South);
    });
    EXPECT_EQ(in.move, engine::Vec2(0.0f));
    EXPECT_EQ(in.look, engine::Vec2(0.0f));
    EXPECT_FALSE(in.Pressed(IntentPress::Jump));
    EXPECT_FALSE(in.gamepadActive);

    engine::Input::State().SetCaptured(false);
    Frame();
    EXPECT_FALSE(in.Pressed(IntentPress::Jump));  // the press went to the console
}

TEST_F(PlayerIntentSamplerTest, AGamepadMovesLooksAndPressesThroughTheMap) {
    PlayerIntent& in = Frame([](InputFrame& f) {
        f.GamepadConnection(true);
        f.GamepadAxisValue(GamepadAxis::LeftY, 1.0f);
        f.GamepadAxisValue(GamepadAxis::RightX, 1.0f);
        f.GamepadAxisValue(GamepadAxis::RightTrigger, 0.9f);
        f.GamepadButtonDown(GamepadButton::RightShoulder);
    });
    EXPECT_TRUE(in.gamepadActive);
    EXPECT_FLOAT_EQ(in.move.y, 1.0f);
    EXPECT_NEAR(in.look.x, game::PlayerIntentSampler::StickLookPerSecond * FrameTime, 1e-3f);
    EXPECT_TRUE(in.fire);
    EXPECT_TRUE(in.Pressed(IntentPress::Fire));
    EXPECT_TRUE(in.Pressed(IntentPress::WeaponNext));
    EXPECT_FLOAT_EQ(in.throttle, 0.9f);  // the same trigger accelerates at the wheel

    // A trigger held down presses once; let go and pulled again, it presses again.
    Frame();
    EXPECT_TRUE(in.fire);
    EXPECT_FALSE(in.Pressed(IntentPress::Fire));
    Frame([](InputFrame& f) { f.GamepadAxisValue(GamepadAxis::RightTrigger, 0.1f); });
    EXPECT_FALSE(in.fire);
    Frame([](InputFrame& f) { f.GamepadAxisValue(GamepadAxis::RightTrigger, 0.6f); });
    EXPECT_TRUE(in.Pressed(IntentPress::Fire));

    // Inside the dead zone the stick is at rest; pulling the pad out lets go of everything.
    Frame([](InputFrame& f) { f.GamepadAxisValue(GamepadAxis::LeftY, 0.15f); });
    EXPECT_FLOAT_EQ(in.move.y, 0.0f);
    Frame([](InputFrame& f) { f.GamepadConnection(false); });
    EXPECT_FALSE(in.fire);
    EXPECT_EQ(in.look, engine::Vec2(0.0f));
    EXPECT_FALSE(in.gamepadActive);
}

TEST_F(PlayerIntentSamplerTest, ARebindingFromTheConsoleIsSavedAndTakesEffectOnTheNextFrame) {
    EXPECT_EQ(engine::Console::Execute("bind Jump 1 Key:F"), "Jump: Key:F Pad:South -");
    EXPECT_EQ(engine::SettingsStore::Instance().GetString("Bind.Jump"), "Key:F,Pad:South");
    const std::vector<engine::Console::Result> refused = engine::Console::Run("bind Reload 1 Key:F");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TRUE(refused[0].refused);
    EXPECT_EQ(refused[0].output, "bind: F is already bound to Jump");
    EXPECT_TRUE(engine::Console::Run("bind Jump 4 Key:G")[0].refused);
    EXPECT_TRUE(engine::Console::Run("bind Jump 1 Key:Nope")[0].refused);

    PlayerIntent& in = Frame([](InputFrame& f) { f.KeyDown(Key::Space); });
    EXPECT_FALSE(in.Pressed(IntentPress::Jump));
    Frame([](InputFrame& f) {
        f.KeyUp(Key::Space);
        f.KeyDown(Key::F);
    });
    EXPECT_TRUE(in.Pressed(IntentPress::Jump));

    EXPECT_EQ(engine::Console::Execute("bind reset"), "every action is back to its default bindings");
    EXPECT_FALSE(engine::SettingsStore::Instance().HasKey("Bind.Jump"));
}

// The autopilot's way in: a source beside the devices. What it adds is summed with the keys and
// kept within the record's bounds, its presses live one sample like a key's, and it is not
// asked while the console has the input.
TEST_F(PlayerIntentSamplerTest, AnExtraSourceAddsLikeADeviceWithinTheBounds) {
    struct Source : game::IntentSource {
        int calls = 0;
        bool fire = false;
        void AddIntent(PlayerIntent& in) override {
            ++calls;
            in.move.x += 1.0f;
            in.throttle += 2.0f;
            in.steer = std::nanf("");
            if (fire) in.presses[static_cast<size_t>(IntentPress::Fire)] = true;
            fire = false;
        }
    } source;
    game::PlayerIntentSampler::SetExtraSource(&source);
    source.fire = true;
    PlayerIntent& in = Frame([](InputFrame& f) { f.KeyDown(Key::W); });
    EXPECT_EQ(source.calls, 1);
    EXPECT_NEAR(glm::length(in.move), 1.0f, 1e-5f);  // W and the source's right, no longer than 1
    EXPECT_GT(in.move.x, 0.0f);
    EXPECT_GT(in.move.y, 0.0f);
    EXPECT_FLOAT_EQ(in.throttle, 1.0f);
    EXPECT_FLOAT_EQ(in.steer, 0.0f);
    EXPECT_TRUE(in.Pressed(IntentPress::Fire));
    Frame();
    EXPECT_FALSE(in.Pressed(IntentPress::Fire));  // not consumed: gone, as a key's press

    engine::Input::State().SetCaptured(true);
    Frame();
    EXPECT_EQ(source.calls, 2);
    EXPECT_EQ(in.move, engine::Vec2(0.0f));
    engine::Input::State().SetCaptured(false);
    game::PlayerIntentSampler::SetExtraSource(nullptr);
    Frame();
    EXPECT_EQ(source.calls, 2);
}

}  // namespace
