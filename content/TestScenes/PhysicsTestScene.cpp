/*
 * Drops stacks of boxes and a ball onto a floor and reports how well the boxes come to rest. The
 * builder empties the shared Boxes() list and refills it with a ref and an ideal height for each
 * box; the dump later compares those heights with the real ones. Registration ties the two
 * together, and the dump adds nothing unless this scene is the active one.
 */
#include "content/TestScenes/PhysicsTestScene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Physics/SphereCollider.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/Light.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/Mesh.h"
#include "engine/Rendering/MeshRenderer.h"
#include "engine/Rendering/RenderSettings.h"

namespace content {
namespace {

using engine::Color;
using engine::Vec3;

constexpr const char* SceneName = "PhysicsTest";
// Also the size of the colour table in BuildPhysicsTestScene, and the x formula there is centred
// for three stacks (-3, 0 and 3), so a new count needs both changed.
constexpr int Stacks = 3;
constexpr int BoxesPerStack = 5;
constexpr float BoxSize = 1.0f;
constexpr float RestTolerance = 0.05f;  // metres a settled box may sit off its ideal height

// The boxes of the scene that was built last, with the height each would rest at in a perfect
// stack. Read by the state dump; refs read empty once the scene is gone.
struct Watched {
    engine::Ref<engine::Rigidbody> body;
    // World height of the box's centre, not of its underside.
    float expected;
};
std::vector<Watched>& Boxes() {
    static std::vector<Watched> boxes;
    return boxes;
}

engine::Object* Shape(engine::Scene& scene, const std::string& name, const Vec3& pos, const Vec3& size,
                      const std::shared_ptr<const engine::Mesh>& mesh, Color color) {
    engine::Object* o = scene.CreateObject(name);
    o->GetTransform().SetPosition(pos);
    o->GetTransform().SetLocalScale(size);
    o->AddComponent<engine::MeshRenderer>(mesh, engine::Material::Create(engine::ShaderKind::Lit, color, name));
    return o;
}

void BuildPhysicsTestScene(engine::Scene& scene) {
    engine::RenderSettings& rs = engine::RenderSettings::For(scene);
    engine::Object* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetRotation(engine::LookRotation(glm::normalize(Vec3(0.5f, -0.7f, 0.3f))));
    rs.sun = sun->AddComponent<engine::Light>();

    engine::Object* cam = scene.CreateObject("Main Camera");
    const Vec3 eye(0.0f, 4.0f, -12.0f);
    cam->GetTransform().SetPositionAndRotation(eye, engine::LookRotation(Vec3(0.0f, 2.0f, 0.0f) - eye));
    cam->AddComponent<engine::Camera>();

    engine::Object* floor = Shape(scene, "Floor", {0, -0.5f, 0}, {40, 1, 40}, engine::Mesh::Cube(),
                                  Color{0.45f, 0.47f, 0.42f, 1.0f});
    floor->AddComponent<engine::BoxCollider>();

    // Each stack starts with small gaps and a little offset, so the boxes fall, land on one
    // another and have to settle rather than start at rest.
    Boxes().clear();
    const Color colors[Stacks] = {{0.75f, 0.30f, 0.25f, 1.0f}, {0.30f, 0.55f, 0.75f, 1.0f}, {0.85f, 0.70f, 0.25f, 1.0f}};
    for (int s = 0; s < Stacks; ++s) {
        const float x = (static_cast<float>(s) - 1.0f) * 3.0f;
        for (int i = 0; i < BoxesPerStack; ++i) {
            const float fi = static_cast<float>(i);
            // Even boxes sit 0.03 to the left and odd ones 0.03 to the right, so neighbours are
            // 0.06 out of line. Centres start at 0.6, 1.75, 2.9, 4.05 and 5.2 and should end at
            // 0.5, 1.5, 2.5, 3.5 and 4.5, so the top box drops 0.7 m.
            const Vec3 pos(x + 0.03f * ((i % 2) ? 1.0f : -1.0f), 0.6f + fi * (BoxSize + 0.15f), 0.0f);
            engine::Object* box = Shape(scene, "Box" + std::to_string(s) + "_" + std::to_string(i), pos, Vec3(BoxSize),
                                        engine::Mesh::Cube(), colors[s]);
            box->AddComponent<engine::BoxCollider>();
            auto* rb = box->AddComponent<engine::Rigidbody>();
            rb->SetMass(10.0f);
            Boxes().push_back({engine::Ref<engine::Rigidbody>(rb), BoxSize * (0.5f + fi)});
        }
    }
    // The ball stands clear of the right-hand stack and is not put into Boxes(), so it has no part
    // in the settled figure.
    engine::Object* ball = Shape(scene, "Ball", {6.0f, 3.0f, 0.5f}, Vec3(1.0f), engine::Mesh::Sphere(),
                                 Color{0.9f, 0.9f, 0.9f, 1.0f});
    ball->AddComponent<engine::SphereCollider>(0.5f);
    ball->AddComponent<engine::Rigidbody>()->SetMass(2.0f);
}

void DumpFigures(engine::DumpValue& root) {
    engine::Scene& scene = engine::SceneManager::Active();
    // The provider stays registered while other scenes run, so this check keeps the figures out of
    // their dumps.
    if (scene.Name() != SceneName) return;
    engine::DumpValue& out = root["physicsTest"];
    bool allAsleep = true;
    float worst = 0.0f;
    int count = 0;
    for (const Watched& w : Boxes()) {
        engine::Rigidbody* rb = w.body.Get();
        // A box that no longer exists is left out of the list and of boxCount.
        if (!rb) continue;
        const Vec3 p = rb->GetTransform().Position();
        const float error = std::fabs(p.y - w.expected);
        engine::DumpValue box;
        box["name"] = rb->GetObject().Name();
        box["restHeight"] = p.y;
        box["expectedHeight"] = w.expected;
        box["sleeping"] = rb->IsSleeping();
        out["boxes"].Append(std::move(box));
        allAsleep = allAsleep && rb->IsSleeping();
        worst = std::max(worst, error);
        ++count;
    }
    out["boxCount"] = count;
    out["maxHeightError"] = worst;
    // Without the count test an empty list would pass, since allAsleep starts true and worst
    // starts at 0. A box resting at 1.54 where 1.5 is expected is 0.04 off and passes; at 1.56 it
    // fails. Sideways drift is not measured.
    out["settled"] = count > 0 && allAsleep && worst <= RestTolerance;
    if (engine::PhysicsWorld* world = scene.GetSystem<engine::PhysicsWorld>()) {
        out["bodies"] = world->BodyCount();
        out["awakeBodies"] = world->AwakeBodyCount();
    }
}

}  // namespace

void RegisterPhysicsTestScene() {
    engine::SceneManager::Register(SceneName, [](engine::Scene& scene) { BuildPhysicsTestScene(scene); });
    // Registering again replaces the figures rather than adding a second copy.
    static int provider = -1;
    if (provider >= 0) engine::StateDump::RemoveProvider(provider);
    provider = engine::StateDump::AddProvider("physicsTest", DumpFigures);
}

}  // namespace content
