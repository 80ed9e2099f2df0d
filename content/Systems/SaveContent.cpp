#include "content/Systems/SaveContent.h"

#include <string>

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

namespace {

// One box of the kiosk, its place, turn and size in the kiosk's space.
void AddPart(engine::Scene& scene, engine::Object& root, const char* name, const engine::Vec3& at, float pitch,
             const engine::Vec3& size, engine::ShaderKind shader, const engine::Color& color) {
    engine::Object* part = scene.CreateObject(name, &root.GetTransform());
    part->SetLayer(GameLayers::World);
    part->GetTransform().SetLocalPosition(at);
    part->GetTransform().SetLocalRotation(engine::Euler(pitch, 0, 0));
    part->GetTransform().SetLocalScale(size);
    part->AddComponent<engine::MeshRenderer>(engine::Mesh::Cube(),
                                             engine::Material::Create(shader, color, std::string("SavePoint") + name));
}

}  // namespace

game::SavePointInteractable* AddSavePoint(engine::Scene& scene, const engine::Vec3& floor, float yaw) {
    using engine::Color;
    using engine::ShaderKind;
    engine::Object* root = scene.CreateObject("SavePointKiosk");
    root->SetActive(false);
    root->SetLayer(GameLayers::World);
    root->GetTransform().SetPositionAndRotation(floor, engine::Euler(0, yaw, 0));
    // A kiosk as tall as a man, its lit screen at eye level, turned towards whoever comes in;
    // the bright bar under the screen reads as its key from across the room.
    AddPart(scene, *root, "Stand", {0, 0.6f, 0}, 0, {0.7f, 1.2f, 0.45f}, ShaderKind::Lit, Color{0.2f, 0.22f, 0.26f, 1});
    AddPart(scene, *root, "Head", {0, 1.47f, -0.02f}, -10, {0.74f, 0.56f, 0.08f}, ShaderKind::Lit,
            Color{0.12f, 0.13f, 0.15f, 1});
    AddPart(scene, *root, "Screen", {0, 1.47f, 0.03f}, -10, {0.62f, 0.44f, 0.02f}, ShaderKind::Unlit,
            Color{0.08f, 0.42f, 0.55f, 1});
    AddPart(scene, *root, "Key", {0, 1.05f, 0.235f}, 0, {0.4f, 0.08f, 0.02f}, ShaderKind::Unlit,
            Color{1.0f, 0.78f, 0.2f, 1});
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
