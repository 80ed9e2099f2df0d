/*
 * Fills a scene with a fixed set of props and returns the points and colours to sample in the
 * finished picture. Fog and shadow range are set first, then sun and camera, then shapes, line,
 * trail, particles and decal. Some sample points are computed from the placement values (sky, box
 * faces, shadow); others are literals (line, fire, far ground) that must be edited along with
 * their objects. Everything is added to what the scene already holds.
 */
#include "engine/Rendering/RenderTestScene.h"

#include <cmath>

#include "engine/Core/Component.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Time.h"
#include "engine/Core/Transform.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/Decal.h"
#include "engine/Rendering/Light.h"
#include "engine/Rendering/LineRenderer.h"
#include "engine/Rendering/MeshRenderer.h"
#include "engine/Rendering/ParticleSystem.h"
#include "engine/Rendering/RenderSettings.h"
#include "engine/Rendering/TrailRenderer.h"

namespace engine {
namespace {

// Moves its object round a circle in the x-z plane, so the trail has something to follow.
class Orbiter : public Component {
public:
    Orbiter(Vec3 centre, float radius, float speed) : centre_(centre), radius_(radius), speed_(speed) {}
    // The position is computed from game time rather than added up per frame, so the frame rate
    // does not change the path. At speed 2.2 a circle takes 2 pi / 2.2, about 2.86 seconds, and
    // the height goes through two waves of 0.25 m in that time.
    void Update() override {
        float a = Time::GameTime() * speed_;
        GetTransform().SetPosition(
            centre_ + Vec3(std::cos(a) * radius_, 0.25f * std::sin(a * 2.0f), std::sin(a) * radius_));
    }

private:
    Vec3 centre_;
    float radius_, speed_;
};

// Each shape gets a Lit material created for it, so a caller can change the smoothness through the
// returned renderer without touching other shapes.
MeshRenderer* AddShape(Scene& scene, const char* name, const std::shared_ptr<const Mesh>& mesh,
                       const Vec3& pos, const Vec3& scale, const Color& color, float yaw = 0.0f) {
    Object* o = scene.CreateObject(name);
    o->GetTransform().SetLocalPosition(pos);
    o->GetTransform().SetLocalScale(scale);
    o->GetTransform().SetLocalRotation(Euler(0.0f, yaw, 0.0f));
    auto* r = o->AddComponent<MeshRenderer>(mesh, Material::Create(ShaderKind::Lit, color, name));
    return r;
}

}  // namespace

RenderTestLayout BuildRenderTestScene(Scene& scene) {
    RenderTestLayout layout;
    RenderSettings& rs = RenderSettings::For(scene);
    rs.fog = true;
    rs.fogMode = FogMode::Linear;
    // The red box and the ground points beside it lie less than 25 m from the camera, so their
    // sampled colours carry no fog.
    rs.fogStart = 25.0f;
    rs.fogEnd = 160.0f;
    // Sharing the sky's horizon colour lets the far blocks merge into the sky.
    rs.fogColor = rs.horizonColor;
    rs.shadowDistance = 45.0f;

    // The sun comes from the left, high and slightly from behind the camera.
    Object* sun = scene.CreateObject("Sun");
    Vec3 sunDir = glm::normalize(Vec3(0.6f, -0.62f, 0.2f));
    sun->GetTransform().SetRotation(LookRotation(sunDir));
    auto* light = sun->AddComponent<Light>();
    light->intensity = 1.1f;
    light->shadowStrength = 0.85f;
    rs.sun = light;

    Object* camObj = scene.CreateObject("Main Camera");
    Vec3 camPos(0.0f, 3.0f, -9.0f);
    camObj->GetTransform().SetPosition(camPos);
    camObj->GetTransform().SetRotation(LookRotation(Vec3(0.0f, 0.9f, 0.0f) - camPos));
    auto* cam = camObj->AddComponent<Camera>();
    // The sky direction below takes half of this angle as 30 degrees, so change both together.
    // tan(30) * 0.8 = 0.46 is about 25 degrees above the view axis, which itself dips 13 degrees,
    // leaving about 12 above the horizontal.
    cam->fieldOfView = 60.0f;
    layout.camera = cam;
    // Four fifths of the way up the view: above every roof in the scene.
    layout.skyDirection = glm::normalize(camObj->GetTransform().Forward() +
                                         camObj->GetTransform().Up() * (std::tan(30.0f * Deg2Rad) * 0.8f));
    // 149 m down the street from the camera, where the linear fog is (149 - 25) / (160 - 25),
    // about 0.92.
    layout.farGround = Vec3(0.0f, 0.0f, 140.0f);

    AddShape(scene, "Ground", Mesh::Plane(), Vec3(0.0f), Vec3(100.0f, 1.0f, 100.0f),
             Color{0.46f, 0.50f, 0.42f, 1.0f})
        ->castShadows = false;

    // The red box, turned so the camera sees a sunlit face and a face in its own shade.
    const float yaw = 35.0f;
    const float half = 0.75f;
    Color red{0.85f, 0.08f, 0.06f, 1.0f};
    Vec3 boxCentre(0.0f, half, 0.0f);
    MeshRenderer* box = AddShape(scene, "RedBox", Mesh::Cube(), boxCentre, Vec3(half * 2.0f), red, yaw);
    box->GetMaterial().SetFloat("_Smoothness", 0.2f);
    Quat q = Euler(0.0f, yaw, 0.0f);
    layout.redBoxColor = red;
    // The normals are turned by the same rotation as the box, and the extra 0.01 m keeps both
    // points just off the surface.
    layout.redBoxLitFace = boxCentre + (q * Vec3(0.0f, 0.0f, -1.0f)) * (half + 0.01f);
    layout.redBoxShadedFace = boxCentre + (q * Vec3(1.0f, 0.0f, 0.0f)) * (half + 0.01f);
    // Where the sun's ray through the top of the box meets the ground, and its mirror image
    // across the camera's axis (as far from the camera, so fog treats both alike).
    Vec3 top(0.0f, half * 2.0f, 0.0f);
    // Follows the sun's ray until it has dropped 1.5 m: x = 1.5 * 0.6 / 0.62 = 1.45 and z = 1.5 *
    // 0.2 / 0.62 = 0.48. That is clear of the box, whose corners reach 1.06 m from its centre. The
    // direction's y is the divisor, so it must stay negative.
    layout.groundInShadow = top + sunDir * (top.y / -sunDir.y);
    layout.groundInShadow.y = 0.0f;
    layout.groundInSun = Vec3(-layout.groundInShadow.x, 0.0f, layout.groundInShadow.z);

    AddShape(scene, "BlueBox", Mesh::Cube(), Vec3(4.5f, 1.5f, 6.0f), Vec3(2.0f, 3.0f, 2.0f),
             Color{0.15f, 0.3f, 0.8f, 1.0f}, -20.0f);
    AddShape(scene, "YellowBox", Mesh::Cube(), Vec3(-5.5f, 0.6f, 7.0f), Vec3(1.2f),
             Color{0.95f, 0.8f, 0.15f, 1.0f}, 10.0f);
    AddShape(scene, "Sphere", Mesh::Sphere(), Vec3(2.6f, 0.5f, 3.5f), Vec3(1.0f),
             Color{0.9f, 0.9f, 0.92f, 1.0f})
        ->GetMaterial()
        .SetFloat("_Smoothness", 0.8f);
    AddShape(scene, "Pedestrian", Mesh::Capsule(), Vec3(-2.4f, 0.9f, 1.4f), Vec3(0.6f, 0.9f, 0.6f),
             Color{0.2f, 0.65f, 0.6f, 1.0f});
    AddShape(scene, "Post", Mesh::Cylinder(), Vec3(-3.9f, 1.25f, 0.9f), Vec3(0.15f, 1.25f, 0.15f),
             Color{0.3f, 0.3f, 0.32f, 1.0f});

    // Blocks down the street, fading into the fog.
    for (int i = 0; i < 12; ++i) {
        float z = 14.0f + static_cast<float>(i) * 12.0f;
        // (i * 7) % 5 runs 0, 2, 4, 1, 3, so heights cycle through 6, 12, 18, 9 and 15 m. Blocks
        // are 9 m deep and 12 m apart, leaving gaps of 3 m.
        float h = 6.0f + static_cast<float>((i * 7) % 5) * 3.0f;
        Color c{0.55f + 0.04f * static_cast<float>(i % 3), 0.52f, 0.5f, 1.0f};
        AddShape(scene, "BlockL", Mesh::Cube(), Vec3(-11.0f, h * 0.5f, z), Vec3(8.0f, h, 9.0f), c);
        AddShape(scene, "BlockR", Mesh::Cube(), Vec3(11.0f, h * 0.5f, z + 4.0f), Vec3(8.0f, h, 9.0f), c);
    }

    // A line across the foreground, opaque on the left and fading to the right.
    Object* lineObj = scene.CreateObject("Line");
    auto* line = lineObj->AddComponent<LineRenderer>();
    Color magenta{1.0f, 0.0f, 1.0f, 1.0f};
    line->SetPositions({Vec3(-3.0f, 0.35f, -3.0f), Vec3(0.0f, 0.35f, -3.2f), Vec3(3.0f, 0.35f, -3.0f)});
    line->SetWidth(0.12f, 0.12f);
    // A single colour key keeps the hue constant, while alpha holds 1 up to the middle and then
    // falls to 0.1 at the right end.
    line->colorGradient.SetKeys({{0.0f, magenta}}, {{0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 0.1f}});
    // Midpoint of the first segment, a quarter of the way along the line, so alpha is still 1
    // here.
    layout.linePoint = Vec3(-1.5f, 0.35f, -3.1f);
    layout.fire = Vec3(-4.6f, 0.6f, -0.5f);
    layout.lineColor = magenta;

    // A marker circling on the right with a cyan trail.
    Object* marker = scene.CreateObject("TrailMarker");
    marker->AddComponent<Orbiter>(Vec3(3.3f, 0.7f, -1.0f), 1.0f, 2.2f);
    auto* markerShape = marker->AddComponent<MeshRenderer>(
        Mesh::Sphere(), Material::Create(ShaderKind::Unlit, Color::White, "Marker"));
    markerShape->castShadows = false;
    marker->GetTransform().SetLocalScale(Vec3(0.15f));
    auto* trail = marker->AddComponent<TrailRenderer>();
    // At 2.2 radians per second the trail spans 2.64 radians, about 151 degrees, so it never
    // closes the circle.
    trail->time = 1.2f;
    trail->startWidth = 0.12f;
    trail->endWidth = 0.0f;
    trail->startColor = Color{0.2f, 1.0f, 1.0f, 0.9f};
    trail->endColor = Color{0.2f, 1.0f, 1.0f, 0.0f};
    trail->minVertexDistance = 0.05f;
    layout.trailColor = trail->startColor;

    // Sparks and smoke from a brazier on the left.
    Object* fire = scene.CreateObject("Fire");
    fire->GetTransform().SetPosition(Vec3(-4.6f, 0.1f, -0.5f));
    // Turns the forward axis straight up. The second vector is needed because an up hint parallel
    // to forward would leave the roll undefined.
    fire->GetTransform().SetRotation(LookRotation(Vec3Up(), Vec3Forward()));
    auto* sparks = fire->AddComponent<ParticleSystem>();
    // Fixed seeds make the random particle values repeatable, which keeps pictures comparable
    // between runs.
    sparks->SetSeed(7);
    sparks->startLifetime = {0.6f, 1.2f};
    sparks->startSpeed = {2.0f, 4.0f};
    sparks->startSize = {0.06f, 0.12f};
    sparks->startColor = Color{1.0f, 0.75f, 0.2f, 1.0f};
    sparks->startColor2 = Color{1.0f, 0.35f, 0.05f, 1.0f};
    sparks->gravityModifier = 0.6f;
    sparks->rateOverTime = 60.0f;
    sparks->shapeAngle = 20.0f;
    sparks->shapeRadius = 0.2f;
    sparks->colorOverLifetime = Gradient::TwoColor(Color::White, Color::White.WithAlpha(0.0f));
    sparks->material = Material::Create(ShaderKind::Additive, Color::White, "Sparks");
    sparks->bursts.push_back({0.0f, 40, 0, 1.0f, 1.0f});

    // Parented to the fire and given no transform of its own, so it takes over the emitter's
    // position and upward turn.
    Object* smokeObj = scene.CreateObject("Smoke", &fire->GetTransform());
    auto* smoke = smokeObj->AddComponent<ParticleSystem>();
    smoke->SetSeed(11);
    smoke->startLifetime = {1.5f, 2.5f};
    smoke->startSpeed = {0.6f, 1.2f};
    smoke->startSize = {0.5f, 0.9f};
    smoke->startRotation = {0.0f, 360.0f};
    smoke->angularVelocity = {-40.0f, 40.0f};
    smoke->startColor = Color{0.35f, 0.35f, 0.36f, 0.55f};
    smoke->startColor2 = Color{0.5f, 0.5f, 0.5f, 0.45f};
    smoke->rateOverTime = 14.0f;
    smoke->shapeAngle = 12.0f;
    smoke->shapeRadius = 0.3f;
    smoke->sizeOverLifetime = Curve::Linear(0.6f, 2.0f);
    smoke->colorOverLifetime = Gradient::TwoColor(Color::White, Color::White.WithAlpha(0.0f));

    // A dark stain on the ground by the box.
    Object* stain = scene.CreateObject("Stain");
    stain->GetTransform().SetPosition(Vec3(-1.1f, 0.005f, -1.6f));
    // Forward points straight down at the ground, so here too the up hint has to be horizontal.
    stain->GetTransform().SetRotation(LookRotation(Vec3Down(), Vec3Forward()));
    stain->AddComponent<Decal>(Material::Create(ShaderKind::Lit, Color{0.25f, 0.02f, 0.02f, 0.85f}, "Stain"),
                               Vec2(0.9f));

    return layout;
}

}  // namespace engine
