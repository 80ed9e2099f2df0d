// Cameras: projection both ways, picking rays, the main camera, clamped tuning values.
#include "support/RenderFixture.h"
#include "engine/Core/SceneManager.h"

using namespace engine;

namespace {

class CameraTest : public testing_support::NullRenderFixture {};

TEST_F(CameraTest, WorldPointsLandWhereTheLensPutsThem) {
    Camera* cam = AddCamera(Vec3(0.0f, 0.0f, -10.0f), Vec3(0.0f));
    // The point looked at is the middle of the screen, 10 m in front.
    Vec3 s = cam->WorldToScreenPoint(Vec3(0.0f));
    EXPECT_NEAR(s.x, 320.0f, 1e-3f);
    EXPECT_NEAR(s.y, 180.0f, 1e-3f);
    EXPECT_NEAR(s.z, 10.0f, 1e-4f);
    // A point at the top edge of a 60 degree view: tan(30) * distance above the axis.
    Vec3 top = cam->WorldToScreenPoint(Vec3(0.0f, std::tan(30.0f * Deg2Rad) * 10.0f, 0.0f));
    EXPECT_NEAR(top.y, 360.0f, 1e-2f);
    // Right is +x on screen, and a point behind the camera reports a negative depth.
    EXPECT_GT(cam->WorldToScreenPoint(Vec3(1.0f, 0.0f, 0.0f)).x, 320.0f);
    EXPECT_LT(cam->WorldToScreenPoint(Vec3(0.0f, 0.0f, -20.0f)).z, 0.0f);
}

TEST_F(CameraTest, ScreenPointToRayHitsThePointThatWasProjected) {
    Camera* cam = AddCamera(Vec3(3.0f, 4.0f, -7.0f), Vec3(1.0f, 0.5f, 2.0f));
    cam->fieldOfView = 75.0f;
    const Vec3 points[] = {Vec3(1.0f, 0.5f, 2.0f), Vec3(-2.0f, 1.0f, 6.0f), Vec3(4.0f, -1.0f, 12.0f)};
    for (const Vec3& p : points) {
        Vec3 s = cam->WorldToScreenPoint(p);
        Ray ray = cam->ScreenPointToRay(Vec2(s));
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // The point lies on the ray.
        Vec3 toPoint = p - ray.origin;
        float along = glm::dot(toPoint, ray.direction);
        EXPECT_GT(along, 0.0f);
        EXPECT_NEAR(glm::distance(ray.GetPoint(along), p), 0.0f, 1e-3f);
        // And back: the screen point at that depth is the world point.
        EXPECT_NEAR(glm::distance(cam->ScreenToWorldPoint(s), p), 0.0f, 1e-3f);
    }
}

TEST_F(CameraTest, MainIsTheMarkedCameraElseTheFirstEnabled) {
    Object* a = Create("Overview");
    Camera* first = a->AddComponent<Camera>();
    Object* b = Create("Player View");
    Camera* second = b->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), first);
    second->isMain = true;
    EXPECT_EQ(Camera::Main(), second);
    b->SetActive(false);
    EXPECT_EQ(Camera::Main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    // The object's name marks it too.
    Camera* named = Create("MainCamera")->AddComponent<Camera>();
    first->SetEnabled(true);
    EXPECT_EQ(Camera::Main(), named);
}

TEST_F(CameraTest, OutOfRangeLensValuesAreClampedWhereRead) {
    Camera* cam = AddCamera(Vec3(0.0f), Vec3(0.0f, 0.0f, 1.0f));
    cam->fieldOfView = 400.0f;
    EXPECT_FLOAT_EQ(cam->FieldOfView(), 179.0f);
    cam->fieldOfView = NAN;
    EXPECT_FLOAT_EQ(cam->FieldOfView(), Camera::DefaultFieldOfView);
    cam->nearClipPlane = -1.0f;
    cam->farClipPlane = -5.0f;
    EXPECT_FLOAT_EQ(cam->NearClip(), 0.01f);
    EXPECT_GT(cam->FarClip(), cam->NearClip());
    EXPECT_TRUE(IsFinite(cam->WorldToScreenPoint(Vec3(0.0f, 0.0f, 5.0f))));
    cam->rect = {0.9f, -1.0f, 5.0f, NAN};
    EXPECT_FLOAT_EQ(cam->ViewportPixelOffset().x, 576.0f);
    EXPECT_NEAR(cam->ViewportPixelSize().x, 64.0f, 1e-3f);
    EXPECT_FLOAT_EQ(cam->ViewportPixelSize().y, 360.0f);
}

TEST_F(CameraTest, FrustumKeepsWhatIsInFrontAndDropsWhatIsBehind) {
    Camera* cam = AddCamera(Vec3(0.0f), Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(cam->IsVisible(Bounds(Vec3(0.0f, 0.0f, 5.0f), Vec3(1.0f))));
    EXPECT_FALSE(cam->IsVisible(Bounds(Vec3(0.0f, 0.0f, -5.0f), Vec3(1.0f))));
    EXPECT_FALSE(cam->IsVisible(Bounds(Vec3(0.0f, 0.0f, 0.05f), Vec3(0.02f))));  // before the near plane
    cam->orthographic = true;
    cam->orthographicSize = 2.0f;
    EXPECT_TRUE(cam->IsVisible(Bounds(Vec3(0.0f, 1.9f, 50.0f), Vec3(0.1f))));
    EXPECT_FALSE(cam->IsVisible(Bounds(Vec3(0.0f, 2.5f, 50.0f), Vec3(0.1f))));
}

}  // namespace
