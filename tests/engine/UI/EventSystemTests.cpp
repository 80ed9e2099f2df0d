/*
 * Drives the UI event system with queued mouse and touch input on a headless canvas and checks
 * which widget is hit and which handlers run. Tests build widgets, call Step, then queue input
 * that the following Step delivers in queue order. Probes append to one shared journal, so a
 * comparison covers the order of events across widgets and also proves that no other probe was
 * told anything. Button tests count clicks in local variables instead. Raycast checks ask the
 * current EventSystem directly and need no input.
 */
#include <string>
#include <vector>

#include "UiFixture.h"

#include "engine/Core/Log.h"
#include "engine/UI/Button.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/EventInterfaces.h"

using namespace engine;

namespace {

// Records what the event system tells it, as "<name>.<event>#<pointer>".
class PointerProbe : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IDragHandler {
public:
    // The journal is held by reference and shared by the probes of a test, so it must outlive
    // them; the test fixture owns it.
    PointerProbe(std::vector<std::string>& journal, std::string name)
        : journal_(journal), name_(std::move(name)) {}
    void OnPointerDown(PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(PointerEventData& e) override { Note("click", e); }
    // Besides the journal entry this keeps the last position and sums the deltas, so a test can
    // compare the sum with the whole path of the finger and notice a lost or doubled move.
    void OnDrag(PointerEventData& e) override {
        Note("drag", e);
        lastDragPosition = e.position;
        totalDelta += e.delta;
    }
    Vec2 lastDragPosition{0.0f};
    Vec2 totalDelta{0.0f};

private:
    // The pointer id tells mouse from touch: the mouse journals as #-1, while fingers count up
    // from #0.
    void Note(const char* what, const PointerEventData& e) {
        journal_.push_back(name_ + "." + what + "#" + std::to_string(e.pointerId));
    }
    std::vector<std::string>& journal_;
    std::string name_;
};

class EventSystemTest : public testing_support::UiFixture {
protected:
    // The probe sits on the same object as the image, which is what the raycast finds. The name
    // serves as both object name and journal prefix. A null parent puts the box on the fixture's
    // canvas.
    PointerProbe& ProbeBox(const char* name, Vec2 position, Vec2 size, Transform* parent = nullptr) {
        UiImage& image = ImageBox(name, position, size, parent);
        return *image.GetObject().AddComponent<PointerProbe>(journal, name);
    }
    // The listener captures the counter by reference, so the caller's variable has to live as long
    // as the button can be clicked.
    Button& ButtonBox(const char* name, Vec2 position, Vec2 size, int& clicks) {
        UiImage& image = ImageBox(name, position, size);
        Button* b = image.GetObject().AddComponent<Button>();
        b->onClick.AddListener(nullptr, "count", [&clicks] { ++clicks; });
        return *b;
    }
    std::vector<std::string> journal;
};

TEST_F(EventSystemTest, TheTopmostTargetTakesThePressAndBlockersSwallowIt) {
    ProbeBox("Back", {0, 0}, {400, 400});
    ProbeBox("Front", {50, 0}, {200, 200});  // later sibling: drawn over Back
    Step();

    EventSystem& events = EventSystem::Current();
    // Back covers x -200..200 and Front x -50..150, so x 50 lies in both, -150 only in Back and
    // 500 in neither.
    EXPECT_EQ(events.RaycastTopmost(Screen({50, 0}))->GetObject().Name(), "Front");
    EXPECT_EQ(events.RaycastTopmost(Screen({-150, 0}))->GetObject().Name(), "Back");
    EXPECT_EQ(events.RaycastTopmost(Screen({500, 0})), nullptr);
    // Both boxes are found at this point, although only the topmost one gets the events below.
    ASSERT_EQ(events.RaycastAll(Screen({50, 0})).size(), 2u);

    Click(Screen({50, 0}));
    // The whole journal is compared, so an entry from Back would fail here too.
    EXPECT_EQ(journal, (std::vector<std::string>{"Front.down#-1", "Front.up#-1", "Front.click#-1"}));

    // Moving Back last in the sibling order puts it on top.
    canvasObject->FindChild("Back")->GetTransform().SetAsLastSibling();
    // Emptied so that front() is the first event of the coming click and not one from the click
    // before.
    journal.clear();
    Click(Screen({50, 0}));
    EXPECT_EQ(journal.front(), "Back.down#-1");

    // A full-screen backdrop without handlers stops the press from reaching anything below.
    UiImage& backdrop = *Rect("Backdrop", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})
                             .GetObject()
                             .AddComponent<UiImage>();
    // The backdrop's anchors run from 0 to 1 with zero extra size, so it spans the canvas, and
    // being created last it lies above Back.
    journal.clear();
    Click(Screen({50, 0}));
    EXPECT_TRUE(journal.empty());

    // The same backdrop with raycastTarget off (a fade or a vignette) lets the pointer through.
    backdrop.raycastTarget = false;
    // The journal is still empty from the blocked click, so it needs no clearing before this one.
    Click(Screen({50, 0}));
    EXPECT_EQ(journal.front(), "Back.down#-1");
}

// No Step runs between the changes below, so each raycast has to see the new setting at once. Each
// switch is put back before the next is tried, which leaves one reason at a time for Low being
// hit.
TEST_F(EventSystemTest, CanvasOrderGroupsAndTheCanvasSwitchDecideWhatIsHit) {
    ProbeBox("Low", {0, 0}, {300, 300});
    Object* overlay = Create("Overlay");
    Canvas* top = overlay->AddComponent<Canvas>();
    top->SetSortingOrder(10);
    ProbeBox("High", {0, 0}, {300, 300}, &overlay->GetTransform());
    Step();
    EventSystem& events = EventSystem::Current();
    EXPECT_EQ(events.RaycastTopmost(Screen({0, 0}))->GetObject().Name(), "High");

    // Sorting order wins over creation order.
    top->SetSortingOrder(-1);
    EXPECT_EQ(events.RaycastTopmost(Screen({0, 0}))->GetObject().Name(), "Low");
    top->SetSortingOrder(10);

    // A canvas that does not catch the pointer (notifications) lets it through.
    top->SetRaycastEnabled(false);
    EXPECT_EQ(events.RaycastTopmost(Screen({0, 0}))->GetObject().Name(), "Low");
    top->SetRaycastEnabled(true);

    // So does a group that does not block raycasts.
    CanvasGroup* group = overlay->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(events.RaycastTopmost(Screen({0, 0}))->GetObject().Name(), "Low");
    group->blocksRaycasts = true;

    // Inactive objects and disabled graphics are never hit.
    overlay->SetActive(false);
    EXPECT_EQ(events.RaycastTopmost(Screen({0, 0}))->GetObject().Name(), "Low");
    // With the overlay already inactive, Low is the last thing left to hit; turning off its image
    // alone leaves nothing, though the object stays active.
    canvasObject->FindChild("Low")->GetComponent<UiImage>()->SetEnabled(false);
    EXPECT_EQ(events.RaycastTopmost(Screen({0, 0})), nullptr);
}

TEST_F(EventSystemTest, NestedCanvasWithOverrideSortingIsDrawnAndHitByItsOwnOrder) {
    Object* hud = Create("Hud");
    hud->AddComponent<Canvas>()->SetSortingOrder(5);
    ProbeBox("HudPanel", {0, 0}, {300, 300}, &hud->GetTransform());
    // A nested canvas under the main canvas that sorts above the HUD.
    RectTransform& popup = Box("Popup", {0, 0}, {100, 100});
    Canvas* nested = popup.GetObject().AddComponent<Canvas>();
    // Without the override the nested canvas sorts with its parent, and the 5000 below would not
    // lift it over the HUD's 5.
    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(5000);
    popup.GetObject().AddComponent<UiImage>();
    popup.GetObject().AddComponent<PointerProbe>(journal, "Popup");
    Step();
    EXPECT_EQ(EventSystem::Current().RaycastTopmost(Screen({0, 0}))->GetObject().Name(), "Popup");
    // The draw list runs from back to front, so its last item is the one seen on top. It must be
    // the same widget the raycast found.
    std::vector<UiDrawItem> items = UiSystem::CollectDrawList();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items.back().graphic->GetObject().Name(), "Popup");
    EXPECT_EQ(items.back().sortingOrder, 5000);

    nested->SetOverrideSorting(false);  // now it draws inside the main canvas, below the HUD
    EXPECT_EQ(EventSystem::Current().RaycastTopmost(Screen({0, 0}))->GetObject().Name(), "HudPanel");
}

// A covers x -275..-125 and y -40..40, B covers x 125..275, and the point (0, 300) lies outside
// both.
TEST_F(EventSystemTest, AClickNeedsPressAndReleaseOnTheSameButton) {
    int clicksA = 0, clicksB = 0;
    Button& a = ButtonBox("A", {-200, 0}, {150, 80}, clicksA);
    ButtonBox("B", {200, 0}, {150, 80}, clicksB);
    Step();

    Click(Screen({-200, 0}));
    EXPECT_EQ(clicksA, 1);

    // Pressed on A, released on B: nobody clicks.
    MouseTo(Screen({-200, 0}));
    MouseDown();
    // The press gets a frame of its own, so the Pressed state can be read before the release ends
    // it.
    Step();
    EXPECT_EQ(a.CurrentSelectionState(), Selectable::SelectionState::Pressed);
    // Move and release arrive in the same frame, in this order, so the release is judged at B's
    // position.
    MouseTo(Screen({200, 0}));
    MouseUp();
    Step();
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 0);
    EXPECT_NE(a.CurrentSelectionState(), Selectable::SelectionState::Pressed);

    // Pressed on A, wandered off and came back before releasing: a click.
    MouseTo(Screen({-200, 0}));
    MouseDown();
    Step();
    MouseTo(Screen({0, 300}));
    Step();
    // This is not the point that was pressed, but it is still inside A. The widget under the
    // release decides, not the distance travelled.
    MouseTo(Screen({-190, 10}));
    MouseUp();
    Step();
    EXPECT_EQ(clicksA, 2);

    // Released on empty space: no click.
    MouseTo(Screen({-200, 0}));
    MouseDown();
    Step();
    MouseTo(Screen({0, 300}));
    MouseUp();
    Step();
    EXPECT_EQ(clicksA, 2);

    // Not interactable (itself or through a group): no click.
    a.interactable = false;
    Click(Screen({-200, 0}));
    a.interactable = true;
    // The group sits on the canvas object, an ancestor of A, so it reaches the button through the
    // hierarchy. The count of 2 checked below covers this click and the earlier one with the
    // button's own switch off.
    CanvasGroup* group = canvasObject->AddComponent<CanvasGroup>();
    group->interactable = false;
    Click(Screen({-200, 0}));
    EXPECT_EQ(clicksA, 2);
    EXPECT_EQ(a.CurrentSelectionState(), Selectable::SelectionState::Disabled);
    group->interactable = true;

    // Press and release within one frame still clicks once.
    MouseTo(Screen({-200, 0}));
    MouseDown();
    MouseUp();
    // Both events reach the same frame as separate entries. Looking only at the button state at
    // the end of the frame would miss this click.
    Step();
    EXPECT_EQ(clicksA, 3);
}

TEST_F(EventSystemTest, DragsAndTheReleaseGoToThePressedWidget) {
    PointerProbe& stick = ProbeBox("Stick", {-300, 0}, {200, 200});
    ProbeBox("Other", {300, 0}, {200, 200});
    Step();
    // 7 is the finger's own number; the event system gives it pointer id 0, which is what the
    // journal shows.
    Touch(7, TouchPhase::Down, Screen({-300, 0}));
    Step();
    Touch(7, TouchPhase::Move, Screen({0, 0}));
    Step();
    Touch(7, TouchPhase::Move, Screen({300, 10}));  // over Other now
    Step();
    Touch(7, TouchPhase::Up, Screen({300, 10}));
    Step();
    // Stick gets the release although the finger is over Other, and no click follows because the
    // release was outside it. Other receives nothing at all.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Stick.down#0", "Stick.drag#0", "Stick.drag#0", "Stick.up#0"}));
    EXPECT_FLOAT_EQ(stick.lastDragPosition.x, Screen({300, 10}).x);
    // The two moves add up to the full path: 300 + 300 across and 0 + 10 up.
    EXPECT_FLOAT_EQ(stick.totalDelta.x, 600.0f);
    EXPECT_FLOAT_EQ(stick.totalDelta.y, 10.0f);
    // -2 is the answer for a finger that holds no pointer, here because it has been lifted.
    EXPECT_EQ(EventSystem::Current().PointerIdForFinger(7), -2);
}

TEST_F(EventSystemTest, TwoFingersHoldTwoWidgetsAtOnce) {
    ProbeBox("Joystick", {-600, -300}, {300, 300});
    ProbeBox("Fire", {600, -300}, {200, 200});
    Step();

    Touch(1001, TouchPhase::Down, Screen({-600, -300}));
    Touch(2002, TouchPhase::Down, Screen({600, -300}));
    Step();
    // Pointer ids are handed out in order of arrival, whatever the finger numbers are.
    EXPECT_EQ(EventSystem::Current().PointerIdForFinger(1001), 0);
    EXPECT_EQ(EventSystem::Current().PointerIdForFinger(2002), 1);
    Touch(1001, TouchPhase::Move, Screen({-550, -280}));
    Touch(2002, TouchPhase::Move, Screen({640, -250}));
    Step();
    Touch(1001, TouchPhase::Up, Screen({-550, -280}));
    Step();
    // The second finger keeps its widget while the first one has gone.
    Touch(2002, TouchPhase::Move, Screen({660, -240}));
    Step();
    Touch(3003, TouchPhase::Down, Screen({-600, -300}));  // a new finger takes the free id 0
    Step();
    Touch(2002, TouchPhase::Up, Screen({660, -240}));
    Step();

    // Both lifts end in a click despite the drags, because each finger is still over the widget it
    // pressed. The third finger is never lifted, so it leaves only its down entry.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Joystick.down#0", "Fire.down#1", "Joystick.drag#0", "Fire.drag#1",
                                        "Joystick.up#0", "Joystick.click#0", "Fire.drag#1", "Joystick.down#0",
                                        "Fire.up#1", "Fire.click#1"}));
}

TEST_F(EventSystemTest, MouseHoverHighlightsAButtonAndTheLockedCursorPressesNothing) {
    int clicks = 0;
    Button& b = ButtonBox("B", {0, 0}, {200, 100}, clicks);
    Step();
    MouseTo(Screen({0, 0}));
    Step();
    EXPECT_EQ(b.CurrentSelectionState(), Selectable::SelectionState::Highlighted);
    MouseTo(Screen({500, 0}));
    Step();
    EXPECT_EQ(b.CurrentSelectionState(), Selectable::SelectionState::Normal);

    Input::SetCursorLocked(true);
    // The same click is repeated after unlocking, so the lock is the only thing that can explain
    // the count staying at 0.
    Click(Screen({0, 0}));
    EXPECT_EQ(clicks, 0);
    Input::SetCursorLocked(false);
    Click(Screen({0, 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, AWidgetDestroyedWhilePressedIsForgotten) {
    PointerProbe& probe = ProbeBox("Gone", {0, 0}, {200, 200});
    Step();
    Touch(1, TouchPhase::Down, Screen({0, 0}));
    Step();
    // The Step after this lets the destruction happen before the finger moves. From then on the
    // probe reference must not be used; only the journal is read.
    Destroy(&probe.GetObject());
    Step();
    Touch(1, TouchPhase::Move, Screen({10, 0}));
    Touch(1, TouchPhase::Up, Screen({10, 0}));
    Step();
    // Neither the move nor the lift may add an entry. The assertion also guards the index on the
    // next check.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0], "Gone.down#0");
}

// ---- many fingers, cancels and focus loss ----

TEST_F(EventSystemTest, AFloodOfTouchesTracksSixteenFingersAndWarnsOnce) {
    // The pad is centred and nearly fills the screen, so the touches at (960, 540) below all land
    // on it.
    ProbeBox("Pad", {0, 0}, {1800, 1000});
    Step();
    LogCapture log;
    // One queued callback adds all the touches, so they arrive within a single frame.
    input_.Add([](InputFrame& f) {
        for (int i = 0; i < 4000; ++i) f.Touch(100000 + i, TouchPhase::Down, 960.0f, 540.0f);
    });
    Step();
    EventSystem& es = EventSystem::Current();
    EXPECT_EQ(es.FingerCount(), EventSystem::MaxFingers);
    EXPECT_EQ(log.CountContaining("[EventSystem] 16 fingers are down"), 1);
    EXPECT_EQ(journal.size(), 16u) << "only the tracked fingers press the widget";
    EXPECT_EQ(es.PointerIdForFinger(100000 + 15), 15);
    EXPECT_EQ(es.PointerIdForFinger(100000 + 16), -2) << "an ignored finger has no pointer";
    EXPECT_EQ(es.IgnoredTouches(), 4000u - 16u);

    // Moves and lifts of ignored fingers are dropped; a lifted tracked finger frees its id for
    // the next finger down, and a new overflow warns again.
    journal.clear();
    // The order of these four matters. The lift of ignored finger 20 frees nothing, the lift of
    // finger 3 frees id 3, finger 7 takes it, and finger 8 then finds all sixteen ids in use.
    Touch(100000 + 20, TouchPhase::Up, Screen({0, 0}));
    Touch(100000 + 3, TouchPhase::Up, Screen({0, 0}));
    Touch(7, TouchPhase::Down, Screen({0, 0}));
    Touch(8, TouchPhase::Down, Screen({0, 0}));
    Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"Pad.up#3", "Pad.click#3", "Pad.down#3"}));
    EXPECT_EQ(es.PointerIdForFinger(7), 3);
    EXPECT_EQ(es.PointerIdForFinger(8), -2);
    // The capture is not cleared in between, so this counts the first warning plus the one for
    // finger 8.
    EXPECT_EQ(log.CountContaining("fingers are down"), 2);
}

TEST_F(EventSystemTest, CancelledTouchesLetGoWithoutAClick) {
    int clicks = 0;
    ButtonBox("B", {0, 0}, {400, 400}, clicks);
    ProbeBox("Stick", {-600, -300}, {300, 300});
    Step();
    EventSystem& es = EventSystem::Current();

    // One finger cancelled by the platform.
    Touch(1, TouchPhase::Down, Screen({0, 0}));
    Step();
    // The cancel comes at the spot where a lift would have clicked, so the phase alone makes the
    // difference.
    Touch(1, TouchPhase::Cancel, Screen({0, 0}));
    Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(es.FingerCount(), 0);

    // Focus lost between two fingers' presses in one frame: the first is let go, the second
    // stays down, and the first's late lift does nothing.
    Touch(2, TouchPhase::Down, Screen({-600, -300}));
    Touch(3, TouchPhase::Down, Screen({0, 0}));
    // Queued between the touches so that it lets go of fingers 2 and 3 but not of finger 4, which
    // then takes the freed id 0.
    input_.Add([](InputFrame& f) { f.FocusLost(); });
    Touch(4, TouchPhase::Down, Screen({-600, -300}));
    Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"Stick.down#0", "Stick.up#0", "Stick.down#0"}));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(es.FingerCount(), 1);
    EXPECT_EQ(es.PointerIdForFinger(4), 0);
    EXPECT_EQ(es.PointerIdForFinger(2), -2);
    // Finger 3 had pressed the button and lifts over it, which would count as a click if its press
    // were still remembered.
    Touch(3, TouchPhase::Up, Screen({0, 0}));
    Step();
    EXPECT_EQ(clicks, 0) << "the cancelled press does not click on its late lift";
}

}  // namespace
