/*
 * Sets up a small firefight: ground and crates that double as navmesh sources, a player with two
 * guns and one armed NPC facing him. The order matters: the NPC kinds are registered before one is
 * looked up, and the navmesh is built after its sources exist and before the NPC is spawned. A
 * failed step, such as a missing kind or navmesh, leaves the scene usable with less in it.
 */
#include "content/TestScenes/NpcTestScene.h"

#include "content/NPC/NpcTemplates.h"
#include "content/Player/PlayerBuilder.h"
#include "content/Scenes/SceneUi.h"
#include "content/Weapons/PlayerWeapons.h"
#include "content/Weapons/WeaponDefinitions.h"
#include "content/World/GameLayers.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"
#include "engine/Navigation/NavMeshSource.h"
#include "engine/Navigation/NavMeshSurface.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Rendering/Light.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/Mesh.h"
#include "engine/Rendering/MeshRenderer.h"
#include "engine/Rendering/RenderSettings.h"
#include "engine/UI/Text.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Player/PlayerWeaponInventory.h"

namespace content {

namespace {

using engine::Color;
using engine::Vec3;

// Makes a box from its world centre and full size; the collider and the unit cube both take their
// size from the object's scale.
engine::Object* NpcSceneSolid(engine::Scene& scene, const char* name, Vec3 center, Vec3 size, int layer,
                      Color color) {
    engine::Object* o = scene.CreateObject(name);
    o->SetLayer(layer);
    o->GetTransform().SetPosition(center);
    o->GetTransform().SetLocalScale(size);
    o->AddComponent<engine::BoxCollider>();
    o->AddComponent<engine::MeshRenderer>(engine::Mesh::Cube(),
                                          engine::Material::Create(engine::ShaderKind::Lit, color, name));
    return o;
}

}  // namespace

// Returns the player and the NPC for callers that build the scene directly; the NPC stays null
// when the "gangster" kind is not found.
NpcTestSceneObjects BuildNpcTestScene(engine::Scene& scene) {
    using L = GameLayers;
    GameLayers::Apply();
    // The time scale is global, so one set earlier would otherwise carry over into this scene.
    engine::Time::SetTimeScale(1.0f);
    // Also called on registration; repeated here so that the builder works when called without it.
    RegisterNpcContent();

    engine::RenderSettings& rs = engine::RenderSettings::For(scene);
    rs.shadowDistance = 50.0f;
    engine::Object* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetRotation(engine::LookRotation(glm::normalize(Vec3(0.35f, -0.8f, 0.45f))));
    rs.sun = sun->AddComponent<engine::Light>();

    const Vec3 groundSize{80.0f, 1.0f, 80.0f};
    engine::Object* ground =
        NpcSceneSolid(scene, "Ground", {0, -0.5f, 10}, groundSize, L::Ground, Color{0.38f, 0.45f, 0.33f, 1});
    // The source box is a unit box in the object's own space, so the scale stretches it to the
    // same 80 x 1 x 80 as the visible ground.
    ground->AddComponent<engine::NavMeshSource>()->SetBox(Vec3(0.0f), Vec3(1.0f),
                                                          engine::NavMesh::WalkableArea);
    const Color crate{0.62f, 0.45f, 0.25f, 1.0f};
    for (const Vec3& at : {Vec3(-5, 0.6f, 7), Vec3(4, 0.6f, 9), Vec3(-2, 0.6f, 18), Vec3(7, 0.6f, 20)}) {
        engine::Object* c = NpcSceneSolid(scene, "Crate", at, {1.6f, 1.2f, 1.2f}, L::World, crate);
        // Marked as not walkable, so that paths lead round the crates and not over them.
        c->AddComponent<engine::NavMeshSource>()->SetBox(Vec3(0.0f), Vec3(1.0f),
                                                         engine::NavMesh::NotWalkableArea);
    }
    auto* surface = scene.CreateObject("NavMesh")->AddComponent<engine::NavMeshSurface>();
    // Built by hand on the next line, not at the surface's start, so that the mesh is there before
    // the NPC is spawned below.
    surface->buildOnStart = false;
    if (!surface->BuildNavMesh()) engine::Log::Warning("NpcTestScene", "The navmesh could not be built.");

    NpcTestSceneObjects out;
    out.player = BuildPlayer(scene, {0, 0.05f, 0}, 0.0f);
    if (EquipPlayerWeapons(*out.player)) {
        if (auto* c = out.player->GetComponent<game::PlayerWeaponController>()) {
            // The shotgun goes in unequipped and the pistol is equipped after it, so the player
            // starts with the pistol in hand and the shotgun in reserve.
            if (auto* inv = c->inventory.Get())
                inv->AddWithoutEquip(WeaponDefinition(game::WeaponType::Shotgun));
            c->AddAndEquip(WeaponDefinition(game::WeaponType::Pistol));
        }
    }
    // Spawned 16 m along z from the player and turned by 180 degrees, so that the two face each
    // other.
    if (const NpcKind* kind = FindNpcKind("gangster")) out.npc = SpawnNpc(*kind, {0, 0, 16}, 180.0f);

    engine::Object* canvas = MakeCanvas(scene, "NpcTestHud", 10);
    MakeLabel(canvas->GetTransform(), "Crosshair", "+", 40, {0.5f, 0.5f}, {0, 0}, {60, 60},
              engine::TextAnchor::MiddleCenter, Color::White);
    MakeLabel(
        canvas->GetTransform(), "Help",
        "An armed gang member: a shot provokes it (left fire, R reload, 1-5 switch). Console: spawn <kind> [count]",
        22, {0.5f, 1.0f}, {0, -40}, {1600, 40}, engine::TextAnchor::MiddleCenter, Color{1, 1, 1, 0.8f});
    return out;
}

void RegisterNpcTestScene() {
    RegisterNpcContent();
    engine::SceneManager::Register("NpcTest", [](engine::Scene& scene) { BuildNpcTestScene(scene); });
}

}  // namespace content
