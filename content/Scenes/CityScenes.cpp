#include "content/Missions/FactionContent.h"
#include "content/Scenes/CityScenes.h"

#include "content/Audio/GameSounds.h"
#include "content/Economy/EconomyContent.h"
#include "content/NPC/Pedestrians/PedestrianContent.h"
#include "content/Player/PlayerBuilder.h"
#include "content/Scenes/FlyCamera.h"
#include "content/Scenes/LoadingScreen.h"
#include "content/Characters/CharacterBuilder.h"
#include "content/Localization/Translations.h"
#include "content/UI/MenuScreens.h"
#include "content/Scenes/SceneUi.h"
#include "content/Systems/SaveContent.h"
#include "content/Systems/WantedContent.h"
#include "content/UI/TouchControls.h"
#include "content/UI/WorldHud.h"
#include "content/UI/WorldMapPanel.h"
#include "content/Vehicles/DrivableCar.h"
#include "content/Vehicles/PoliceCar.h"
#include "content/Vehicles/TrafficContent.h"
#include "content/Weapons/PlayerWeapons.h"
#include "content/World/CityBuilder.h"
#include "content/World/CityLayout.h"
#include "content/World/GameLayers.h"
#include "content/World/NavAreas.h"
#include "content/World/Surfaces.h"
#include "engine/Core/Object.h"
#include "game/Scene/OutOfWorldRecovery.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"
#include "engine/Input/Input.h"
#include "engine/Rendering/Camera.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "engine/Animation/Animator.h"
#include "engine/Audio/AudioListener.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/Mesh.h"
#include "engine/Rendering/MeshRenderer.h"
#include "game/Interaction/GuidanceInteractable.h"
#include "game/UI/Common/ModalDialog.h"
#include "game/Scene/BootLoader.h"
#include "game/UI/SceneFadeOverlay.h"
#include "game/UI/DamageVignetteOverlay.h"
#include "game/UI/HUDController.h"
#include "game/UI/Map/WorldMapView.h"
#include "game/Player/FirstPersonController.h"
#include "game/Scene/RemoveSceneObjectsByName.h"
#include "game/Player/ControlArbiter.h"
#include "game/Systems/MobilePerformanceSettings.h"
#include "game/UI/FpsCounter.h"
#include "game/UI/Menu/MenuDecorations.h"
#include "game/UI/Menu/MenuManager.h"
#include "game/UI/Menu/MenuOverlayController.h"
#include "game/UI/Menu/PauseManager.h"

namespace content {

void RegisterCityCommands();
void RegisterDetailCommands();
void RegisterMenuStateDump();
void RegisterTouchStateDump();
void RegisterTeleportCommand();

namespace {

// The one place the seed is stored. Being a function-local static, it is set to the default on
// first use, so there is no start-up order to mind.
std::uint64_t& SeedSlot() {
    static std::uint64_t seed = CityLayout::DefaultSeed;
    return seed;
}

// Enter (or Space) presses PLAY in the menu scene while nothing covers the menu.
class MenuKeys : public engine::Component {
public:
    engine::Ref<game::MenuManager> menu;
    void Update() override {
        using engine::Key;
        game::MenuManager* m = menu.Get();
        if (!m || game::MenuManager::IsPauseMenu) return;
        if (m->settingsPanel.IsSet() && m->settingsPanel->ActiveSelf()) return;
        if (m->controlsPanel.IsSet() && m->controlsPanel->ActiveSelf()) return;
        if (m->resetProgressDialog.IsSet() && m->resetProgressDialog->IsVisible()) return;
        if (engine::Input::GetKeyDown(Key::Return) || engine::Input::GetKeyDown(Key::Space) ||
            engine::Input::GetKeyDown(Key::KeypadEnter)) {
            m->PlayGame();
        }
    }
};

void LoadBehindLoadingScreen(const std::string& scene) { LoadingScreen::LoadWithProgress(scene, "Loading Harbor City"); }

// A canvas in the top right corner with the frame-rate counter (in the world below the money).
void AddFpsCounter(engine::Scene& scene, float marginTop) {
    engine::Object* o = MakeCanvas(scene, "FpsCounter", 4000);
    o->SetActive(false);
    o->AddComponent<game::FpsCounter>()->margin = {20.0f, marginTop};
    o->SetActive(true);
}

// Cameras from here start as the main camera; a caller that wants an extra view has to clear
// isMain afterwards, as SpawnFlyCamera does.
engine::Camera* AddCamera(engine::Object* o) {
    auto* cam = o->AddComponent<engine::Camera>();
    cam->isMain = true;
    cam->fieldOfView = 60;
    cam->nearClipPlane = 0.1f;
    cam->farClipPlane = 1500;
    return cam;
}

// The new player's guide: a lit post a few steps ahead of the start, read with the interact key.
void AddGuidancePoint(engine::Scene& scene, const engine::Vec3& start, float yaw) {
    const engine::Quat facing = engine::Euler(0, yaw, 0);
    const engine::Vec3 at = start + facing * engine::Vec3{1.8f, 0.0f, 4.5f};
    engine::Object* post = scene.CreateObject("GuidancePoint");
    post->SetActive(false);
    post->SetLayer(GameLayers::World);
    post->GetTransform().SetPositionAndRotation(at + engine::Vec3{0, 0.55f, 0}, facing);
    post->GetTransform().SetLocalScale({0.35f, 1.1f, 0.35f});
    post->AddComponent<engine::BoxCollider>();
    post->AddComponent<engine::MeshRenderer>(
        engine::Mesh::Cube(), engine::Material::Create(engine::ShaderKind::Unlit, engine::Color{1.0f, 0.62f, 0.1f, 1.0f}, "GuidancePost"));
    auto* guide = post->AddComponent<game::GuidanceInteractable>();
    guide->guidanceConfig = StartGuide();
    guide->guidanceDialogPrefab = &GuidanceDialogTemplate();
    post->SetActive(true);
}

// The pause menu over the world, the map's Escape handling and the frame-rate counter.
void AddWorldFlow(engine::Scene& scene) {
    game::ControlArbiter::ResetRuntimeState();
    engine::Object* overlayObject = scene.CreateObject("MenuOverlay");
    overlayObject->SetActive(false);
    auto* overlay = overlayObject->AddComponent<game::MenuOverlayController>();
    overlay->menuPrefab = &MainMenuTemplate();
    overlayObject->SetActive(true);
    auto* pause = scene.CreateObject("PauseManager")->AddComponent<game::PauseManager>();
    pause->menuOverlay = overlay;
    if (engine::Object* target = scene.FindObject("ObjectiveTarget")) pause->objectiveTarget = target;
    AddFpsCounter(scene, 110.0f);
}

engine::SceneBuildTask BuildWorldStaged(engine::Scene& scene) {
    engine::Time::SetTimeScale(1.0f);
    AddCityDaylight(scene);
    std::shared_ptr<const CityLayout> layout = SharedCityLayout();
    co_yield 0.03f;
    CityBuilder builder(scene, layout);
    while (builder.Step()) co_yield 0.03f + 0.95f * builder.Progress();
    AddImpactSystem(scene);  // before anyone's weapon is bound
    SpawnPlayer(scene, *layout);
    AddParkedCars(scene, *layout);
    // Traffic fills the zones around the player, out of his sight.
    AddTraffic(scene, *layout);
    // Pedestrians fill the zones around the player once he stands in the streets.
    AddPedestrians(scene);
    // The police desk and the gang hangout; the wanted system hands their rewards and the
    // gang's spawn tiers to the mission services.
    AddWantedSystem(scene, AddFactions(scene, *layout));
    // Police cars join the hunt on the road network from the first eliminate star.
    AddPursuitVehicles(scene);
    // The music (calm, or combat while he is wanted) and the arbiter of everybody's voices.
    AddWorldAudio(scene);
    // Coins in the streets, drops from the dead, the shop counters and the free pickups.
    AddEconomy(scene, *layout);
    AddSavePoints(scene, *layout);
    // Whatever falls through the city is brought back; roads are its lowest floor.
    auto* recovery = scene.CreateObject("OutOfWorldRecovery")->AddComponent<game::OutOfWorldRecovery>();
    recovery->lowestFloor = CityLayout::LowestFloor;
    // The player's controller brings a coordinates-only teleport; the city's also knows the
    // named points, so it takes the name back.
    RegisterTeleportCommand();
    AddWorldFlow(scene);
    // The touch layer after the player, whose mode picks the set of controls it shows.
    BuildTouchControls(scene);
    if (engine::Object* city = builder.Root()) {
        if (auto* root = city->GetComponent<CityRoot>()) {
            game::WorldMapView* map = BuildWorldMapPanel(scene, root->MapPicture());
            auto* hud = scene.FindObjectOfType<game::HUDController>(true);
            auto* player = scene.FindObjectOfType<game::FirstPersonController>();
            if (map && hud) BuildHudMinimap(hud->GetObject(), *map, *layout, player ? &player->GetObject() : nullptr);
        }
    }
    co_yield 1.0f;
}

}  // namespace

std::uint64_t CitySeed() { return SeedSlot(); }

// Only stores the number. The next SharedCityLayout call sees the difference and generates anew.
void SetCitySeed(std::uint64_t seed) { SeedSlot() = seed; }

std::shared_ptr<const CityLayout> SharedCityLayout() {
    static std::shared_ptr<const CityLayout> cached;
    // Regenerates only when the seed differs from that of the cached layout. Replacing the pointer
    // does not disturb holders of the old layout, who keep it alive through their own reference.
    if (!cached || cached->seed != SeedSlot()) cached = std::make_shared<CityLayout>(CityLayout::Generate(SeedSlot()));
    return cached;
}

void BuildBootScene(engine::Scene& scene) {
    engine::Object* camera = scene.CreateObject("MainCamera");
    engine::Camera* cam = AddCamera(camera);
    cam->clearFlags = engine::CameraClear::SolidColor;
    cam->backgroundColor = engine::Color::Black;
    engine::Object* canvas = MakeCanvas(scene, "BootCanvas", 100);
    MakeBackdrop(canvas->GetTransform(), "Backdrop", engine::Color::Black);
    engine::RectTransform& logo = engine::CreateUiObject("Logo", &canvas->GetTransform());
    logo.Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1200, 400});
    auto* group = logo.GetObject().AddComponent<engine::CanvasGroup>();
    group->alpha = 0;
    engine::Text& title = MakeLabel(logo.GetTransform(), "Title", "HARBOR CITY", 120, {0.5f, 0.5f}, {0, 30}, {1200, 160},
                                    engine::TextAnchor::MiddleCenter, {0.98f, 0.78f, 0.3f, 1});
    title.fontStyle = engine::FontStyle::Bold;
    MakePanel(logo.GetTransform(), "Rule", {0.5f, 0.5f}, {0, -55}, {640, 4}, {0.98f, 0.78f, 0.3f, 1});
    MakeLabel(logo.GetTransform(), "Tagline", "the city never sleeps", 36, {0.5f, 0.5f}, {0, -100}, {1200, 60},
              engine::TextAnchor::MiddleCenter, {0.8f, 0.8f, 0.82f, 1});
    auto* boot = canvas->AddComponent<game::BootLoader>();
    boot->logoGroup = group;
    boot->logoTransform = &logo.GetObject();
    boot->localizationConfig = GameTranslations();
}

void BuildMenuScene(engine::Scene& scene) {
    engine::Time::SetTimeScale(1.0f);
    game::ControlArbiter::ResetRuntimeState();
    game::MenuManager::IsPauseMenu = false;
    engine::Input::SetCursorLocked(false);
    engine::Input::SetCursorVisible(true);
    AddCityDaylight(scene);
    CityBuildOptions options;
    options.colliders = false;
    options.navMesh = false;
    options.networks = false;
    std::shared_ptr<const CityLayout> layout = SharedCityLayout();
    CityBuilder builder(scene, layout, options);
    builder.BuildAll();

    // The camera stands on the sidewalk by the start with the menu character in front of it.
    engine::Vec3 start{0, CityLayout::CurbHeight, 0};
    float yaw = 0;
    if (const NamedPoint* p = layout->FindPoint("PlayerStart")) {
        start = p->position;
        yaw = p->yaw + 90.0f;
    }
    const engine::Quat facing = engine::Euler(0, yaw, 0);
    const engine::Vec3 forward = facing * engine::Vec3{0, 0, 1};
    const engine::Vec3 right = facing * engine::Vec3{1, 0, 0};
    engine::Object* camera = scene.CreateObject("MainCamera");
    AddCamera(camera);
    camera->AddComponent<engine::AudioListener>();
    camera->AddComponent<game::MenuAudioListener>();
    const engine::Vec3 eye = start + engine::Vec3{0, 1.55f, 0} - forward * 0.5f;
    const engine::Vec3 character = start + forward * 3.4f + right * 0.4f;
    // Looking past him towards the street, so he stands in the right third of the picture.
    camera->GetTransform().SetPositionAndRotation(eye, engine::LookRotation(character + engine::Vec3{0, 1.0f, 0} + right * -1.6f - eye));
    camera->AddComponent<game::CameraIdleSway>();

    if (engine::Object* guy = BuildCharacter(scene, CharacterRole::Civilian, 7)) {
        guy->SetName("MenuCharacter");
        guy->GetTransform().SetPositionAndRotation(character, engine::Euler(0, yaw + 200.0f, 0));
        auto* idle = guy->AddComponent<game::MenuIdleRandomizer>();
        idle->animator = guy->GetComponentInChildren<engine::Animator>(true);
    }

    engine::Object* menu = BuildMainMenu(scene, 10);
    auto* keys = menu->AddComponent<MenuKeys>();
    keys->menu = menu->GetComponent<game::MenuManager>();
    AddMenuTheme(scene);
    AddFpsCounter(scene, 20.0f);
}

void BuildWorldScene(engine::Scene& scene) {
    // Runs the same coroutine as the staged load to its end, ignoring the yielded progress, so
    // both ways give the same world.
    engine::SceneBuildTask task = BuildWorldStaged(scene);
    while (task.Step()) {
    }
}

engine::Object* SpawnPlayer(engine::Scene& scene, const CityLayout& city) {
    engine::Vec3 start{0, CityLayout::CurbHeight, 0};
    float yaw = 0;
    if (const NamedPoint* p = city.FindPoint("PlayerStart")) {
        start = p->position;
        yaw = p->yaw + 90.0f;  // down the street, not across the road
    }
    // The HUD comes first: the player joins the first HUD in the scene when it is created.
    game::HUDController* hud = BuildWorldHud(scene);
    engine::Object* player = BuildPlayer(scene, start, yaw);
    // The red flash of a hit beside the HUD, once there is a player to hear.
    if (hud) game::DamageVignetteOverlay::EnsureForHud(&hud->GetObject());
    if (player) EquipPlayerWeapons(*player);
    AddGuidancePoint(scene, start, yaw);
    return player;
}

engine::Object* SpawnFlyCamera(engine::Scene& scene, const engine::Vec3& position, float yaw, float pitch) {
    // At most one fly camera is made per scene; a second call just moves the existing one. A pose
    // that is not finite is ignored by SetView, and the camera is still returned.
    auto* fly = scene.FindObjectOfType<FlyCamera>();
    if (!fly) {
        engine::Object* o = scene.CreateObject("FlyCamera");
        engine::Camera* cam = AddCamera(o);
        // Undoes what AddCamera set, so the player's camera stays the main one.
        cam->isMain = false;
        cam->depth = 10;  // drawn after (over) the player's camera
        fly = o->AddComponent<FlyCamera>();
    }
    fly->SetView(position, yaw, pitch);
    return &fly->GetObject();
}

void RegisterCityScenes() {
    // The layer table and the navigation areas hold for every scene of the game.
    GameLayers::Apply();
    NavAreas::Apply();
    engine::SceneManager::Register("Boot", BuildBootScene);
    engine::SceneManager::Register("Menu", BuildMenuScene);
    engine::SceneManager::RegisterStaged("World", BuildWorldStaged);
    RegisterCityCommands();
    RegisterDetailCommands();
    RegisterVehicleCommands();
    RegisterMenuStateDump();
    RegisterTouchStateDump();
    game::MenuManager::sceneLoader = LoadBehindLoadingScreen;
    game::RemoveSceneObjectsByName::InstallSceneHook();
    RegisterSaveGame();
}

}  // namespace content
