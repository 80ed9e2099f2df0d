/*
 * Checks how touch controls reach their readers through one hub object per scene. A button press
 * is latched until it is consumed or reset, held buttons also keep a level that can be read
 * repeatedly, and stick and look vectors are cleaned as they are set. Look movement has a lifetime
 * counted in frames, so the tests that depend on time or on deferred destruction call Step between
 * writing and reading. The last test covers which hub is the scene's instance and when it counts
 * as active.
 */
#include <cmath>
#include <limits>

#include "support/SceneFixture.h"
#include "game/Systems/MobileInputState.h"

using game::MobileInputState;

namespace {

class MobileInputTest : public testing_support::SceneFixture {
protected:
    MobileInputState* MakeHub(const char* name = "Hub") {
        return Create(name)->AddComponent<MobileInputState>();
    }
};

// Pairs a press with its consume through member pointers, so that one loop can run the same checks
// on every row.
struct LatchCase {
    const char* name;
    void (MobileInputState::*press)();
    bool (MobileInputState::*consume)();
};

// A new one-shot button needs a row here to be covered. The two pointers in a row must belong to
// the same button, or the first read after the press fails.
const LatchCase kLatches[] = {
    {"Reload", &MobileInputState::PressReload, &MobileInputState::ConsumeReloadDown},
    {"Jump", &MobileInputState::PressJump, &MobileInputState::ConsumeJumpDown},
    {"Interact", &MobileInputState::PressInteract, &MobileInputState::ConsumeInteractDown},
    {"EnterExit", &MobileInputState::PressEnterExit, &MobileInputState::ConsumeEnterExitDown},
    {"WeaponNext", &MobileInputState::PressWeaponNext, &MobileInputState::ConsumeWeaponNextDown},
    {"WeaponPrev", &MobileInputState::PressWeaponPrev, &MobileInputState::ConsumeWeaponPrevDown},
    {"MainMenu", &MobileInputState::PressEnterToMainMenu, &MobileInputState::ConsumeEnterToMainMenuDown},
    {"Map", &MobileInputState::PressMapToggle, &MobileInputState::ConsumeMapToggleDown},
    {"Horn", &MobileInputState::PressVehicleHorn, &MobileInputState::ConsumeVehicleHornDown},
};

TEST_F(MobileInputTest, EveryLatchSurvivesFramesUntilConsumedOnceAndResetClearsIt) {
    MobileInputState* hub = MakeHub();
    for (const LatchCase& c : kLatches) {
        SCOPED_TRACE(c.name);
        // The hub is shared by the rows, so this also shows that the presses of earlier rows did
        // not set this latch.
        EXPECT_FALSE((hub->*c.consume)());
        (hub->*c.press)();
        Step(3);  // a press made early in a frame waits for its reader
        EXPECT_TRUE((hub->*c.consume)());
        EXPECT_FALSE((hub->*c.consume)());
        (hub->*c.press)();
        // The press before this is left unread, so the reset has a pending latch to drop.
        hub->ResetAllInputs();
        EXPECT_FALSE((hub->*c.consume)());
    }
}

TEST_F(MobileInputTest, FireAndHornLatchOnlyOnTheRisingEdge) {
    MobileInputState* hub = MakeHub();
    hub->SetFireHeld(true);
    EXPECT_TRUE(hub->ConsumeFireDown());
    hub->SetFireHeld(true);  // still held: no second press
    EXPECT_FALSE(hub->ConsumeFireDown());
    EXPECT_TRUE(hub->FireHeld());
    // The release is what arms the next press: without it the second SetFireHeld(true) would be no
    // rising edge.
    hub->SetFireHeld(false);
    hub->SetFireHeld(true);
    EXPECT_TRUE(hub->ConsumeFireDown());

    hub->SetVehicleHornHeld(true);
    hub->SetVehicleHornHeld(true);
    EXPECT_TRUE(hub->ConsumeVehicleHornDown());
    EXPECT_FALSE(hub->ConsumeVehicleHornDown());
    EXPECT_TRUE(hub->VehicleHornHeld());

    hub->SetAimHeld(true);
    // Fire was still held and its latch already consumed. Letting go and pressing again leaves a
    // fresh latch pending, so the reset is shown to drop both the latch and the held state.
    hub->SetFireHeld(false);
    hub->SetFireHeld(true);
    hub->ResetCombatInputs();
    EXPECT_FALSE(hub->FireHeld());
    EXPECT_FALSE(hub->ConsumeFireDown());
    EXPECT_FALSE(hub->AimHeld());
    EXPECT_TRUE(hub->VehicleHornHeld());  // not a combat input
}

TEST_F(MobileInputTest, StickVectorsAreClampedToUnitLengthAndRejectNonFinite) {
    MobileInputState* hub = MakeHub();
    // Length 5, so the vector is scaled by 1/5 to (0.6, 0.8) and keeps its direction.
    hub->SetMoveInput({3.0f, 4.0f});
    EXPECT_NEAR(hub->MoveInput().x, 0.6f, 1e-6f);
    EXPECT_NEAR(hub->MoveInput().y, 0.8f, 1e-6f);
    // Length 0.5 is within the unit circle and must pass unscaled; normalizing it would give (0.6,
    // -0.8).
    hub->SetMoveInput({0.3f, -0.4f});
    EXPECT_FLOAT_EQ(hub->MoveInput().x, 0.3f);
    EXPECT_FLOAT_EQ(hub->MoveInput().y, -0.4f);
    // One bad component clears the whole vector: the valid 1.0 is dropped too, and the earlier
    // (0.3, -0.4) does not linger.
    hub->SetMoveInput({std::numeric_limits<float>::quiet_NaN(), 1.0f});
    EXPECT_EQ(hub->MoveInput(), engine::Vec2(0.0f));

    hub->SetVehicleLookInput({-2.0f, 0.0f});
    EXPECT_FLOAT_EQ(hub->VehicleLookInput().x, -1.0f);
    hub->SetLookDelta({std::numeric_limits<float>::infinity(), 2.0f});
    EXPECT_EQ(hub->ConsumeLookDelta(), engine::Vec2(0.0f));
}

TEST_F(MobileInputTest, LookDeltaLivesForItsFrameAndTheNextEndOfFrame) {
    MobileInputState* hub = MakeHub();
    Step();
    hub->SetLookDelta({10.0f, -4.0f});
    EXPECT_TRUE(hub->LookUpdatedThisFrame());
    Step();  // end of the frame it was set in: kept
    EXPECT_FALSE(hub->LookUpdatedThisFrame());
    // LookDelta reads without taking the value, whereas ConsumeLookDelta below empties it on the
    // first call.
    EXPECT_EQ(hub->LookDelta(), engine::Vec2(10.0f, -4.0f));
    Step();  // a frame without a new delta: dropped at its end
    EXPECT_EQ(hub->ConsumeLookDelta(), engine::Vec2(0.0f));

    hub->SetLookDelta({5.0f, 0.0f});
    EXPECT_EQ(hub->ConsumeLookDelta(), engine::Vec2(5.0f, 0.0f));
    EXPECT_EQ(hub->ConsumeLookDelta(), engine::Vec2(0.0f));
}

TEST_F(MobileInputTest, VehicleThrottleAndSteerCombineTheHeldControls) {
    struct Case {
        bool gas, reverse, left, right;
        float throttle, steer;
    };
    // Reverse wins over gas, so both together give -1 and not 0, while left and right cancel to 0.
    const Case cases[] = {
        {false, false, false, false, 0, 0}, {true, false, false, false, 1, 0},
        {true, true, false, false, -1, 0},  {false, true, true, false, -1, -1},
        {false, false, true, true, 0, 0},   {false, false, false, true, 0, 1},
    };
    MobileInputState* hub = MakeHub();
    for (const Case& c : cases) {
        hub->SetVehicleGasHeld(c.gas);
        hub->SetVehicleReverseHeld(c.reverse);
        hub->SetVehicleLeftHeld(c.left);
        hub->SetVehicleRightHeld(c.right);
        EXPECT_EQ(hub->VehicleThrottle(), c.throttle);
        EXPECT_EQ(hub->VehicleSteer(), c.steer);
    }
}

TEST_F(MobileInputTest, OneHubPerSceneAndOnlyAnEnabledHubIsInUse) {
    MobileInputState* hub = MakeHub("First");
    // The capture has to exist before the second hub is made, or its message would be missed.
    engine::LogCapture log;
    MakeHub("Second");
    // Removal of the surplus hub takes effect by the end of the frame, so the lookup by name comes
    // after a step.
    Step();
    EXPECT_EQ(MobileInputState::Instance(), hub);
    EXPECT_EQ(GetScene().FindObject("Second"), nullptr);
    EXPECT_TRUE(log.Contains("[MobileInputState]"));

    EXPECT_EQ(MobileInputState::Active(), hub);
    hub->useMobileInput = false;
    EXPECT_EQ(MobileInputState::Active(), nullptr);
    // Switching the component off and on again sets useMobileInput back to true, undoing the
    // assignment above.
    hub->SetEnabled(false);
    hub->SetEnabled(true);  // enabling switches touch input on
    EXPECT_EQ(MobileInputState::Active(), hub);
    hub->SetEnabled(false);
    EXPECT_EQ(MobileInputState::Active(), nullptr);

    engine::Destroy(&hub->GetObject());
    Step();
    EXPECT_EQ(MobileInputState::Instance(), nullptr);
}

}  // namespace
