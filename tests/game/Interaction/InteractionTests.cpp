/*
 * Drives the player's interactor in a small physics scene. A camera at eye height looks along +z,
 * panels are set up in front of it, and stepping the scene lets the interactor pick a target and
 * publish its prompt, through an event and on the HUD. The E key or a touch press then uses that
 * target. The reach, the choice among several panels, a player who is driving and a spent touch
 * press are tested this way. The door's swing is tested by calling the door directly and measuring
 * its pivot's angle from the closed rotation.
 */
#include <cmath>
#include <string>
#include <vector>

#include "support/QueuedInput.h"
#include "support/SceneFixture.h"
#include "support/SolidBox.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Rendering/Camera.h"
#include "game/Interaction/DoorInteractable.h"
#include "game/Player/PlayerInteractor.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/MobileInputState.h"
#include "game/UI/HUDController.h"
#include "engine/UI/Text.h"

using engine::Vec3;
using namespace game;

namespace {

// Counts uses; stands in for pickups and other interactables.
class Counter : public engine::Component, public IInteractable {
public:
    std::string prompt = "Use";
    int uses = 0;
    std::string GetPrompt() override { return prompt; }
    void Interact(engine::Object&) override { ++uses; }
};

// Input is queued and read as the scene is stepped, so a test places its panels, steps to let the
// interactor find them, and then presses.
class InteractionTest : public testing_support::WithInput<testing_support::SceneFixture> {
protected:
    void SetUp() override {
        WithInput::SetUp();
        engine::Object* cam = Create("Camera");
        cam->GetTransform().SetPosition({0, 1.6f, 0});  // looking along +z
        camera = cam->AddComponent<engine::Camera>();
        player = Create("Player");
        // The player stays inactive until both components are on it, so neither begins its work
        // before the other one exists.
        player->SetActive(false);
        state = player->AddComponent<PlayerState>();
        interactor = player->AddComponent<PlayerInteractor>();
        player->SetActive(true);
        interactor->SetCamera(camera);
    }
    // A panel across the view whose near face is `distance` in front of the camera.
    engine::Object* Panel(const char* name, float distance, bool trigger = false) {
        // The panel is 0.1 deep and its centre lies 0.05 beyond the distance asked for: a distance
        // of 2.45 puts the centre at 2.5 and the near face at 2.45.
        engine::Object* o =
            testing_support::SolidBox(GetScene(), name, {0, 1.6f, distance + 0.05f}, Vec3(1.0f, 2.0f, 0.1f));
        o->GetComponent<engine::BoxCollider>()->SetTrigger(trigger);
        return o;
    }
    DoorInteractable* Door(const char* name, float distance) {
        return Panel(name, distance)->AddComponent<DoorInteractable>();
    }

    void PressE() { Tap(engine::Key::E); }

    engine::Camera* camera = nullptr;
    engine::Object* player = nullptr;
    PlayerState* state = nullptr;
    PlayerInteractor* interactor = nullptr;
};

// The distance is to the panel's near face, not to its centre.
struct ReachCase {
    float distance;
    bool inReach;
};

class ReachTable : public InteractionTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ReachTable, PromptOnlyWithinReach) {
    DoorInteractable* door = Door("Door", GetParam().distance);
    Step(2);
    EXPECT_EQ(interactor->CurrentPrompt(), GetParam().inReach ? "Open Door" : "");
    EXPECT_EQ(interactor->Current() == door, GetParam().inReach);
    // Pressed in the out-of-reach cases too: the door then has to stay shut, so reach limits the
    // use as well as the prompt.
    PressE();
    EXPECT_EQ(door->IsOpen(), GetParam().inReach);
}

// The values close in on the limit from both sides: a face exactly 2.5 away is still in reach and
// one at 2.6 is not.
INSTANTIATE_TEST_SUITE_P(Reach, ReachTable,
                         ::testing::Values(ReachCase{1.0f, true}, ReachCase{2.45f, true}, ReachCase{2.5f, true},
                                           ReachCase{2.6f, false}, ReachCase{5.0f, false}));

TEST_F(InteractionTest, ObjectsWithoutAnInteractableDoNotBlockButTheNearestInteractableWins) {
    Panel("Wall", 0.8f, true);   // a trigger volume
    Panel("Glass", 1.0f, false);  // a solid with nothing to use
    // It lies behind both other panels, so it can be found just when the scan looks past colliders
    // that have no interactable, be they triggers or solids.
    auto* far = Panel("Far", 2.2f)->AddComponent<Counter>();
    Step(2);
    EXPECT_EQ(interactor->Current(), far);
    EXPECT_EQ(interactor->CurrentPrompt(), "Use");

    // The interactable may sit on a parent of the struck collider.
    engine::Object* parent = Create("Crate");
    // The Counter sits on the crate, which has no collider; the part that is struck has no
    // Counter. The crate is found by going up from the part, and wins because 1.5 is nearer than
    // 2.2.
    auto* nearer = parent->AddComponent<Counter>();
    nearer->prompt = "Open Crate";
    engine::Object* part = Panel("CratePart", 1.5f);
    part->GetTransform().SetParent(&parent->GetTransform());
    Step();
    EXPECT_EQ(interactor->Current(), nearer);
    PressE();
    EXPECT_EQ(nearer->uses, 1);
    // The press goes to the chosen target alone, although the far panel is within reach too.
    EXPECT_EQ(far->uses, 0);
}

TEST_F(InteractionTest, NothingWhileThePlayerCannotInteract) {
    auto* thing = Panel("Thing", 1.0f)->AddComponent<Counter>();
    std::vector<std::string> prompts;
    // The interactor clears its prompt when the scene is torn down: stop listening before
    // `prompts` goes out of scope.
    const auto handle = interactor->PromptChanged.Subscribe([&](const std::string& p) { prompts.push_back(p); });
    Step(2);
    ASSERT_EQ(interactor->CurrentPrompt(), "Use");
    state->SetMode(PlayerMode::Driving);
    Step();
    EXPECT_EQ(interactor->CurrentPrompt(), "");
    // This press is lost and not kept for later: the single use counted at the end comes from the
    // press made on foot.
    PressE();
    EXPECT_EQ(thing->uses, 0);
    // The event is raised on a change and not on every scan: several steps went by, yet there is
    // one entry for finding the panel and one for losing it.
    EXPECT_EQ(prompts, (std::vector<std::string>{"Use", ""}));
    state->SetMode(PlayerMode::OnFoot);
    PressE();
    EXPECT_EQ(thing->uses, 1);
    interactor->PromptChanged.Unsubscribe(handle);
}

TEST_F(InteractionTest, ThePromptReachesTheHud) {
    engine::Object* hudObject = Create("HUD");
    // The HUD is inactive until its text is wired up, so it does not start without one.
    hudObject->SetActive(false);
    auto* hud = hudObject->AddComponent<HUDController>();
    engine::Object* textObject = Create("InteractText", &hudObject->GetTransform());
    auto* text = textObject->AddComponent<engine::Text>();
    hud->Status().interactText = text;
    hudObject->SetActive(true);
    // The player was made first: the HUD is found when the interactor starts.
    DoorInteractable* door = Door("Door", 1.5f);
    Step(2);
    // The test did not assign this reference; the interactor found the HUD itself.
    EXPECT_EQ(interactor->hud.Get(), hud);
    EXPECT_EQ(text->text, "Open Door");
    EXPECT_TRUE(textObject->ActiveSelf());
    PressE();
    // Using the door changes its prompt, and the text follows with no step in between other than
    // those of the press.
    EXPECT_EQ(text->text, "Close Door");
    engine::Destroy(&door->GetObject());
    Step(2);
    // With its target destroyed the interactor has no prompt to show, and the text object is
    // switched off, not just emptied.
    EXPECT_FALSE(textObject->ActiveSelf());
}

TEST_F(InteractionTest, ATouchTapWithNothingInViewIsSpent) {
    auto* hub = Create("Hub")->AddComponent<MobileInputState>();
    Step();
    hub->PressInteract();
    // This step uses up the press while there is no target. Were it kept, the door would open by
    // itself during the three steps after it appears.
    Step();
    DoorInteractable* door = Door("Door", 1.5f);
    Step(3);
    EXPECT_FALSE(door->IsOpen());
    EXPECT_EQ(interactor->CurrentPrompt(), "Open Door");
    hub->PressInteract();
    Step();
    EXPECT_TRUE(door->IsOpen());
    EXPECT_EQ(interactor->CurrentPrompt(), "Close Door");  // scanned again at once
    // With touch input in use the E key is not read.
    PressE();
    // The door is open, so an E press that was read would have closed it.
    EXPECT_TRUE(door->IsOpen());
}

TEST_F(InteractionTest, DoorSwingsTowardsItsTargetAndReversesMidSwing) {
    engine::Object* hinge = Create("Hinge");
    // The hinge starts at 10 degrees so that an opening measured from its own closed rotation can
    // be told from one measured from zero: the end is 10 + 90 = 100.
    hinge->GetTransform().SetRotation(engine::Euler(0, 10, 0));
    engine::Object* slab = Panel("Slab", 1.5f);
    // Inactive while the pivot and the sound are assigned, so the door has both when it starts and
    // takes its closed rotation from the hinge.
    slab->SetActive(false);
    auto* door = slab->AddComponent<DoorInteractable>();
    door->doorPivot = hinge;
    door->doorOpenSfx = engine::AudioClip::FromSamples("creak", 1, 8000, std::vector<float>(800, 0.1f));
    slab->SetActive(true);
    // The test adds no AudioSource to the slab, yet one is there once the door is active. It must
    // not play on awake, or the creak would be heard before the door is used.
    auto* source = slab->GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->PlayOnAwake());

    engine::Transform& pivot = hinge->GetTransform();
    auto angleFromClosed = [&] { return engine::QuatAngle(pivot.LocalRotation(), door->ClosedRotation()); };
    EXPECT_NEAR(engine::QuatAngle(door->OpenRotation(), door->ClosedRotation()), 90.0f, 1e-3f);

    EXPECT_EQ(door->GetPrompt(), "Open Door");
    door->Interact(*player);
    // The prompt follows the state the door is heading for, so it changes at once, before the
    // pivot has moved.
    EXPECT_EQ(door->GetPrompt(), "Close Door");
    Step(4);
    const float midway = angleFromClosed();
    // The bounds are wide on purpose: they show that the door is partway, without fixing the exact
    // speed.
    EXPECT_GT(midway, 10.0f);
    EXPECT_LT(midway, 80.0f);
    EXPECT_TRUE(door->IsMoving());

    door->Interact(*player);  // back from where it is, no jump
    EXPECT_FALSE(door->IsOpen());
    Step();
    EXPECT_LT(angleFromClosed(), midway);
    // One step back leaves more than half of the angle, so the swing reverses from where it stood;
    // a jump to closed would give 0.
    EXPECT_GT(angleFromClosed(), midway * 0.5f);
    StepSeconds(2.0f);
    EXPECT_FALSE(door->IsMoving());
    // An exact comparison, possible because the swing ends by setting the target rotation and does
    // not just come close to it.
    EXPECT_EQ(pivot.LocalRotation(), door->ClosedRotation());  // snapped exactly

    door->Interact(*player);
    StepSeconds(2.0f);
    EXPECT_EQ(pivot.LocalRotation(), door->OpenRotation());
    EXPECT_NEAR(engine::QuatToEuler(pivot.Rotation()).y, 100.0f, 1e-3f);
}

}  // namespace
