// A sign's lettering: translated, sized by distance, and shown only where it can be read.
#include <memory>
#include <string>

#include "support/SceneFixture.h"

#include "engine/Physics/BoxCollider.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/WorldLabel.h"
#include "game/Localization/LocalizationConfig.h"
#include "game/Localization/LocalizationService.h"
#include "game/World/WorldSign.h"

namespace {

using engine::Vec3;

class WorldSignTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        game::LocalizationService::ResetDomainState();
        // A sign at 3 m facing south (-z), and a camera.
        engine::Object* o = Create("Sign");
        o->GetTransform().SetPositionAndRotation({0, 3, 0}, engine::Euler(0, 180, 0));
        sign = o->AddComponent<game::WorldSign>();
        sign->text = "Pharmacy";
        eye = Create("MainCamera");
        eye->AddComponent<engine::Camera>()->isMain = true;
    }
    void TearDown() override {
        SceneFixture::TearDown();
        game::LocalizationService::ResetDomainState();
    }
    // Looks at the sign from a point.
    void LookFrom(const Vec3& at) {
        eye->GetTransform().SetPositionAndRotation(at, engine::LookRotation(Vec3(0, 3, 0) - at));
        Step();
    }
    game::WorldSign* sign = nullptr;
    engine::Object* eye = nullptr;
};

struct ViewCase {
    Vec3 from;
    bool doubleSided;
    bool shown;
};

TEST_F(WorldSignTest, ShowsOnlyInFrontWithinRangeAndWithNothingInBetween) {
    const ViewCase cases[] = {
        {{0, 1.7f, -10}, false, true},   // in front
        {{6, 1.7f, -6}, false, true},    // in front, at an angle
        {{0, 1.7f, 10}, false, false},   // behind the wall it hangs on
        {{0, 1.7f, 10}, true, true},     // a sign read from both sides
        {{0, 1.7f, -44}, false, true},
        {{0, 1.7f, -50}, false, false},  // out of range
    };
    for (const ViewCase& c : cases) {
        sign->doubleSided = c.doubleSided;
        LookFrom(c.from);
        EXPECT_EQ(sign->IsShown(), c.shown) << c.from.x << " " << c.from.z;
        EXPECT_EQ(sign->Label()->Enabled(), c.shown);
    }
    // A wall between the camera and the sign hides it.
    LookFrom({0, 1.7f, -10});
    engine::Object* wall = Create("Wall");
    wall->GetTransform().SetPosition({0, 2.4f, -5});
    wall->AddComponent<engine::BoxCollider>(Vec3(4, 5, 0.3f));
    Step(2);
    EXPECT_FALSE(sign->IsShown());
    sign->occluderMask = 0;  // nothing counts as a wall
    Step();
    EXPECT_TRUE(sign->IsShown());
}

TEST_F(WorldSignTest, LetteringKeepsItsSizeInMetresWithinItsPixelBounds) {
    LookFrom({0, 3, -5});
    const float near = sign->Label()->fontSize;
    LookFrom({0, 3, -10});
    const float far = sign->Label()->fontSize;
    EXPECT_NEAR(near, 2.0f * far, 0.01f * near);  // twice as far, half as tall
    LookFrom({0, 3, -0.5f});
    EXPECT_FLOAT_EQ(sign->Label()->fontSize, 96.0f);
    LookFrom({0, 3, -40});
    EXPECT_FLOAT_EQ(sign->Label()->fontSize, 12.0f);
}

TEST_F(WorldSignTest, TheTextFollowsTheLanguage) {
    auto config = std::make_shared<game::LocalizationConfig>();
    config->entries = {{"Pharmacy", "Аптека"}};
    game::LocalizationService::Initialize(config);
    game::LocalizationService::SetLanguage(game::GameLanguage::English, false);
    LookFrom({0, 1.7f, -10});
    EXPECT_EQ(sign->Label()->text, "Pharmacy");
    game::LocalizationService::SetLanguage(game::GameLanguage::Russian, false);
    EXPECT_EQ(sign->Label()->text, "Аптека");
    sign->text = "Open";  // a new text is translated at the next frame
    Step();
    EXPECT_EQ(sign->ShownText(), "Open");
}

}  // namespace
