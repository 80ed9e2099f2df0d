/*
 * Builds a weapon rig under the player's camera and wires the aiming, recoil, inventory, view and
 * controller components to it. The camera is looked up first, and without one nothing is created.
 * Movement is split over nested objects, so whatever moves an outer one carries everything inside:
 * the hip holder contains the sway, the sway contains the switch pivot, and the pivot contains the
 * hand holders. The inventory has its fists before the view and the controller are added, and the
 * controller is then given the inventory, the view and the camera.
 */
#include "content/Weapons/PlayerWeapons.h"

#include "content/Weapons/WeaponDefinitions.h"
#include "content/Weapons/WeaponEffects.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Rendering/Camera.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "game/Weapons/WeaponAIM.h"
#include "game/Weapons/WeaponRecoil.h"
#include "game/Weapons/WeaponSwing.h"
#include "game/Weapons/WeaponView.h"

namespace content {

using namespace engine;

namespace {

// Poses in the camera's space: the weapon rests low on the right and comes to the middle, a
// little closer, to aim.
const Vec3 HipPosition{0.15f, -0.17f, 0.42f};
const Vec3 AimPosition{0.0f, -0.085f, 0.34f};

// The child takes its parent's layer, so the whole rig ends up on the camera's layer. The position
// is local to the parent, with no rotation of its own.
Object* Child(Object& parent, const char* name, const Vec3& position = Vec3(0.0f)) {
    Object* o = parent.GetScene().CreateObject(name, &parent.GetTransform());
    o->SetLayer(parent.Layer());
    o->GetTransform().SetLocalPose(position, QuatIdentity());
    return o;
}

Camera* PlayerCamera(Object& player) {
    if (auto* fps = player.GetComponent<game::FirstPersonController>()) {
        if (Object* eye = fps->PlayerCamera()) {
            if (auto* c = eye->GetComponent<Camera>()) return c;
        }
    }
    return player.GetComponentInChildren<Camera>(true);
}

}  // namespace

bool EquipPlayerWeapons(Object& player) {
    Camera* camera = PlayerCamera(player);
    if (!camera) {
        Log::Warning("PlayerWeapons", Str("'{}' has no camera to hold weapons in front of.", player.Name()));
        return false;
    }
    const auto& weapons = AllWeaponDefinitions();

    Object* rig = Child(camera->GetObject(), "WeaponRig");
    // The marker is a sibling of the hip holder, not its child, so the aim pose stays put while
    // the holder moves.
    Object* aimMarker = Child(*rig, "WeaponHolderAIM", AimPosition);
    Object* hip = Child(*rig, "WeaponHolder", HipPosition);
    // The sway bobs the weapon between the aim pose (the holder) and the switch dip (the pivot).
    Object* sway = Child(*hip, "WeaponSway");
    auto* swing = sway->AddComponent<game::WeaponSwing>();
    swing->fpc = player.GetComponent<game::FirstPersonController>();
    Object* pivot = Child(*sway, "WeaponSwitch");
    Object* hand = Child(*pivot, "RightHandHolder");
    // Offsets add up along the chain: at rest the pistol holder sits at (0.15, -0.15, 0.46) in
    // camera space, the hip position plus this offset.
    Object* pistolHolder = Child(*pivot, "PistolHolder", {0.0f, 0.02f, 0.04f});
    Object* rifleHolder = Child(*pivot, "RifleHolder", {-0.02f, 0.0f, 0.02f});
    Object* batHolder = Child(*pivot, "BatHolder", {0.04f, -0.04f, 0.08f});

    auto* aim = rig->AddComponent<game::WeaponAIM>();
    aim->weaponHolder = hip;
    aim->weaponHolderAIM = aimMarker;
    rig->AddComponent<game::WeaponRecoil>()->weaponAim = aim;

    auto* inventory = player.AddComponent<game::PlayerWeaponInventory>();
    inventory->fistData = WeaponDefinition(game::WeaponType::Fist);
    inventory->EquipFist();

    auto* view = player.AddComponent<game::WeaponView>();
    view->holder = hand;
    view->pistolHolder = pistolHolder;
    view->rifleHolder = rifleHolder;
    view->batHolder = batHolder;
    // Called once all four holders are assigned, so the view already has them when it initializes.
    view->Initialize(hand);

    auto* controller = player.AddComponent<game::PlayerWeaponController>();
    controller->inventory = inventory;
    controller->view = view;
    controller->playerCamera = camera;
    controller->catalog = weapons;
    controller->switchSfx = GetWeaponSounds().weaponSwitch;
    return true;
}

}  // namespace content
