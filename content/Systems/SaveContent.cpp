#include "content/Systems/SaveContent.h"

#include "content/Weapons/WeaponDefinitions.h"
#include "content/World/CityLayout.h"
#include "content/World/GameLayers.h"
#include "engine/Core/Object.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/Mesh.h"
#include "engine/Rendering/MeshRenderer.h"
#include "game/Interaction/SavePointInteractable.h"
#include "game/Systems/Save/SaveGameService.h"

namespace content {

const game::SaveGameConfigPtr& SaveConfig() {
    static const game::SaveGameConfigPtr config = [] {
        auto c = std::make_shared<game::SaveGameConfig>();
        c->weaponCatalog.assign(AllWeaponDefinitions().begin(), AllWeaponDefinitions().end());
        return game::SaveGameConfigPtr(std::move(c));
    }();
    return config;
}

game::SavePointInteractable* AddSavePoint(engine::Scene& scene, const engine::Vec3& floor, float yaw) {
    using engine::Color;
    const engine::Quat facing = engine::Euler(0, yaw, 0);
    engine::Object* root = scene.CreateObject("SavePointTerminal");
    root->SetActive(false);
    root->SetLayer(GameLayers::World);
    root->GetTransform().SetPositionAndRotation(floor, facing);
    // A kiosk as tall as a man, its lit screen at eye level, turned towards whoever comes in.
    engine::Object* stand = scene.CreateObject("Stand", &root->GetTransform());
    stand->SetLayer(GameLayers::World);
    stand->GetTransform().SetLocalPosition({0, 0.6f, 0});
    stand->GetTransform().SetLocalScale({0.7f, 1.2f, 0.45f});
    stand->AddComponent<engine::MeshRenderer>(
        engine::Mesh::Cube(), engine::Material::Create(engine::ShaderKind::Lit, Color{0.2f, 0.22f, 0.26f, 1}, "SavePointStand"));
    engine::Object* head = scene.CreateObject("Head", &root->GetTransform());
    head->SetLayer(GameLayers::World);
    head->GetTransform().SetLocalPosition({0, 1.47f, -0.02f});
    head->GetTransform().SetLocalRotation(engine::Euler(-10, 0, 0));
    head->GetTransform().SetLocalScale({0.74f, 0.56f, 0.08f});
    head->AddComponent<engine::MeshRenderer>(
        engine::Mesh::Cube(), engine::Material::Create(engine::ShaderKind::Lit, Color{0.12f, 0.13f, 0.15f, 1}, "SavePointHead"));
    engine::Object* screen = scene.CreateObject("Screen", &root->GetTransform());
    screen->SetLayer(GameLayers::World);
    screen->GetTransform().SetLocalPosition({0, 1.47f, 0.03f});
    screen->GetTransform().SetLocalRotation(engine::Euler(-10, 0, 0));
    screen->GetTransform().SetLocalScale({0.62f, 0.44f, 0.02f});
    screen->AddComponent<engine::MeshRenderer>(
        engine::Mesh::Cube(), engine::Material::Create(engine::ShaderKind::Unlit, Color{0.08f, 0.42f, 0.55f, 1}, "SavePointScreen"));
    // A bright bar under the screen reads as the kiosk's key from across the room.
    engine::Object* key = scene.CreateObject("Key", &root->GetTransform());
    key->SetLayer(GameLayers::World);
    key->GetTransform().SetLocalPosition({0, 1.05f, 0.235f});
    key->GetTransform().SetLocalScale({0.4f, 0.08f, 0.02f});
    key->AddComponent<engine::MeshRenderer>(
        engine::Mesh::Cube(), engine::Material::Create(engine::ShaderKind::Unlit, Color{1.0f, 0.78f, 0.2f, 1}, "SavePointKey"));
    // One box over the whole kiosk, for the interactor's ray.
    root->AddComponent<engine::BoxCollider>(engine::Vec3{0.74f, 1.75f, 0.45f}, engine::Vec3{0, 0.875f, 0});
    auto* point = root->AddComponent<game::SavePointInteractable>();
    point->saveConfig = SaveConfig();
    root->SetActive(true);
    return point;
}

int AddSavePoints(engine::Scene& scene, const CityLayout& city) {
    int added = 0;
    for (const NamedPoint& p : city.points) {
        if (p.name != "SavePoint") continue;
        // The point is where the player stands to use it; the kiosk is a step and a half
        // beyond, facing back at him, within his reach.
        const engine::Vec3 ahead = engine::Euler(0, p.yaw, 0) * engine::Vec3(0, 0, 1.7f);
        AddSavePoint(scene, p.position + ahead, p.yaw + 180.0f);
        ++added;
    }
    return added;
}

void RegisterSaveGame() { game::SaveGameService::InstallGateway(); }

}  // namespace content
