/*
 * Runs the weapon controller on a fully wired player and checks that the inventory, the shown view
 * and the controller agree after each kind of input. Wheel, keys, touch and console requests pick
 * a weapon; an animated switch lowers the old one, swaps the view at the bottom and raises the new
 * one. Simulated time drives all this, so a test must let frames pass before it looks at the
 * result. Several waits are chosen to land before or after the end of the switch or of the scroll
 * cooldown, so changing the default durations affects them.
 */
#include "../Weapons/WeaponTestSupport.h"
#include "engine/Core/Console.h"
#include "engine/Core/StateDump.h"
#include "game/Core/PlayerIntent.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "game/Systems/MobileInputState.h"
#include "game/Weapons/WeaponView.h"

using namespace game;
using engine::Vec3;

namespace {

// The player as the game arms it: camera, a switch pivot with the hand holder, and a pistol
// holder under a pivot of its own; the inventory, the view and the controller on the root.
class WeaponControllerTest : public testing_support::WeaponFixture {
protected:
    static constexpr float SwitchSeconds = 0.3f;  // dip and return at the default 0.15 s each
    // The two pivots rest in different places, so restoring one with the other's pose cannot go
    // unnoticed.
    const Vec3 PivotRest{0.5f, 0.0f, 0.0f};
    const Vec3 PistolPivotRest{-0.3f, 0.1f, 0.0f};

    void SetUp() override {
        WeaponFixture::SetUp();
        // The console is reached through static calls and outlives a single test, so it is cleared
        // before the player exists and again in TearDown.
        engine::Console::Reset();
        // Bound by reference because the weapon data keeps its address. A local copy would be gone
        // once SetUp returns, leaving playerWeaponPrefab dangling.
        const engine::Template& gunView = engine::TemplateRegistry::Register("Test.ControllerGun", [](engine::Scene& s) {
            engine::Object* o = s.CreateObject("GunModel");
            o->AddComponent<WeaponVisual>();
            o->AddComponent<RangedWeapon>();
            return o;
        });
        const engine::Template& handView =
            engine::TemplateRegistry::Register("Test.ControllerHands", [](engine::Scene& s) { return s.CreateObject("Hands"); });
        fists = Melee(WeaponType::Fist);
        fists->playerWeaponPrefab = &handView;
        pistol = Gun(WeaponType::Pistol);
        shotgun = Gun(WeaponType::Shotgun);
        tommy = Gun(WeaponType::TommyGun);
        tommy->fireMode = FireMode::Auto;
        // Far more rounds than the five or so fired in the automatic-fire test, so the magazine
        // cannot run dry halfway.
        tommy->magazineSize = 100;
        // The list holds copies of the shared pointers, but they point at the same WeaponData, so
        // the assignment reaches the members.
        for (auto& g : {pistol, shotgun, tommy}) g->playerWeaponPrefab = &gunView;

        player = Create("Player");
        // Kept inactive until the components and their references are all set; activating earlier
        // would start them with no holder, camera or fists.
        player->SetActive(false);
        state = player->AddComponent<PlayerState>();
        engine::Object* eye = Create("Eye", &player->GetTransform());
        eye->GetTransform().SetLocalPosition({0, 1.6f, 0});
        camera = eye->AddComponent<engine::Camera>();
        pivot = Create("Switch", &eye->GetTransform());
        pivot->GetTransform().SetLocalPosition(PivotRest);
        hand = Create("Hand", &pivot->GetTransform());
        hand->GetTransform().SetLocalPosition({0.1f, 0.2f, 0.3f});
        pistolPivot = Create("PistolSwitch", &eye->GetTransform());
        pistolPivot->GetTransform().SetLocalPosition(PistolPivotRest);
        engine::Object* pistolHolder = Create("PistolHolder", &pistolPivot->GetTransform());

        inv = player->AddComponent<PlayerWeaponInventory>();
        inv->fistData = fists;
        view = player->AddComponent<WeaponView>();
        view->holder = hand;
        view->pistolHolder = pistolHolder;
        controller = player->AddComponent<PlayerWeaponController>();
        controller->playerCamera = camera;
        controller->catalog = {fists, pistol, shotgun, tommy};
        player->SetActive(true);
        Frame();
    }
    void TearDown() override {
        engine::Console::Reset();
        WeaponFixture::TearDown();
    }
    // Adds weapons without showing them. The order of the arguments becomes the order in the list
    // after the fists, which the cycling tests rely on.
    void Own(std::initializer_list<WeaponDataPtr> weapons) {
        for (const auto& w : weapons) inv->AddWithoutEquip(w);
    }
    void WheelStep(float dy) {
        Wheel(dy);
        Frame();
        // 0.4 s outlasts both the 0.3 s switch and the 0.15 s scroll cooldown, so the next step is
        // neither held back nor dropped.
        Seconds(SwitchSeconds + 0.1f);
    }
    Vec3 PivotPos() const { return pivot->GetTransform().LocalPosition(); }
    // Counts shots as rounds missing from the magazine, so it holds only until a reload fills it
    // up. The weapon must already be in the inventory.
    int Shots(const WeaponDataPtr& w) const {
        auto s = inv->GetRuntimeState(w.get());
        return w->MagazineSize() - s->ammoInMag;
    }

    std::shared_ptr<WeaponData> fists, pistol, shotgun, tommy;
    engine::Object* player = nullptr;
    PlayerState* state = nullptr;
    engine::Camera* camera = nullptr;
    engine::Object* pivot = nullptr;
    engine::Object* hand = nullptr;
    engine::Object* pistolPivot = nullptr;
    PlayerWeaponInventory* inv = nullptr;
    WeaponView* view = nullptr;
    PlayerWeaponController* controller = nullptr;
};

TEST_F(WeaponControllerTest, StartsWithTheFistsShown) {
    EXPECT_EQ(inv->Current(), fists);
    EXPECT_EQ(view->CurrentData(), fists);
    ASSERT_NE(view->CurrentInstance(), nullptr);
    // The fists have a view instance but are melee data, so there is no ranged weapon to fire.
    EXPECT_EQ(controller->CurrentRanged(), nullptr);
    EXPECT_EQ(controller->CurrentIndex(), 0);
}

TEST_F(WeaponControllerTest, TheWheelStepsThroughTheListAndWrapsBothWays) {
    Own({pistol, shotgun});
    struct Step {
        float wheel;  // up (positive) is previous, down is next
        WeaponDataPtr expected;
        int index;
    };
    // The list is fists 0, pistol 1, shotgun 2. Down from 2 wraps to 0, and up from 0 wraps to 2.
    for (const Step& s : {Step{-1, pistol, 1}, Step{-1, shotgun, 2}, Step{-1, fists, 0}, Step{1, shotgun, 2},
                          Step{1, pistol, 1}}) {
        WheelStep(s.wheel);
        EXPECT_EQ(inv->Current(), s.expected) << s.expected->displayName;
        EXPECT_EQ(view->CurrentData(), s.expected);
        EXPECT_EQ(controller->CurrentIndex(), s.index);
        EXPECT_FALSE(controller->IsSwitching());
    }
}

TEST_F(WeaponControllerTest, WithOnlyTheFistsCyclingShowsNothingButArmsTheCooldown) {
    Wheel(-1);
    Frame();
    EXPECT_FALSE(controller->IsSwitching());
    EXPECT_EQ(inv->Current(), fists);
    // Read after the frame that handled the wheel, so GameTime is still the moment the cooldown
    // was set.
    EXPECT_NEAR(controller->NextScrollTime(), engine::Time::GameTime() + 0.15f, 1e-4f);
}

TEST_F(WeaponControllerTest, TouchStepsWaitForARunningSwitchButOneInsideTheCooldownIsLost) {
    Own({pistol, shotgun, tommy});
    auto* hub = Create("TouchInput")->AddComponent<MobileInputState>();

    hub->PressWeaponNext();
    Frame();
    ASSERT_TRUE(controller->IsSwitching());
    hub->PressWeaponNext();  // during the switch: stays pending
    // Three frames are well inside the 0.3 s switch, so the second press must still be waiting.
    Frame(3);
    EXPECT_TRUE(game::PlayerIntent::Current().Pressed(game::IntentPress::WeaponNext)) << "not read while switching";
    Seconds(SwitchSeconds);  // read once the switch is over (the cooldown ended long before)
    EXPECT_FALSE(game::PlayerIntent::Current().Pressed(game::IntentPress::WeaponNext));
    // The waiting press started a second switch of its own, which needs its full time too: fists
    // to pistol, then pistol to shotgun.
    Seconds(SwitchSeconds + 0.1f);
    EXPECT_EQ(inv->Current(), shotgun);

    // A quick switch is over before the 0.15 s cooldown: a step read inside it is dropped.
    controller->switchDownDuration = 0.02f;
    controller->switchUpDuration = 0.02f;
    hub->PressWeaponNext();
    Frame(4);
    ASSERT_EQ(inv->Current(), tommy);
    ASSERT_FALSE(controller->IsSwitching());
    // Unlike a press during a switch, this one is consumed and lost: it is no longer pending after
    // one frame, and the tommy gun is still current 0.3 s later, when the cooldown is long over.
    hub->PressWeaponPrev();
    Frame();
    EXPECT_FALSE(game::PlayerIntent::Current().Pressed(game::IntentPress::WeaponPrev));
    Seconds(0.3f);
    EXPECT_EQ(inv->Current(), tommy);
}

TEST_F(WeaponControllerTest, ASwitchDipsTheWeaponAndEveryPivotReturnsToItsOwnRest) {
    Own({pistol});
    controller->SwitchTo(pistol);
    Frame(4);  // about half way down
    EXPECT_TRUE(controller->IsSwitching());
    EXPECT_EQ(view->CurrentData(), fists) << "the old weapon dips first";
    EXPECT_LT(PivotPos().y, PivotRest.y - 0.05f);
    EXPECT_GT(PivotPos().y, PivotRest.y - 0.25f);
    // Together with the four frames this is past the bottom at 0.15 s but before the end at 0.3 s,
    // so the new weapon is shown while still rising.
    Seconds(0.12f);
    EXPECT_EQ(view->CurrentData(), pistol) << "swapped at the bottom";
    // The direct parent is the pistol holder; the pivot that moves is one level above it.
    EXPECT_EQ(view->CurrentInstance()->GetTransform().Parent()->Parent(), &pistolPivot->GetTransform());
    // The pistol rises from the dipped position on its own pivot; the hands' pivot is back.
    EXPECT_EQ(PivotPos(), PivotRest);
    EXPECT_LT(pistolPivot->GetTransform().LocalPosition().y, PistolPivotRest.y);
    Seconds(0.2f);
    EXPECT_FALSE(controller->IsSwitching());
    EXPECT_EQ(pistolPivot->GetTransform().LocalPosition(), PistolPivotRest);
    EXPECT_EQ(PivotPos(), PivotRest);

    // And back to the fists: each pivot keeps its own rest pose.
    controller->SwitchTo(fists);
    Seconds(SwitchSeconds + 0.1f);
    EXPECT_EQ(view->CurrentData(), fists);
    EXPECT_EQ(PivotPos(), PivotRest);
    EXPECT_EQ(pistolPivot->GetTransform().LocalPosition(), PistolPivotRest);
}

TEST_F(WeaponControllerTest, PuttingWeaponsAwayMidSwitchStopsItAndRestoresTheRestPose) {
    Own({shotgun});
    controller->SwitchTo(shotgun);
    Frame(4);
    ASSERT_TRUE(controller->IsSwitching());
    // Makes sure the weapon has really left its rest pose, otherwise the check after putting it
    // away would prove nothing.
    ASSERT_NE(PivotPos(), PivotRest);

    controller->SetWeaponsActive(false);  // getting into a car
    EXPECT_FALSE(controller->IsSwitching());
    EXPECT_EQ(PivotPos(), PivotRest);
    EXPECT_EQ(view->CurrentInstance(), nullptr);
    // The cooldown is cleared along with the switch, so none of it carries over to when the
    // weapons come back.
    EXPECT_FLOAT_EQ(controller->NextScrollTime(), 0.0f);
    // Longer than a whole switch, so a cancelled one that went on running would have equipped the
    // shotgun by now.
    Seconds(0.5f);
    EXPECT_EQ(inv->Current(), fists) << "the switch never reached its target";

    controller->SetWeaponsActive(true);
    // What comes back is the inventory's current weapon, not the target of the cancelled switch.
    EXPECT_EQ(view->CurrentData(), fists);
    ASSERT_NE(view->CurrentInstance(), nullptr);

    // An animated equip over a running switch takes over from it.
    Own({pistol});
    controller->SwitchTo(shotgun);
    Frame(2);
    // The pistol is already owned, and the shotgun switch is only two frames old. The later
    // request must win, and the shotgun must not turn up afterwards.
    controller->AddAndEquipAnimated(pistol);
    Seconds(SwitchSeconds + 0.2f);
    EXPECT_EQ(inv->Current(), pistol);
    EXPECT_FALSE(controller->IsSwitching());
}

TEST_F(WeaponControllerTest, SemiFiresOncePerPressAutoWhileHeldAndRReloads) {
    controller->AddAndEquip(pistol);
    ASSERT_NE(controller->CurrentRanged(), nullptr);
    MouseDown(engine::MouseButton::Left);
    // Half a second of holding gives one shot from a semi-automatic weapon; the next one needs a
    // release and a new press.
    Seconds(0.5f);
    EXPECT_EQ(Shots(pistol), 1);
    MouseUp(engine::MouseButton::Left);
    Frame();
    MouseDown(engine::MouseButton::Left);
    Frame();
    MouseUp(engine::MouseButton::Left);
    Frame();
    EXPECT_EQ(Shots(pistol), 2);

    // Two rounds are missing by now, so there is something to reload.
    Press(engine::Key::R);
    Frame();
    Release(engine::Key::R);
    EXPECT_TRUE(controller->CurrentRanged()->IsReloading());

    controller->AddAndEquip(tommy);
    MouseDown(engine::MouseButton::Left);
    Seconds(0.5f);  // ten shots a second
    EXPECT_NEAR(Shots(tommy), 5, 1);
    const int before = Shots(tommy);
    // The left button stays down, so the mode change alone must stop the fire.
    state->SetMode(PlayerMode::Driving);
    Seconds(0.5f);
    EXPECT_EQ(Shots(tommy), before) << "no weapon input off foot";
}

TEST_F(WeaponControllerTest, NumberKeysPickByTypeAndQAndTabStep) {
    Own({pistol, tommy});
    struct Step {
        engine::Key key;
        WeaponDataPtr expected;
    };
    // The list is fists, pistol, tommy gun. Digit4 asks for a missing shotgun and leaves the
    // pistol in hand. Q steps back, from the fists around to the tommy gun; Tab steps forward,
    // around to the fists and then to the pistol.
    for (const Step& s : {Step{engine::Key::Digit3, pistol}, Step{engine::Key::Digit4, pistol},  // no shotgun owned
                          Step{engine::Key::Digit5, tommy}, Step{engine::Key::Digit1, fists},
                          Step{engine::Key::Q, tommy}, Step{engine::Key::Tab, fists}, Step{engine::Key::Tab, pistol}}) {
        Press(s.key);
        Frame();
        Release(s.key);
        Seconds(SwitchSeconds + 0.1f);
        EXPECT_EQ(inv->Current(), s.expected) << engine::KeyName(s.key);
    }
}

TEST_F(WeaponControllerTest, GiveHandsOutAWeaponWithRoundsAndTheDumpShowsIt) {
    const std::string out = engine::Console::Execute("give shotgun 10");
    Seconds(SwitchSeconds + 0.1f);
    EXPECT_EQ(inv->Current(), shotgun);
    // The 10 rounds go on top of the reserve a new gun comes with: 24 + 10 = 34. The magazine is
    // counted separately, hence 8 / 34 in the answer.
    EXPECT_EQ(inv->GetRuntimeState(shotgun.get())->ammoReserve, 34);
    EXPECT_NE(out.find("8 / 34"), std::string::npos) << out;

    const char* refused[] = {"give",          "give rocket",   "give pistol lots", "give pistol -4",
                             "give pistol 1e9", "give pistol 5 6"};
    for (const char* line : refused) {
        std::vector<engine::Console::Result> r = engine::Console::Run(line);
        EXPECT_TRUE(r[0].refused) << line;
        EXPECT_NE(r[0].output.find("usage: give <fists|bat|pistol|shotgun|tommygun> [ammo]"), std::string::npos)
            << line << " -> " << r[0].output;
    }
    // Several refused lines name the pistol, so a bad amount must be caught before the weapon is
    // handed out.
    EXPECT_FALSE(inv->Has(pistol.get()));
    // The weapon name is matched regardless of this capital letter.
    engine::Console::Execute("give Pistol");
    Seconds(SwitchSeconds + 0.1f);
    EXPECT_EQ(inv->Current(), pistol);

    // Fires one round directly, without input, so the dump must show 7 of 8 in the magazine and an
    // untouched reserve of 24.
    controller->CurrentRanged()->TryFire();
    const engine::DumpValue dump = engine::StateDump::Collect();
    const auto* root = dump.AsObject();
    ASSERT_NE(root, nullptr);
    const auto it = root->find("weapon");
    ASSERT_NE(it, root->end());
    const auto& w = *it->second.AsObject();
    EXPECT_EQ(*w.at("current").AsString(), "Pistol");
    EXPECT_EQ(*w.at("magazine").AsNumber(), 7.0);
    EXPECT_EQ(*w.at("reserve").AsNumber(), 24.0);
    ASSERT_NE(w.at("owned").AsArray(), nullptr);
    // Fists, shotgun and pistol.
    EXPECT_EQ(w.at("owned").AsArray()->size(), 3u);

    // Off foot the weapon is only owned, to be shown later.
    state->SetMode(PlayerMode::Driving);
    engine::Console::Execute("give tommygun");
    Seconds(SwitchSeconds + 0.1f);
    EXPECT_TRUE(inv->Has(tommy.get()));
    EXPECT_EQ(inv->Current(), pistol);

    // Dead, with the weapons switched off: the command is still there and says why it waits.
    state->SetMode(PlayerMode::OnFoot);
    state->Die();
    Seconds(0.1f);
    ASSERT_FALSE(controller->IsActiveAndEnabled());
    // Copied as a number before the command, so the last check can tell that a refused give added
    // no rounds to a weapon already owned.
    const int reserve = inv->GetRuntimeState(pistol.get())->ammoReserve;
    EXPECT_EQ(engine::Console::Execute("give pistol 10"), "give: not while dead");
    EXPECT_EQ(inv->GetRuntimeState(pistol.get())->ammoReserve, reserve);
}

}  // namespace
