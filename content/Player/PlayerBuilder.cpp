#include "content/Player/PlayerBuilder.h"

#include <cstdint>

#include "content/Characters/CharacterBuilder.h"
#include "content/World/GameLayers.h"
#include "content/World/Surfaces.h"
#include "content/Audio/GameSounds.h"
#include "engine/Audio/AudioListener.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/LayerMask.h"
#include "engine/Rendering/Camera.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/CameraSystem/CameraRecoilModifier.h"
#include "game/CameraSystem/CameraShakeModifier.h"
#include "game/Core/Physics/RagdollController.h"
#include "game/Core/Physics/CharacterImpulseMotor.h"
#include "game/Core/Physics/ImpulseRouter.h"
#include "game/Player/PlayerInteractor.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"

namespace content {

namespace {
constexpr float EyeHeight = 1.6f;
constexpr float CapsuleRadius = 0.4f;
constexpr float CapsuleHeight = 2.0f;
// The player is never seen in first person; his body after a death or an arrest wears this look.
constexpr std::uint32_t PlayerLookSeed = 7;

// The body left behind by a death: the player's look with ragdoll parts, limp from the start of
// the sequence (hips on the ragdoll layer, the other parts on the light one).
engine::Object* BuildDeathRagdoll(engine::Scene& scene) {
    using L = GameLayers;
    CharacterBuildOptions options;
    options.ragdoll = true;
    options.layer = L::RagdollLight;
    engine::Object* root = BuildCharacter(scene, MakeCharacterLook(CharacterRole::Civilian, PlayerLookSeed), options,
                                          "PlayerDeathRagdoll");
    if (!root) return nullptr;
    root->SetActive(false);
    root->SetLayerRecursively(L::RagdollLight);
    if (auto* rig = root->GetComponentInChildren<engine::HumanoidRig>(true)) {
        if (engine::Object* hips = rig->BoneObject(engine::HumanoidBone::Hips)) hips->SetLayer(L::Ragdoll);
    }
    root->AddComponent<game::RagdollController>();
    root->SetActive(true);
    return root;
}

// The player standing handcuffed after an arrest (the humanoid animator's "IsArrested" pose).
engine::Object* BuildArrestedFigure(engine::Scene& scene) {
    CharacterBuildOptions options;
    options.ragdoll = false;
    options.layer = GameLayers::Character;
    return BuildCharacter(scene, MakeCharacterLook(CharacterRole::Civilian, PlayerLookSeed), options,
                          "PlayerArrestedFigure");
}

const engine::Template& DeathRagdollTemplate() {
    static const engine::Template& t = engine::TemplateRegistry::Register("PlayerDeathRagdoll", BuildDeathRagdoll);
    return t;
}

const engine::Template& ArrestedFigureTemplate() {
    static const engine::Template& t = engine::TemplateRegistry::Register("PlayerArrestedFigure", BuildArrestedFigure);
    return t;
}
}  // namespace

engine::Object* BuildPlayer(engine::Scene& scene, engine::Vec3 position, float yaw) {
    using L = GameLayers;
    if (!engine::IsFinite(position)) position = engine::Vec3(0.0f);
    if (!engine::IsFinite(yaw)) yaw = 0.0f;

    engine::Object* player = scene.CreateObject("Player");
    // Everything is wired before the components wake up, so their look-ups find it all.
    player->SetActive(false);
    player->SetLayer(L::Player);
    player->GetTransform().SetPositionAndRotation(position, engine::Euler(0.0f, yaw, 0.0f));

    auto* capsule = player->AddComponent<engine::CharacterController>();
    capsule->height = CapsuleHeight;
    capsule->radius = CapsuleRadius;
    capsule->center = engine::Vec3(0.0f, CapsuleHeight * 0.5f, 0.0f);
    // People block him but are no ground: landing on a head he slides off, and a fall ends in
    // the street.
    capsule->groundLayers = engine::LayerMask::AllLayers & ~L::Mask({L::Character});

    engine::Object* feet = scene.CreateObject("GroundCheck", &player->GetTransform());
    engine::Object* head = scene.CreateObject("CameraParent", &player->GetTransform());
    head->GetTransform().SetLocalPosition({0.0f, EyeHeight, 0.0f});
    engine::Object* eye = scene.CreateObject("PlayerCamera", &head->GetTransform());
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->isMain = true;
    camera->nearClipPlane = 0.05f;
    eye->AddComponent<engine::AudioListener>();
    for (engine::Object* o : {feet, head, eye}) o->SetLayer(L::Player);

    auto* state = player->AddComponent<game::PlayerState>();
    state->recoveryConfig = game::RecoveryConfig{};
    state->ragdollPrefaba = &DeathRagdollTemplate();
    state->arrestedNpcPrefab = &ArrestedFigureTemplate();
    // The WASTED and BUSTED camera keeps clear of buildings, cars and street furniture; people
    // walking past may cross it.
    state->deathCameraCollisionMask = L::Environment | L::Mask({L::Default, L::Vehicle, L::Props, L::PropsAfterHit});
    // respawnPoint stays unset: the state takes the scene's "HospitalRespawnPoint" (a parent of
    // every hospital door) when it wakes up.
    player->AddComponent<game::CharacterImpulseMotor>();
    // Blasts and shots push the player through his motor.
    player->AddComponent<game::ImpulseRouter>();
    auto* controller = player->AddComponent<game::FirstPersonController>();
    controller->groundCheck = feet;
    controller->playerCamera = eye;
    controller->cameraParent = head;
    controller->groundMask = L::Environment | L::Mask({L::Default, L::Vehicle, L::Props, L::PropsAfterHit});
    controller->vehicleMask = L::Mask({L::Vehicle});
    auto* interactor = player->AddComponent<game::PlayerInteractor>();
    // Flesh to the impact system; he bleeds on the ground when hurt.
    MarkSurface(*player, ImpactMaterial::Flesh);
    AddBloodDrops(*player);
    interactor->interactMask = engine::LayerMask::AllLayers & ~L::Mask({L::Player, L::IgnoreRaycast});
    // His voice, his steps and the music of the death and arrest sequences.
    AddPlayerAudio(*player);

    player->SetActive(true);

    if (game::CameraManager* rig = game::CameraManager::Instance()) {
        engine::Object& o = rig->GetObject();
        if (!o.GetComponent<game::CameraRecoilModifier>()) o.AddComponent<game::CameraRecoilModifier>();
        if (!o.GetComponent<game::CameraShakeModifier>()) o.AddComponent<game::CameraShakeModifier>();
    }
    return player;
}

}  // namespace content
