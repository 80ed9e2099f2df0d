// The touch widgets on the real UI event system: fingers pressed, slid and lifted on a canvas,
// and what each widget leaves in the input hub.
#include <functional>

#include "engine/UI/UiFixture.h"

#include "engine/Core/Object.h"
#include "game/Systems/MobileInputState.h"
#include "game/UI/Mobile/MobileButton.h"
#include "game/UI/Mobile/TouchLookArea.h"
#include "game/UI/Mobile/VirtualJoystick.h"
#include "game/UI/Mobile/VirtualLookJoystick.h"

namespace {

using engine::TouchPhase;
using engine::Vec2;
using game::MobileButton;
using game::MobileInputState;
using A = MobileButton::ActionType;

// Puts a hub in the scene before any widget is made. The tests never hand it to the widgets, which
// find it themselves, so what a finger does is read back from `hub`.
class TouchWidgets : public testing_support::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        hub = Create("Hub")->AddComponent<MobileInputState>();
    }
    // The action and the hold flag are set after the component has been added, so the button has
    // to read them when a finger arrives. Positions are measured from the middle of the screen.
    MobileButton& Button(const char* name, A action, bool isHold, Vec2 at) {
        engine::UiImage& image = ImageBox(name, at, {200, 200});
        auto* b = image.GetObject().AddComponent<MobileButton>();
        b->action = action;
        b->isHold = isHold;
        return *b;
    }
    // Makes either kind of stick, as both have a handle and a radius. The knob rests 10 to the
    // right of the centre, so its rest position can be told from zero.
    template <typename Stick>
    Stick& MakeStick(const char* name, Vec2 at) {
        engine::UiImage& image = ImageBox(name, at, {300, 300});
        engine::RectTransform& knob = Box("Knob", {10, 0}, {80, 80}, &image.GetObject().GetTransform());
        // Switched off while the handle and radius are filled in, so that the stick starts with
        // both set and can note where its knob rests.
        image.GetObject().SetActive(false);
        auto* stick = image.GetObject().AddComponent<Stick>();
        stick->handle = &knob;
        stick->maxRadius = 80.0f;
        image.GetObject().SetActive(true);
        return *stick;
    }
    // Sends one touch and runs one frame. Where two fingers must act in the same frame, a test
    // calls Touch for both and steps once.
    void Finger(int id, TouchPhase phase, Vec2 fromCentre) {
        Touch(id, phase, Screen(fromCentre));
        Step();
    }
    MobileInputState* hub = nullptr;
};

// One row of the table below: the action, how to read its effect from the hub, and whether sliding
// on its button turns the view.
struct ActionCase {
    A action;
    // What a hold button of this action writes (null: nothing), what a press button sets.
    std::function<bool(const MobileInputState&)> held;
    std::function<bool(const MobileInputState&)> latched;
    bool feedsLook;
};

// Checks the static tables of MobileButton directly, without fingers. Aim writes the same flag as
// a hold and as a press, while the horn has one flag for holding and another for the press.
TEST_F(TouchWidgets, EachActionWritesItsHoldOrItsPressAndTurnsTheViewOnlyOnFoot) {
    using H = const MobileInputState&;
    const ActionCase cases[] = {
        {A::Fire, [](H h) { return h.fireHeld; }, nullptr, true},
        {A::Reload, nullptr, [](H h) { return h.reloadDown; }, true},
        {A::Jump, nullptr, [](H h) { return h.jumpDown; }, true},
        {A::Sprint, [](H h) { return h.sprintHeld; }, nullptr, true},
        {A::Interact, nullptr, [](H h) { return h.interactDown; }, true},
        {A::EnterExit, nullptr, [](H h) { return h.enterExitDown; }, false},
        {A::VehicleGas, [](H h) { return h.vehicleGasHeld; }, nullptr, false},
        {A::VehicleBrake, [](H h) { return h.vehicleBrakeHeld; }, nullptr, false},
        {A::VehicleLeft, [](H h) { return h.vehicleLeftHeld; }, nullptr, false},
        {A::VehicleRight, [](H h) { return h.vehicleRightHeld; }, nullptr, false},
        {A::Aim, [](H h) { return h.aimHeld; }, [](H h) { return h.aimHeld; }, true},
        {A::VehicleReverse, [](H h) { return h.vehicleReverseHeld; }, nullptr, false},
        {A::VehicleRearView, [](H h) { return h.vehicleRearViewHeld; }, nullptr, false},
        {A::VehicleHorn, [](H h) { return h.vehicleHornHeld; }, [](H h) { return h.vehicleHornDown; }, false},
        {A::WeaponNext, nullptr, [](H h) { return h.weaponNextDown; }, true},
        {A::WeaponPrev, nullptr, [](H h) { return h.weaponPrevDown; }, true},
        {A::EnterToMainMenu, nullptr, [](H h) { return h.enterToMainMenuDown; }, true},
        {A::ToggleMap, nullptr, [](H h) { return h.mapToggleDown; }, true},
    };
    // An action added to the enum without a row here makes the counts differ and stops the test.
    ASSERT_EQ(std::size(cases), static_cast<size_t>(MobileButton::ActionCount));
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(MobileButton::Name(c.action));
        hub->ResetAllInputs();
        // The return value tells whether the action has a hold at all, so a row without a reader
        // expects false.
        EXPECT_EQ(MobileButton::WriteHeld(*hub, c.action, true), c.held != nullptr);
        if (c.held) {
            EXPECT_TRUE(c.held(*hub));
        }
        // Cleared again between the two writes. Otherwise the flag that WriteHeld set for Aim
        // would satisfy the press check as well.
        hub->ResetAllInputs();
        EXPECT_EQ(MobileButton::WritePress(*hub, c.action), c.latched != nullptr);
        if (c.latched) {
            EXPECT_TRUE(c.latched(*hub));
        }
        EXPECT_EQ(MobileButton::FeedsLook(c.action), c.feedsLook);
    }
}

// The slides stay inside the buttons' 200 x 200 boxes, so the finger does not leave them.
TEST_F(TouchWidgets, SlidingOnFireTurnsTheViewWhileFiringAndSlidingOnGasDoesNot) {
    MobileButton& fire = Button("Fire", A::Fire, true, {400, 0});
    Button("Gas", A::VehicleGas, true, {-400, 0});

    Finger(0, TouchPhase::Down, {400, 0});
    EXPECT_TRUE(hub->FireHeld());
    // Pressing a hold button for fire also leaves a single press, which this call takes out of the
    // hub.
    EXPECT_TRUE(hub->ConsumeFireDown());
    Finger(0, TouchPhase::Move, {440, 20});
    EXPECT_NEAR(hub->LookDelta().x, 40 * fire.lookDragSensitivity, 1e-4);
    EXPECT_NEAR(hub->LookDelta().y, 20 * fire.lookDragSensitivity, 1e-4);
    EXPECT_TRUE(hub->FireHeld());
    Finger(0, TouchPhase::Up, {440, 20});
    EXPECT_FALSE(hub->FireHeld());

    // Empties the turn left over from the fire button, so the exact zero expected for the gas
    // pedal is the pedal's own result.
    hub->ConsumeLookDelta();
    Finger(1, TouchPhase::Down, {-400, 0});
    EXPECT_TRUE(hub->vehicleGasHeld);
    Finger(1, TouchPhase::Move, {-340, 30});
    EXPECT_EQ(hub->LookDelta(), Vec2(0.0f));
    Finger(1, TouchPhase::Up, {-340, 30});
    EXPECT_FALSE(hub->vehicleGasHeld);
}

// Both sticks are pressed 40 away from their centres, half of the radius of 80, so they give input
// from the first touch without a move.
TEST_F(TouchWidgets, HidingAHeldButtonOrStickLetsGoOfIt) {
    MobileButton& sprint = Button("Sprint", A::Sprint, true, {400, 0});
    auto& move = MakeStick<game::VirtualJoystick>("Move", {-400, 0});
    auto& look = MakeStick<game::VirtualLookJoystick>("Look", {0, 300});
    Finger(0, TouchPhase::Down, {400, 0});
    Finger(1, TouchPhase::Down, {-360, 0});
    Finger(2, TouchPhase::Down, {0, 340});
    ASSERT_TRUE(hub->SprintHeld());
    ASSERT_GT(glm::length(hub->MoveInput()), 0.1f);
    ASSERT_GT(glm::length(hub->VehicleLookInput()), 0.1f);

    // Leaving the car hides the look stick with the finger still on it: it must stop swinging the view.
    sprint.GetObject().SetActive(false);
    move.GetObject().SetActive(false);
    look.GetObject().SetActive(false);
    // No frame is stepped after the hiding, so the release has to happen while the objects are
    // being switched off and cannot wait for an update or for the finger to lift.
    EXPECT_FALSE(hub->SprintHeld());
    EXPECT_FALSE(sprint.IsPressed());
    EXPECT_EQ(hub->MoveInput(), Vec2(0.0f));
    EXPECT_EQ(hub->VehicleLookInput(), Vec2(0.0f));
    EXPECT_EQ(look.handle->AnchoredPosition(), look.StartLocalPos());
}

TEST_F(TouchWidgets, AStickPulledTwiceItsRadiusGivesLengthOneWithTheKnobAtTheRadius) {
    auto& stick = MakeStick<game::VirtualJoystick>("Move", {0, 0});
    ASSERT_EQ(stick.StartLocalPos(), Vec2(10, 0));
    Finger(0, TouchPhase::Down, {0, 0});
    // The input is measured from the stick's centre and not from the knob's rest position at x 10,
    // or this touch would already give a push.
    EXPECT_EQ(hub->MoveInput(), Vec2(0.0f));
    // A pull of 160 is twice the radius: 160 / 80 = 2 is cut to 1. The knob is moved from its rest
    // position, so it ends at (10, 80).
    Finger(0, TouchPhase::Move, {0, 160});
    EXPECT_NEAR(hub->MoveInput().x, 0.0f, 1e-5);
    EXPECT_NEAR(hub->MoveInput().y, 1.0f, 1e-5);
    EXPECT_NEAR(stick.handle->AnchoredPosition().y, 80.0f, 1e-3);
    EXPECT_NEAR(stick.handle->AnchoredPosition().x, 10.0f, 1e-3);
    // Within the radius the input is proportional: -40 / 80 = -0.5.
    Finger(0, TouchPhase::Move, {-40, 0});
    EXPECT_NEAR(hub->MoveInput().x, -0.5f, 1e-5);
    // A second finger on the same stick does not take it over.
    Finger(1, TouchPhase::Down, {60, 60});
    EXPECT_NEAR(hub->MoveInput().x, -0.5f, 1e-5);
    Finger(1, TouchPhase::Up, {60, 60});
    // The lift of a finger that does not hold the stick must not release it.
    EXPECT_TRUE(stick.IsHeld());
    Finger(0, TouchPhase::Up, {-40, 0});
    EXPECT_EQ(hub->MoveInput(), Vec2(0.0f));
    EXPECT_EQ(stick.handle->AnchoredPosition(), Vec2(10, 0));
}

TEST_F(TouchWidgets, TwoFingersOnTheLookAreaKeepTheirInputApart) {
    engine::UiImage& area = ImageBox("Look", {0, 0}, {1200, 800});
    auto* look = area.GetObject().AddComponent<game::TouchLookArea>();
    look->sensitivity = 0.5f;
    Finger(0, TouchPhase::Down, {-200, 0});
    Finger(1, TouchPhase::Down, {200, 0});
    // Both slide in one frame: their turns add up.
    Touch(0, TouchPhase::Move, Screen({-180, 0}));
    Touch(1, TouchPhase::Move, Screen({210, 4}));
    Step();
    // The fingers move 20 and 10 to the right, and the second also 4 up, so the turn is (30, 4)
    // times the sensitivity 0.5, that is (15, 2).
    EXPECT_NEAR(hub->LookDelta().x, (20 + 10) * 0.5f, 1e-4);
    EXPECT_NEAR(hub->LookDelta().y, 4 * 0.5f, 1e-4);
    // The first finger lifts while the second slides: the second's turn stays.
    Touch(1, TouchPhase::Move, Screen({250, 4}));
    Touch(0, TouchPhase::Up, Screen({-180, 0}));
    Step();
    // The second finger goes from 210 to 250, so the turn is 20. The 15 of the frame before is not
    // in it: the area's turn holds for one frame.
    EXPECT_NEAR(hub->LookDelta().x, 40 * 0.5f, 1e-4);
    EXPECT_EQ(look->FingerCount(), 1);
    Finger(1, TouchPhase::Up, {250, 4});
    // The last finger lifts where it was, so this frame brings no turn and the earlier 20 is gone
    // too.
    EXPECT_EQ(hub->LookDelta(), Vec2(0.0f));
    EXPECT_FALSE(look->IsHeld());
}

}  // namespace
