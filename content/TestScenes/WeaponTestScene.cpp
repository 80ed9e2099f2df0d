/*
 * Builds a shooting range: marked surfaces that answer shots by material, loose crates, targets
 * that recover, and a player carrying every weapon definition. Two small components keep it alive
 * after the build, and both poll in Update instead of listening to events: one writes the current
 * weapon and its rounds to the HUD, the other compares a target's health with the frame before to
 * notice hits. The builder adds the impact system, then the range, then the player, and the ammo
 * label last, since it reads the player's controller.
 */
#include "content/TestScenes/WeaponTestScene.h"

#include <algorithm>
#include <string>

#include "content/Player/PlayerBuilder.h"
#include "content/Scenes/SceneUi.h"
#include "content/Weapons/PlayerWeapons.h"
#include "content/Weapons/WeaponDefinitions.h"
#include "content/World/GameLayers.h"
#include "content/World/Surfaces.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Rendering/Light.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/Mesh.h"
#include "engine/Rendering/MeshRenderer.h"
#include "engine/Rendering/RenderSettings.h"
#include "engine/UI/Text.h"
#include "game/Core/Damage/DamageReceiver.h"
#include "game/Core/Damage/Health.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "game/Weapons/RangedWeapon.h"

namespace content {

namespace {

using engine::Color;
using engine::Vec3;

// Position is the world centre and size the full extent. The object is returned so that the caller
// can mark its surface or add a body to it.
engine::Object* WeaponSceneSolid(engine::Scene& scene, const char* name, Vec3 center, Vec3 size, int layer, Color color) {
    engine::Object* o = scene.CreateObject(name);
    o->SetLayer(layer);
    o->GetTransform().SetPosition(center);
    o->GetTransform().SetLocalScale(size);
    o->AddComponent<engine::BoxCollider>();
    o->AddComponent<engine::MeshRenderer>(engine::Mesh::Cube(),
                                          engine::Material::Create(engine::ShaderKind::Lit, color, name));
    return o;
}

// Shows the current weapon and its rounds until the HUD does.
class AmmoLabel : public engine::Component {
public:
    engine::Ref<game::PlayerWeaponController> controller;
    engine::Ref<engine::Text> label;

    // Rewrites the text each frame, so switching, firing and reloading show without any events. If
    // the controller, label or inventory is missing, the old text stays.
    void Update() override {
        game::PlayerWeaponController* c = controller.Get();
        engine::Text* t = label.Get();
        if (!c || !t || !c->inventory) return;
        const game::WeaponDataPtr current = c->inventory->Current();
        std::string text = current ? current->displayName : "";
        // Null when the weapon in hand is not a ranged one; then the name stands alone. A gun with
        // 7 rounds loaded and 21 spare adds "  7 / 21".
        if (const game::RangedWeapon* gun = c->CurrentRanged()) {
            text += engine::Str("  {} / {}", gun->AmmoInMag(), gun->AmmoReserve());
            if (gun->IsReloading()) text += "  reloading";
        }
        t->text = text;
    }
};

// Turns red for a moment when hit and stands up again with full health when knocked out.
class Target : public engine::Component {
public:
    // Health and renderer sit on the same object and are looked up once. Taking the current health
    // as the baseline lets the first Update compare against a real value.
    void Start() override {
        health_ = GetComponent<game::Health>();
        renderer_ = GetComponent<engine::MeshRenderer>();
        if (game::Health* h = health_.Get()) {
            lastHealth_ = h->CurrentHealth();
        }
    }
    void Update() override {
        game::Health* h = health_.Get();
        engine::MeshRenderer* r = renderer_.Get();
        if (!h || !r) return;
        // A hit is any drop since the last frame, so two hits within one frame give a single
        // flash. This comes before the reset below, or a knockout blow would be refilled unseen
        // and never flash.
        if (h->CurrentHealth() < lastHealth_) flash_ = 0.15f;
        if (h->IsDead()) h->ResetToFull();
        // Stored after the reset: if the health at death were kept instead, the next hit on the
        // refilled target would not count as a drop.
        lastHealth_ = h->CurrentHealth();
        // Counts on below zero, which does no harm because a hit sets the timer afresh. With
        // frames of 0.02 s a hit stays red for 7 frames.
        flash_ -= engine::Time::DeltaTime();
        // The floor of 1 keeps a maximum health of zero from dividing by zero. Life drives the
        // green channel: full health gives 0.9 (yellow), half gives 0.5 (orange).
        const float life = h->CurrentHealth() / std::max(h->MaxHealth(), 1.0f);
        r->GetMaterial().SetMainColor(flash_ > 0.0f ? Color{1.0f, 0.15f, 0.1f, 1.0f}
                                                    : Color{0.9f, 0.8f * life + 0.1f, 0.2f, 1.0f});
    }

private:
    engine::Ref<game::Health> health_;
    engine::Ref<engine::MeshRenderer> renderer_;
    float lastHealth_ = 0.0f;
    float flash_ = 0.0f;
};

}  // namespace

// Returns the player, so that a caller building the scene directly can work with him.
engine::Object* BuildWeaponTestScene(engine::Scene& scene) {
    using L = GameLayers;
    GameLayers::Apply();

    engine::RenderSettings& rs = engine::RenderSettings::For(scene);
    rs.shadowDistance = 40.0f;
    engine::Object* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetRotation(engine::LookRotation(glm::normalize(Vec3(0.4f, -0.75f, 0.5f))));
    rs.sun = sun->AddComponent<engine::Light>();

    const Color concrete{0.55f, 0.55f, 0.52f, 1.0f};
    const Color brick{0.60f, 0.33f, 0.26f, 1.0f};
    // Shots and blows show what each thing is made of.
    AddImpactSystem(scene);
    MarkSurface(*WeaponSceneSolid(scene, "Ground", {0, -0.5f, 10}, {60, 1, 60}, L::Ground, Color{0.36f, 0.42f, 0.33f, 1.0f}),
                ImpactMaterial::Asphalt);
    // The list creates all four boxes before the loop marks them, so the brick-coloured walls give
    // the same impacts as the concrete cover.
    for (engine::Object* wall : {WeaponSceneSolid(scene, "BackWall", {0, 2.5f, 25}, {30, 5, 0.6f}, L::World, brick),
                                 WeaponSceneSolid(scene, "SideWallL", {-12, 1.5f, 12}, {0.5f, 3, 26}, L::World, brick),
                                 WeaponSceneSolid(scene, "SideWallR", {12, 1.5f, 12}, {0.5f, 3, 26}, L::World, brick),
                                 WeaponSceneSolid(scene, "Cover", {-4, 0.6f, 8}, {3, 1.2f, 0.4f}, L::World, concrete)}) {
        MarkSurface(*wall, ImpactMaterial::Concrete);
    }

    // Crates to push about.
    for (int i = 0; i < 6; ++i) {
        // Six crates 2 m apart, from x = -5 to x = 5, each turned 15 degrees further than the
        // last, from 0 to 75.
        const float x = -5.0f + 2.0f * static_cast<float>(i);
        engine::Object* crate =
            WeaponSceneSolid(scene, "Crate", {x, 0.4f, 14}, {0.8f, 0.8f, 0.8f}, L::Default, Color{0.62f, 0.45f, 0.25f, 1.0f});
        crate->GetTransform().SetRotation(engine::Euler(0, 15.0f * static_cast<float>(i), 0));
        // The rigidbody is what lets the crates be pushed; at 4 kg they are light enough to move
        // easily.
        crate->AddComponent<engine::Rigidbody>()->SetMass(4.0f);
        MarkSurface(*crate, ImpactMaterial::Wood);
    }
    // Targets with health.
    for (int i = 0; i < 3; ++i) {
        // Stands at x = -4, 0 and 4, 5 m in front of the back wall. Without a rigidbody a target
        // stays in place when hit.
        engine::Object* t = WeaponSceneSolid(scene, "Target", {-4.0f + 4.0f * static_cast<float>(i), 1.2f, 20}, {0.8f, 2.0f, 0.3f},
                                  L::Default, Color{0.9f, 0.9f, 0.2f, 1.0f});
        t->AddComponent<game::Health>();
        t->AddComponent<game::DamageReceiver>();
        // Finds its Health and renderer on this same object, and without either it does nothing.
        t->AddComponent<Target>();
        MarkSurface(*t, ImpactMaterial::Metal);
    }

    engine::Object* player = BuildPlayer(scene, {0, 0.05f, 0}, 0.0f);
    EquipPlayerWeapons(*player);
    auto* inventory = player->GetComponent<game::PlayerWeaponInventory>();
    for (const game::WeaponDataPtr& w : AllWeaponDefinitions()) {
        // Added without equipping, so filling the inventory does not change the weapon in hand.
        if (inventory) inventory->AddWithoutEquip(w);
    }

    engine::Object* canvas = MakeCanvas(scene, "WeaponHud", 10);
    MakeLabel(canvas->GetTransform(), "Crosshair", "+", 40, {0.5f, 0.5f}, {0, 0}, {60, 60},
              engine::TextAnchor::MiddleCenter, Color::White);
    // Anchored to the bottom right corner. The centre is 260 units in and the box 480 wide, so its
    // right edge keeps 20 units from the screen's edge, and right alignment makes longer text grow
    // inwards.
    engine::Text& ammo = MakeLabel(canvas->GetTransform(), "Ammo", "", 34, {1.0f, 0.0f}, {-260, 60}, {480, 60},
                                   engine::TextAnchor::MiddleRight, Color{1.0f, 0.92f, 0.7f, 1.0f});
    MakeLabel(canvas->GetTransform(), "Help",
              "Left fire, right aim, R reload, wheel / 1-5 / Q / Tab switch, console: give <weapon> [ammo]", 22,
              {0.5f, 1.0f}, {0, -40}, {1600, 40}, engine::TextAnchor::MiddleCenter, Color{1, 1, 1, 0.8f});
    // Needs no switching off while its references are set, because it reads them afresh in every
    // Update and skips the frame if one is empty.
    auto* shows = canvas->AddComponent<AmmoLabel>();
    shows->controller = player->GetComponent<game::PlayerWeaponController>();
    shows->label = &ammo;
    return player;
}

void RegisterWeaponTestScene() {
    engine::SceneManager::Register("WeaponTest", [](engine::Scene& scene) { BuildWeaponTestScene(scene); });
}

}  // namespace content
