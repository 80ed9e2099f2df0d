/*
 * Builds the weapon models and checks what animation and firing need from them: named points, a
 * muzzle at the front end, and an Animator that answers the "Fire" and "Reload" triggers. The
 * static checks read transforms and bounds straight after building. The animation test sets a
 * trigger, steps the scene and then reads the state name, state time and body pose, so its results
 * depend on how long it steps between the calls.
 */
#include <string>

#include "content/Weapons/WeaponModelBuilder.h"
#include "engine/Animation/Animator.h"
#include "engine/Rendering/MeshRenderer.h"
#include "support/SceneFixture.h"

using namespace engine;
using namespace content;

namespace {

class WeaponModelTest : public testing_support::SceneFixture {};

const WeaponModel All[] = {WeaponModel::Fists, WeaponModel::Bat, WeaponModel::Pistol, WeaponModel::Shotgun,
                           WeaponModel::TommyGun};

TEST_F(WeaponModelTest, EveryModelHasItsPointsAndAnAnimatorWithFireAndReload) {
    for (WeaponModel w : All) {
        for (WeaponModelKind kind : {WeaponModelKind::View, WeaponModelKind::World}) {
            // Has to exist before the model is built and stay alive past Step, so that warnings
            // from building and from the first animation update are both counted. A new capture
            // for each pass keeps the count separate.
            LogCapture log;
            Object* m = BuildWeaponModel(GetScene(), w, kind);
            const std::string what =
                std::string(WeaponModelName(w)) + (kind == WeaponModelKind::View ? " view" : " world");
            ASSERT_NE(m->FindChild("Body"), nullptr) << what;
            Object* muzzle = m->FindChild("MuzzlePoint");
            Object* eject = m->FindChild("ShellEjectPoint");
            ASSERT_NE(muzzle, nullptr) << what;
            ASSERT_NE(eject, nullptr) << what;
            EXPECT_GT(muzzle->GetTransform().LocalPosition().z, 0.0f) << what;  // ahead of the grip
            EXPECT_GT(eject->GetTransform().Forward().x, 0.5f) << what;         // cases fly out to the right
            Animator* a = m->GetComponent<Animator>();
            ASSERT_NE(a, nullptr) << what;
            EXPECT_TRUE(a->HasParameter("Fire")) << what;
            EXPECT_TRUE(a->HasParameter("Reload")) << what;
            Step();
            EXPECT_EQ(log.Count(LogLevel::Warning), 0) << what;  // every bone of the graph is there
            const bool visible = !m->GetComponentsInChildren<MeshRenderer>().empty();
            // Of the ten combinations only the fists' world model may be without meshes; comparing
            // the booleans also fails if that one becomes visible.
            EXPECT_EQ(visible, !(w == WeaponModel::Fists && kind == WeaponModelKind::World)) << what;
        }
    }
}

TEST_F(WeaponModelTest, GunBarrelsReachTheMuzzle) {
    struct Case {
        WeaponModel weapon;
        float minLength;
    };
    for (const Case& cs : {Case{WeaponModel::Pistol, 0.12f}, Case{WeaponModel::Shotgun, 0.6f},
                           Case{WeaponModel::TommyGun, 0.45f}, Case{WeaponModel::Bat, 0.8f}}) {
        Object* m = BuildWeaponModel(GetScene(), cs.weapon, WeaponModelKind::World);
        // front() needs at least one renderer, which is why the fists, whose world model has none,
        // are not among the cases.
        Bounds b = m->GetComponentsInChildren<MeshRenderer>().front()->GetBounds();
        for (MeshRenderer* r : m->GetComponentsInChildren<MeshRenderer>()) b.Encapsulate(r->GetBounds());
        const Vec3 muzzle = m->FindChild("MuzzlePoint")->GetTransform().Position();
        EXPECT_GT(muzzle.z, cs.minLength) << WeaponModelName(cs.weapon);
        // The tolerance works both ways: with the muzzle at z 0.65, the foremost mesh must end
        // between 0.61 and 0.69.
        EXPECT_NEAR(b.Max().z, muzzle.z, 0.04f) << WeaponModelName(cs.weapon);  // the muzzle is the front end
    }
}

TEST_F(WeaponModelTest, FireKicksOnceAndReloadPlaysThrough) {
    Object* m = BuildWeaponModel(GetScene(), WeaponModel::Shotgun, WeaponModelKind::View);
    Animator* a = m->GetComponent<Animator>();
    Transform& body = m->FindChild("Body")->GetTransform();
    // Taken before the first step, so this is the pose as built, before the Animator has moved
    // anything.
    const Vec3 rest = body.LocalPosition();
    Step();
    a->SetTrigger("Fire");
    Step(4);
    EXPECT_EQ(a->GetCurrentStateName(0), "Fire");
    // Entering the state uses up the trigger; if it stayed set, the kick would start again.
    EXPECT_FALSE(a->IsTriggerSet("Fire"));
    EXPECT_LT(body.LocalPosition().z, rest.z - 0.02f);  // kicked back
    // The y part of a unit forward vector is the sine of its pitch, so 0.05 asks for roughly three
    // degrees.
    EXPECT_GT(Forward(body.LocalRotation()).y, 0.05f);  // muzzle up
    StepSeconds(WeaponFireSeconds(WeaponModel::Shotgun) + 0.2f);
    EXPECT_EQ(a->GetCurrentStateName(0), "Idle");
    EXPECT_LT(glm::length(body.LocalPosition() - rest), 1e-3f);

    a->SetTrigger("Reload");
    // Half a second in, the reload must still be running, so it has to last longer than that. The
    // next wait adds its full length and so ends well past it.
    StepSeconds(0.5f);
    EXPECT_EQ(a->GetCurrentStateName(0), "Reload");
    StepSeconds(WeaponReloadSeconds(WeaponModel::Shotgun));
    EXPECT_EQ(a->GetCurrentStateName(0), "Idle");

    // Automatic fire faster than the kick restarts it with each shot.
    Object* tommy = BuildWeaponModel(GetScene(), WeaponModel::TommyGun, WeaponModelKind::World);
    Animator* t = tommy->GetComponent<Animator>();
    Step();
    t->SetTrigger("Fire");
    Step(3);
    // Without a restart, one more step would only raise this time. With steps of 0.02 seconds it
    // could stand near 0.06 here and must read less after the second trigger.
    const float before = t->GetCurrentStateTime(0);
    t->SetTrigger("Fire");
    Step();
    EXPECT_EQ(t->GetCurrentStateName(0), "Fire");
    EXPECT_LT(t->GetCurrentStateTime(0), before);
}

}  // namespace
