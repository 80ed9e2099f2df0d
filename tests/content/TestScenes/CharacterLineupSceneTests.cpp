/*
 * Loads the character lineup scene, lets it run for a second and counts what stands in it:
 * humanoids by role and animation state, car wheels and animators, with no warning or error
 * logged.
 */
#include <map>
#include <string>

#include "content/Characters/HumanoidAnimatorController.h"
#include "content/TestScenes/CharacterLineupScene.h"
#include "engine/Animation/Animator.h"
#include "engine/Animation/HumanoidRig.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/Light.h"
#include "engine/Rendering/MeshRenderer.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

class CharacterLineupSceneTest : public testing_support::SceneFixture {};

TEST_F(CharacterLineupSceneTest, ShowsEveryRoleInItsPoseBesideCarsAndWeapons) {
    content::RegisterCharacterLineupScene();
    // Capturing starts before the load, so messages logged while the scene is being built count
    // too.
    LogCapture log;
    ASSERT_TRUE(SceneManager::LoadSceneNow("CharacterLineup"));
    StepSeconds(1.0f);
    Scene& scene = GetScene();
    EXPECT_NE(Camera::Main(), nullptr);
    EXPECT_FALSE(scene.FindObjectsOfType<Light>().empty());

    // Base-layer states of the humanoids, counted by role prefix of their names.
    std::map<std::string, int> states;
    int police = 0, gang = 0, civilians = 0, aiming = 0;
    for (HumanoidRig* rig : scene.FindObjectsOfType<HumanoidRig>()) {
        Animator* a = rig->GetComponent<Animator>();
        ASSERT_NE(a, nullptr);
        ++states[a->GetCurrentStateName(0)];
        // The role is read from the parent of the rig's object, so a rig must hang below a named
        // character object.
        const std::string& name = rig->GetTransform().Parent()->GetObject().Name();
        // rfind with position 0 can match only at the start, which makes it a prefix test; the
        // result adds 0 or 1.
        police += name.rfind("Police", 0) == 0;
        gang += name.rfind("Gang", 0) == 0;
        civilians += name.rfind("Civilian", 0) == 0;
        // A figure counts once as aiming, whether layer 1 or layer 2 has more than half weight.
        aiming += a->GetLayerWeight(1) > 0.5f || a->GetLayerWeight(2) > 0.5f;
    }
    EXPECT_GE(police, 2);
    EXPECT_GE(gang, 2);
    EXPECT_GE(civilians, 3);
    // A state that was never seen reads as 0 from the map and fails here by name.
    for (const char* s : {"Idle", "Locomotion", "Arrested", "Dead"}) EXPECT_GE(states[s], 1) << s;
    EXPECT_GE(aiming, 3);

    int wheels = 0;
    for (MeshRenderer* r : scene.FindObjectsOfType<MeshRenderer>())
        wheels += r->GetObject().Name().rfind("WM_", 0) == 0;
    EXPECT_EQ(wheels, 16);                                            // four cars
    EXPECT_GE(scene.FindObjectsOfType<Animator>().size(), 10u + 6u);  // characters and weapon models
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
