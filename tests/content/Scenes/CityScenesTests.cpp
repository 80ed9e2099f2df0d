// The scene flow Boot -> Menu -> World, the loading screen and the city's console commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/Scenes/CityScenes.h"
#include "content/Scenes/FlyCamera.h"
#include "content/Scenes/LoadingScreen.h"
#include "content/World/CityBuilder.h"
#include "content/World/CityLayout.h"
#include "engine/Core/Console.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Rendering/Camera.h"
#include "game/Player/PlayerState.h"
#include "support/SceneFixture.h"

namespace {

using content::CityLayout;
using engine::SceneManager;
using engine::Vec3;

// The base set-up runs first, then the seed and the registration, because the test loads its
// scenes by name and needs them registered. Setting the seed here gives every test of this fixture
// the same city.
class SceneFlow : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        content::SetCitySeed(CityLayout::DefaultSeed);
        content::RegisterCityScenes();
    }
};

TEST_F(SceneFlow, BootShowsTheLogoThenLoadsTheMenu) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Boot"));
    // The two waits bracket the change of scene: after 1.0 s the logo must still be up, after 1.8
    // s in total the menu must have replaced it.
    StepSeconds(1.0f);
    EXPECT_EQ(SceneManager::Active().Name(), "Boot");
    StepSeconds(0.8f);
    ASSERT_EQ(SceneManager::Active().Name(), "Menu");
    // The menu shows the city from a camera, with a play button.
    EXPECT_NE(content::CityRoot::Find(), nullptr);
    EXPECT_NE(engine::Camera::Main(), nullptr);
    EXPECT_NE(SceneManager::Active().FindObject("PlayButton"), nullptr);
}

// Loads the world behind the loading screen once and keeps what the tests look at.
class WorldLoad : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        content::SetCitySeed(CityLayout::DefaultSeed);
        content::RegisterCityScenes();
        // A scene with a single object gives the load somewhere to start from, so the wait below
        // begins with an active scene that is not the World.
        SceneManager::Register("Empty", [](engine::Scene& s) { s.CreateObject("Empty"); });
        ASSERT_TRUE(SceneManager::LoadSceneNow("Empty"));
        ASSERT_TRUE(content::LoadingScreen::LoadWithProgress("World", "Loading"));
        // The limit of 600 frames turns a load that never ends into a failed assertion after the
        // loop instead of a hang.
        for (int frame = 0; frame < 600 && SceneManager::Active().Name() != "World"; ++frame) {
            Step();
            // Looked up again after each step, since the screen can disappear between frames. It
            // belongs to the persistent scene, so replacing the active scene does not take it
            // away.
            if (auto* screen = SceneManager::Persistent().FindObjectOfType<content::LoadingScreen>()) {
                progress.push_back(screen->ShownProgress());
            }
        }
        ASSERT_EQ(SceneManager::Active().Name(), "World");
        // A few frames past the change let the loading screen go; the first test expects it to be
        // gone by the time it starts.
        Step(3);
    }
    // One sample for each frame on which the screen was found, in order. It stays empty if the
    // screen never showed, which the size check in the first test catches.
    std::vector<float> progress;
};

TEST_F(WorldLoad, LoadingScreenFollowsTheBuildAndLeaves) {
    ASSERT_GT(progress.size(), 10u) << "the world should build over several frames";
    // A bar may stand still but not go back: 0.3, 0.3, 0.4 passes and 0.4, 0.3 fails.
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    int between = 0;
    // The comparison is worked out before the addition, so each sample strictly between the limits
    // adds 1: 0.02, 0.5, 0.97 gives 1. At least six are needed, so a bar that jumps from empty to
    // full fails.
    for (float p : progress) between += p > 0.05f && p < 0.95f;
    EXPECT_GT(between, 5);
    EXPECT_EQ(SceneManager::Persistent().FindObjectOfType<content::LoadingScreen>(), nullptr);
    EXPECT_FALSE(content::LoadingScreen::IsShowing());

    // The player stands at the start point, and the main camera is its eye.
    engine::Object* player = SceneManager::Active().FindObject("Player");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetComponent<game::PlayerState>(), nullptr);
    const content::NamedPoint* start = content::SharedCityLayout()->FindPoint("PlayerStart");
    ASSERT_NE(start, nullptr);
    // Sideways distance and height are checked apart, because the height is allowed more play than
    // the place on the ground.
    EXPECT_LT(glm::length(engine::Horizontal(player->GetTransform().Position() - start->position)), 0.05f);
    EXPECT_NEAR(player->GetTransform().Position().y, start->position.y, 0.1f);
    ASSERT_NE(engine::Camera::Main(), nullptr);
    // The search goes upwards from the camera's object, so equal pointers prove that the camera
    // hangs under this very player and not under some other object.
    EXPECT_EQ(engine::Camera::Main()->GetObject().GetComponentInParent<game::PlayerState>(), player->GetComponent<game::PlayerState>());
    EXPECT_GT(content::CityRoot::Find()->navPolygons, 0);
    // The sidewalk holds the player up.
    StepSeconds(2.0f);
    // Two seconds of free fall would be many metres under ordinary gravity, so a missing floor
    // cannot pass this tolerance.
    EXPECT_NEAR(player->GetTransform().Position().y, start->position.y, 0.2f);
}

TEST_F(WorldLoad, TeleportTakesNamedPointsAndCoordinatesAndRefusesNonsense) {
    engine::Object* player = SceneManager::Active().FindObject("Player");
    ASSERT_NE(player, nullptr);
    // Reads the transform on every call, so each check sees the position after the latest command.
    auto at = [&] { return player->GetTransform().Position(); };
    const content::NamedPoint* arrest = content::SharedCityLayout()->FindPoint("ArrestPoint");
    ASSERT_NE(arrest, nullptr);
    std::string out = engine::Console::Execute("teleport ArrestPoint");
    EXPECT_NE(out.find("ArrestPoint"), std::string::npos) << out;
    // No step lies between the command and this check: the teleport has to move the player at
    // once.
    EXPECT_LT(glm::distance(at(), arrest->position), 0.01f);

    engine::Console::Execute("teleport 10 3 -20");
    EXPECT_LT(glm::distance(at(), Vec3(10, 3, -20)), 0.01f);

    Vec3 before = at();
    // Each line fails in its own way: a value that is not a number, too few coordinates, 1e40
    // which is beyond the range of a float, an unknown name, and a number with a letter stuck to
    // it. The comparison is exact, since a refused command must not touch the position at all.
    for (const char* bad : {"teleport nan 0 0", "teleport 1 2", "teleport 1e40 0 0", "teleport Nowhere", "teleport 1 2 3x"}) {
        engine::Console::Execute(bad);
        EXPECT_EQ(at(), before) << bad;
    }
    EXPECT_NE(engine::Console::Execute("teleport Nowhere").find("no point"), std::string::npos);

    std::string seed = engine::Console::Execute("seed");
    EXPECT_NE(seed.find(std::to_string(CityLayout::DefaultSeed)), std::string::npos) << seed;
    EXPECT_NE(engine::Console::Execute("seed -3").find("usage"), std::string::npos);
    EXPECT_NE(engine::Console::Execute("points").find("HospitalRespawnPoint"), std::string::npos);

    // The view from above is a flying camera; going back to the player removes it.
    engine::Console::Execute("view top");
    auto* fly = SceneManager::Active().FindObjectOfType<content::FlyCamera>();
    ASSERT_NE(fly, nullptr);
    EXPECT_GT(fly->GetTransform().Position().y, 300.0f);
    engine::Console::Execute("view player");
    // The step lets the removal of the flying camera take effect before it is looked for.
    Step();
    EXPECT_EQ(SceneManager::Active().FindObjectOfType<content::FlyCamera>(), nullptr);
}

TEST_F(WorldLoad, CommandsOnOneLineSeeEachOtherAndRefuseWhatTheyCannotUse) {
    // Toggles on one line answer in turn and leave the last state standing.
    std::vector<engine::Console::Result> fly = engine::Console::Run("fly; fly; fly");
    ASSERT_EQ(fly.size(), 3u);
    // Searching backwards from position 0 can only match at the start, so this tests a prefix and
    // leaves the rest of the message free.
    EXPECT_EQ(fly[0].output.rfind("flying camera on", 0), 0u);
    EXPECT_EQ(fly[1].output, "flying camera off");
    EXPECT_EQ(fly[2].output.rfind("flying camera on", 0), 0u);
    std::vector<engine::Console::Result> debug = engine::Console::Run("citydebug; citydebug");
    EXPECT_EQ(debug[0].output, "city debug view on");
    EXPECT_EQ(debug[1].output, "city debug view off");
    // Three toggles from off go on, off, on, so one flying camera must remain once the frames have
    // passed.
    Step(2);
    EXPECT_NE(SceneManager::Active().FindObjectOfType<content::FlyCamera>(), nullptr);
    EXPECT_EQ(engine::Console::Execute("fly"), "flying camera off");
    Step();
    EXPECT_EQ(SceneManager::Active().FindObjectOfType<content::FlyCamera>(), nullptr);

    // The usage text only has to occur somewhere in the answer, so an entry may hold the whole of
    // it or just its beginning.
    struct Case {
        const char* line;
        const char* usage;
    };
    // Unlike 1e40 above, 1e30 fits in a float, so refusing it takes a limit on the range as well
    // as a test for finite numbers. Five numbers are one more than x, y, z and yaw.
    const Case cases[] = {
        {"teleport nan 0 0", "usage: teleport <point | x y z [yaw]>"},
        {"teleport 1e30 0 0", "usage: teleport"},
        {"teleport 1 2", "usage: teleport"},
        {"teleport", "usage: teleport"},
        {"teleport 1 2 3 4 5", "usage: teleport"},
        {"where now", "usage: where"},
        {"points all", "usage: points"},
        {"view sideways", "usage: view <player | street | top>"},
        {"view top now", "usage: view"},
        {"fly high", "usage: fly"},
        {"citydebug on", "usage: citydebug"},
        {"seed 1 2", "usage: seed [n]"},
        {"help me now", "usage: help [command]"},
    };
    engine::Object* player = SceneManager::Active().FindObject("Player");
    ASSERT_NE(player, nullptr);
    const Vec3 before = player->GetTransform().Position();
    for (const Case& c : cases) {
        std::vector<engine::Console::Result> r = engine::Console::Run(c.line);
        ASSERT_EQ(r.size(), 1u) << c.line;
        EXPECT_TRUE(r[0].refused) << c.line;
        EXPECT_NE(r[0].output.find(c.usage), std::string::npos) << c.line << " -> " << r[0].output;
    }
    // One comparison after the loop covers all the lines, since the player was not moved on
    // purpose in between.
    EXPECT_EQ(player->GetTransform().Position(), before);
}

}  // namespace
