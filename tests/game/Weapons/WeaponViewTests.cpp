/*
 * Checks how a weapon view turns weapon data into an object in the player's hands. Templates
 * registered in SetUp supply the objects, and each test calls Show and then looks at the instance,
 * its parent holder, the remembered data and the ammunition record of its gun. Together the tests
 * separate three cases: a new weapon builds a new instance, the same weapon keeps its instance but
 * can take another record, and hiding or disabling removes it. Where an object should be gone, a
 * scene step is run before that is checked.
 */
#include "WeaponTestSupport.h"
#include "engine/Core/Log.h"
#include "game/Weapons/WeaponView.h"

using namespace game;
using engine::Vec3;

namespace {

class WeaponViewTest : public testing_support::WeaponFixture {
protected:
    void SetUp() override {
        WeaponFixture::SetUp();
        shooter = MakeShooter();
        // The function is a recipe that runs when the template is instantiated, not here. It
        // includes a MuzzlePoint child because the holder test expects the visual to report one.
        gunTemplate = &engine::TemplateRegistry::Register("Test.GunView", [](engine::Scene& scene) {
            engine::Object* o = scene.CreateObject("GunView");
            scene.CreateObject("MuzzlePoint", &o->GetTransform());
            o->AddComponent<WeaponVisual>();
            o->AddComponent<RangedWeapon>();
            return o;
        });
        // A bare object without weapon components; its distinct name lets a test tell which
        // template was used.
        handTemplate = &engine::TemplateRegistry::Register("Test.HandView", [](engine::Scene& scene) {
            return scene.CreateObject("HandView");
        });
        // The three holders share this pivot, so ParentHolder has to give the same answer
        // whichever holder receives the weapon.
        engine::Object* pivot = Create("Pivot", &shooter.camera->GetTransform());
        hand = Create("Hand", &pivot->GetTransform());
        pistolHolder = Create("PistolHolder", &pivot->GetTransform());
        rifleHolder = Create("RifleHolder", &pivot->GetTransform());
        view = shooter.root->AddComponent<WeaponView>();
        view->holder = hand;
        view->pistolHolder = pistolHolder;
        view->rifleHolder = rifleHolder;
    }
    // Only the player template is set, so these guns appear through the player path that Show
    // below asks for with true.
    std::shared_ptr<WeaponData> ViewGun(WeaponType type) {
        auto d = Gun(type);
        d->playerWeaponPrefab = gunTemplate;
        return d;
    }
    void Show(const WeaponDataPtr& d, const WeaponRuntimeStatePtr& state) {
        view->Show(d, shooter.camera, state, &shooter.root->GetTransform(), true, {});
    }

    Shooter shooter;
    const engine::Template* gunTemplate = nullptr;
    const engine::Template* handTemplate = nullptr;
    engine::Object* hand = nullptr;
    engine::Object* pistolHolder = nullptr;
    engine::Object* rifleHolder = nullptr;
    WeaponView* view = nullptr;
};

TEST_F(WeaponViewTest, EachTypeGoesToItsHolderAndMissingOnesFallBackToTheHand) {
    // Declared inside the test because the holder pointers exist only after SetUp. One view goes
    // through all the cases in turn, so each weapon also has to replace the one before it.
    struct Case {
        WeaponType type;
        engine::Object* holder;
    };
    // No bat holder is set: the bat falls back to the hand.
    for (const Case& c : {Case{WeaponType::Pistol, pistolHolder}, Case{WeaponType::Shotgun, rifleHolder},
                          Case{WeaponType::TommyGun, rifleHolder}, Case{WeaponType::Bat, hand},
                          Case{WeaponType::Fist, hand}}) {
        auto d = ViewGun(c.type);
        Show(d, nullptr);
        engine::Object* instance = view->CurrentInstance();
        ASSERT_NE(instance, nullptr) << WeaponTypeName(c.type);
        EXPECT_EQ(instance->GetTransform().Parent(), &c.holder->GetTransform()) << WeaponTypeName(c.type);
        // A zero local position means that the instance sits exactly on its holder and keeps no
        // offset of its own.
        EXPECT_EQ(instance->GetTransform().LocalPosition(), Vec3(0.0f));
        EXPECT_EQ(view->ParentHolder(), GetScene().FindObject("Pivot"));
        EXPECT_EQ(view->CurrentData(), d);
        ASSERT_NE(view->CurrentVisual(), nullptr);
        EXPECT_NE(view->CurrentVisual()->MuzzlePoint(), nullptr);
    }
}

TEST_F(WeaponViewTest, ShowingTheSameWeaponKeepsItsInstanceAndBindsANewAmmunitionRecord) {
    auto pistol = ViewGun(WeaponType::Pistol);
    // The first number is the magazine and the second the reserve. The same pointer is shown twice
    // below, so nothing should change the second time.
    auto first = std::make_shared<WeaponRuntimeState>(WeaponRuntimeState{8, 24});
    Show(pistol, first);
    engine::Object* instance = view->CurrentInstance();
    auto* gun = instance->GetComponent<RangedWeapon>();
    ASSERT_NE(gun, nullptr);
    // Comparing shared pointers tests identity: the gun must hold this very record, not a copy
    // with equal numbers.
    EXPECT_EQ(gun->Runtime(), first);

    Show(pistol, first);
    EXPECT_EQ(view->CurrentInstance(), instance);

    // A loaded save hands the same weapon a record of its own: the shown gun must spend it.
    auto loaded = std::make_shared<WeaponRuntimeState>(WeaponRuntimeState{3, 10});
    Show(pistol, loaded);
    Step();
    EXPECT_EQ(view->CurrentInstance(), instance) << "not built again";
    EXPECT_EQ(gun->Runtime(), loaded);
    gun->TryFire();
    // The shot takes the loaded record from 3 to 2 while the first stays at 8, which shows that
    // the gun spends the new record and has let go of the old one.
    EXPECT_EQ(loaded->ammoInMag, 2);
    EXPECT_EQ(first->ammoInMag, 8);
}

TEST_F(WeaponViewTest, EmptyHandsWithoutHolderOrTemplateAndOnHide) {
    auto pistol = ViewGun(WeaponType::Pistol);
    Show(pistol, nullptr);
    // A Ref rather than a raw pointer, because the object is expected to be destroyed and the Ref
    // is tested for that after the step.
    engine::Ref<engine::Object> instance(view->CurrentInstance());
    ASSERT_TRUE(instance);

    auto bare = Gun(WeaponType::Shotgun);  // no view template
    Show(bare, nullptr);
    EXPECT_EQ(view->CurrentInstance(), nullptr);
    EXPECT_EQ(view->CurrentData(), nullptr);
    Step();
    EXPECT_FALSE(instance) << "the old instance is destroyed";

    // The NPC template is used for NPCs, the shared one when that is missing.
    auto npcGun = Gun(WeaponType::Pistol);
    // Only the shared template is set, so a view shown for an NPC has to fall back to it; the name
    // HandView confirms the choice.
    npcGun->weaponPrefab = handTemplate;
    view->Show(npcGun, shooter.camera, nullptr, &shooter.root->GetTransform(), false, {});
    ASSERT_NE(view->CurrentInstance(), nullptr);
    EXPECT_EQ(view->CurrentInstance()->Name(), "HandView");

    // Hide clears the remembered data along with the instance, unlike disabling the view, which
    // keeps the data.
    view->Hide();
    EXPECT_EQ(view->CurrentInstance(), nullptr);
    EXPECT_EQ(view->CurrentData(), nullptr);

    engine::LogCapture log;
    // Both have to go, since a pistol falls back from its own holder to the hand. The rifle holder
    // is still set and must not be used in their place.
    view->holder = nullptr;
    view->pistolHolder = nullptr;
    Show(pistol, nullptr);
    EXPECT_EQ(view->CurrentInstance(), nullptr);
    EXPECT_TRUE(log.Contains("[WeaponView] Holder is not assigned."));
}

TEST_F(WeaponViewTest, DisablingTheViewDestroysTheInstanceButRemembersTheWeapon) {
    auto pistol = ViewGun(WeaponType::Pistol);
    Show(pistol, nullptr);
    view->SetEnabled(false);
    EXPECT_EQ(view->CurrentInstance(), nullptr);
    // The data survives although the instance is gone, so remembering a weapon does not mean that
    // it is on screen.
    EXPECT_EQ(view->CurrentData(), pistol);
    view->SetEnabled(true);
    // The same data is shown again. A view that skipped work just because the data matched would
    // leave the hands empty here, so it must also notice that the instance is missing.
    Show(pistol, nullptr);
    EXPECT_NE(view->CurrentInstance(), nullptr) << "shown again after the view comes back";
}

}  // namespace
