/*
 * Builds a walled yard from scaled boxes, each seen and collided with, puts the first-person
 * player in it and lays a small HUD over the view. Registration stores a builder under the scene's
 * name; the builder sets up layers and light first, then the obstacles, then the player, and the
 * HUD last because its prompt label needs the player's interactor. From then on the label is
 * driven by the interactor's prompt event, not by a check every frame.
 */
#include "content/TestScenes/MovementTestScene.h"

#include <memory>

#include "content/Player/PlayerBuilder.h"
#include "content/Scenes/SceneUi.h"
#include "content/World/GameLayers.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Rendering/Light.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/Mesh.h"
#include "engine/Rendering/MeshRenderer.h"
#include "engine/Rendering/RenderSettings.h"
#include "engine/UI/Text.h"
#include "game/Interaction/DoorInteractable.h"
#include "game/Player/PlayerInteractor.h"

namespace content {

namespace {

using engine::Color;
using engine::Vec3;

// Shows the interactor's prompt ("Open Door") until the HUD does.
class PromptLabel : public engine::Component {
public:
    // Both references must be set before the component is enabled, because OnEnable is the one
    // place that subscribes.
    engine::Ref<game::PlayerInteractor> interactor;
    engine::Ref<engine::Text> label;

    // The handler captures a copy of the label reference, not this component, and resolves it on
    // each call, so a prompt that arrives after the text is gone does nothing. An empty prompt
    // clears the label instead of leaving a bare "[E] ".
    void OnEnable() override {
        if (game::PlayerInteractor* i = interactor.Get()) {
            engine::Ref<engine::Text> text = label;
            handle_ = i->PromptChanged.Subscribe([text](const std::string& prompt) {
                if (engine::Text* t = text.Get()) t->text = prompt.empty() ? "" : "[E] " + prompt;
            });
        }
    }
    // Pairs with OnEnable, so switching the component off and on does not leave two handlers
    // behind.
    void OnDisable() override {
        if (game::PlayerInteractor* i = interactor.Get()) i->PromptChanged.Unsubscribe(handle_);
    }

private:
    engine::EventHandle handle_ = 0;
};

// A box that is seen and collided with: unit mesh and collider scaled by the object.
engine::Object* Solid(engine::Scene& scene, const char* name, Vec3 center, Vec3 size, int layer, Color color,
                      engine::Transform* parent = nullptr) {
    // Position and scale are local: with no parent they are world values, with one they are
    // measured from it. Size is the full extent, so a box stands on the ground when its centre is
    // at half its height.
    engine::Object* o = scene.CreateObject(name, parent);
    o->SetLayer(layer);
    o->GetTransform().SetLocalPosition(center);
    o->GetTransform().SetLocalScale(size);
    o->AddComponent<engine::BoxCollider>();
    o->AddComponent<engine::MeshRenderer>(engine::Mesh::Cube(),
                                          engine::Material::Create(engine::ShaderKind::Lit, color, name));
    return o;
}

void BuildMovementTestScene(engine::Scene& scene) {
    using L = GameLayers;
    GameLayers::Apply();

    engine::RenderSettings& rs = engine::RenderSettings::For(scene);
    rs.shadowDistance = 40.0f;
    engine::Object* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetRotation(engine::LookRotation(glm::normalize(Vec3(0.5f, -0.7f, 0.3f))));
    auto* light = sun->AddComponent<engine::Light>();
    rs.sun = light;

    const Color concrete{0.55f, 0.55f, 0.52f, 1.0f};
    const Color brick{0.60f, 0.33f, 0.26f, 1.0f};
    // One unit thick with its centre at -0.5, so the top lies at y = 0, the level the other
    // heights are counted from.
    Solid(scene, "Ground", {0, -0.5f, 0}, {80, 1, 80}, L::Ground, Color{0.36f, 0.42f, 0.33f, 1.0f});

    // Walls round the yard.
    Solid(scene, "WallNorth", {0, 1.5f, 30}, {60, 3, 0.5f}, L::World, brick);
    Solid(scene, "WallSouth", {0, 1.5f, -30}, {60, 3, 0.5f}, L::World, brick);
    Solid(scene, "WallEast", {30, 1.5f, 0}, {0.5f, 3, 60}, L::World, brick);
    Solid(scene, "WallWest", {-30, 1.5f, 0}, {0.5f, 3, 60}, L::World, brick);

    // A crawl space: the ceiling's underside is 1.9 m up, too low to stand.
    Solid(scene, "CrawlRoof", {-8, 2.15f, 6}, {4, 0.5f, 6}, L::World, concrete);
    // The inner faces are at x = -10 and x = -6, flush with the roof's edges, which leaves a
    // passage 4 m wide. The tops at 2.4 m are level with the roof's top.
    Solid(scene, "CrawlWallL", {-10.25f, 1.2f, 6}, {0.5f, 2.4f, 6}, L::World, concrete);
    Solid(scene, "CrawlWallR", {-5.75f, 1.2f, 6}, {0.5f, 2.4f, 6}, L::World, concrete);

    // A step and a ledge 2 m high with stairs up to it.
    Solid(scene, "Step", {8, 0.15f, 0}, {3, 0.3f, 3}, L::Ground, concrete);
    for (int i = 0; i < 8; ++i) {
        // Each step is a full block from the ground up, 0.25 m higher than the last: i = 0 gives
        // 0.25 m, i = 7 gives 2.0 m, the height of the ledge.
        const float h = 0.25f * static_cast<float>(i + 1);
        Solid(scene, "Stair", {14, h * 0.5f, -4.0f + 0.5f * static_cast<float>(i)}, {3, h, 0.5f}, L::Ground, concrete);
    }
    Solid(scene, "Ledge", {14, 1.0f, 2.5f}, {3, 2.0f, 5}, L::Ground, concrete);

    // A door in a wall: the slab turns about its hinge.
    Solid(scene, "DoorWallL", {-3.5f, 1.5f, 12}, {5, 3, 0.3f}, L::World, brick);
    // The two wall pieces end at x = -1 and x = 1, and the lintel's underside is at 2.2 m, so the
    // opening is 2 m wide and as high as the slab.
    Solid(scene, "DoorWallR", {3.5f, 1.5f, 12}, {5, 3, 0.3f}, L::World, brick);
    Solid(scene, "DoorLintel", {0, 2.6f, 12}, {2, 0.8f, 0.3f}, L::World, brick);
    // The hinge is an unscaled parent at the slab's left edge. The slab's centre is half its width
    // (0.95) away, so turning the hinge swings the door about that edge and not about its middle.
    engine::Object* hinge = scene.CreateObject("DoorHinge");
    hinge->GetTransform().SetPosition({-0.95f, 0, 12});
    engine::Object* slab =
        Solid(scene, "Door", {0.95f, 1.1f, 0}, {1.9f, 2.2f, 0.08f}, L::World, Color{0.45f, 0.30f, 0.18f, 1.0f},
              &hinge->GetTransform());
    // Kept inactive while the door component is added, so that it wakes with its pivot and angle
    // already set.
    slab->SetActive(false);
    auto* door = slab->AddComponent<game::DoorInteractable>();
    door->doorPivot = hinge;
    door->openAngle = -100.0f;  // swings away from the yard
    slab->SetActive(true);

    // A parked car (a plain body until the vehicles arrive).
    engine::Object* car =
        Solid(scene, "ParkedCar", {6, 0.76f, 8}, {2.0f, 1.5f, 4.5f}, L::Vehicle, Color{0.15f, 0.30f, 0.65f, 1.0f});
    car->AddComponent<engine::Rigidbody>()->SetMass(1200.0f);

    engine::Object* player = BuildPlayer(scene, {0, 0.05f, -5}, 0.0f);

    engine::Object* canvas = MakeCanvas(scene, "MovementHud", 10);
    MakeLabel(canvas->GetTransform(), "Crosshair", "+", 40, {0.5f, 0.5f}, {0, 0}, {60, 60},
              engine::TextAnchor::MiddleCenter, Color::White);
    engine::Text& prompt = MakeLabel(canvas->GetTransform(), "Prompt", "", 36, {0.5f, 0.0f}, {0, 160}, {900, 60},
                                     engine::TextAnchor::MiddleCenter, Color{1.0f, 0.92f, 0.7f, 1.0f});
    MakeLabel(canvas->GetTransform(), "Help", "WASD move, mouse look, Shift sprint, C crouch (slide while sprinting), Space jump, E use",
              22, {0.5f, 1.0f}, {0, -40}, {1600, 40}, engine::TextAnchor::MiddleCenter, Color{1, 1, 1, 0.8f});
    auto* shows = canvas->AddComponent<PromptLabel>();
    // Switched off and on again so that OnEnable runs with both references in place. Had it run
    // only on creation, the interactor would have been empty and the prompt would never show.
    shows->SetEnabled(false);
    shows->interactor = player->GetComponent<game::PlayerInteractor>();
    shows->label = &prompt;
    shows->SetEnabled(true);
}

}  // namespace

void RegisterMovementTestScene() {
    engine::SceneManager::Register("MovementTest", [](engine::Scene& scene) { BuildMovementTestScene(scene); });
}

}  // namespace content
