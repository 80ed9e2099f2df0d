#include "content/Scenes/CityScenes.h"

#include "content/NPC/Pedestrians/PedestrianContent.h"
#include "content/Player/PlayerBuilder.h"
#include "content/Scenes/BootSplash.h"
#include "content/Scenes/FlyCamera.h"
#include "content/Scenes/LoadingScreen.h"
#include "content/Scenes/MenuCameraSway.h"
#include "content/Scenes/SceneUi.h"
#include "content/Systems/WantedContent.h"
#include "content/UI/WorldHud.h"
#include "content/Vehicles/DrivableCar.h"
#include "content/Vehicles/TrafficContent.h"
#include "content/Weapons/PlayerWeapons.h"
#include "content/World/CityBuilder.h"
#include "content/World/CityLayout.h"
#include "content/World/GameLayers.h"
#include "content/World/NavAreas.h"
#include "content/World/Surfaces.h"
#include "engine/Core/Object.h"
#include "game/World/OutOfWorldRecovery.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"
#include "engine/Input/Input.h"
#include "engine/Rendering/Camera.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"

namespace content {

void RegisterCityCommands();
void RegisterTeleportCommand();

namespace {

std::uint64_t& SeedSlot() {
    static std::uint64_t seed = CityLayout::DefaultSeed;
    return seed;
}

// Starts the world from the menu: the button, Enter or Space.
class MenuStart : public engine::Component {
public:
    void Update() override {
        using engine::Key;
        if (engine::Input::GetKeyDown(Key::Return) || engine::Input::GetKeyDown(Key::Space) ||
            engine::Input::GetKeyDown(Key::KeypadEnter)) {
            Play();
        }
    }
    static void Play() { LoadingScreen::LoadWithProgress("World", "Loading Harbor City"); }
};

engine::Camera* AddCamera(engine::Object* o) {
    auto* cam = o->AddComponent<engine::Camera>();
    cam->isMain = true;
    cam->fieldOfView = 60;
    cam->nearClipPlane = 0.1f;
    cam->farClipPlane = 1500;
    return cam;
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
    AddWantedSystem(scene);
    // Whatever falls through the city is brought back; roads are its lowest floor.
    auto* recovery = scene.CreateObject("OutOfWorldRecovery")->AddComponent<game::OutOfWorldRecovery>();
    recovery->lowestFloor = CityLayout::LowestFloor;
    // The player's controller brings a coordinates-only teleport; the city's also knows the
    // named points, so it takes the name back.
    RegisterTeleportCommand();
    co_yield 1.0f;
}

}  // namespace

std::uint64_t CitySeed() { return SeedSlot(); }

void SetCitySeed(std::uint64_t seed) { SeedSlot() = seed; }

std::shared_ptr<const CityLayout> SharedCityLayout() {
    static std::shared_ptr<const CityLayout> cached;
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
    auto* splash = canvas->AddComponent<BootSplash>();
    splash->logoGroup = group;
    splash->logoTransform = &logo.GetObject();
}

void BuildMenuScene(engine::Scene& scene) {
    engine::Time::SetTimeScale(1.0f);
    AddCityDaylight(scene);
    CityBuildOptions options;
    options.colliders = false;
    options.navMesh = false;
    options.networks = false;
    CityBuilder builder(scene, SharedCityLayout(), options);
    builder.BuildAll();

    engine::Object* camera = scene.CreateObject("MainCamera");
    AddCamera(camera);
    engine::Vec3 eye{-150, 62, -170}, target{10, 0, 15};
    camera->GetTransform().SetPositionAndRotation(eye, engine::LookRotation(target - eye));
    camera->AddComponent<MenuCameraSway>();

    engine::Object* canvas = MakeCanvas(scene, "MenuCanvas", 10);
    engine::Transform& root = canvas->GetTransform();
    engine::Text& title = MakeLabel(root, "Title", "HARBOR CITY", 110, {0.5f, 1.0f}, {0, -150}, {1400, 150},
                                    engine::TextAnchor::MiddleCenter, {0.98f, 0.8f, 0.32f, 1});
    title.fontStyle = engine::FontStyle::Bold;
    MakeButton(root, "PlayButton", "PLAY", {0.5f, 0.0f}, {0, 220}, {420, 110}, [] { MenuStart::Play(); });
    MakeLabel(root, "Hint", "Enter or Space to play", 28, {0.5f, 0.0f}, {0, 130}, {800, 40},
              engine::TextAnchor::MiddleCenter, {0.9f, 0.9f, 0.9f, 0.9f});
    canvas->AddComponent<MenuStart>();
}

void BuildWorldScene(engine::Scene& scene) {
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
    BuildWorldHud(scene);
    engine::Object* player = BuildPlayer(scene, start, yaw);
    if (player) EquipPlayerWeapons(*player);
    return player;
}

engine::Object* SpawnFlyCamera(engine::Scene& scene, const engine::Vec3& position, float yaw, float pitch) {
    auto* fly = scene.FindObjectOfType<FlyCamera>();
    if (!fly) {
        engine::Object* o = scene.CreateObject("FlyCamera");
        engine::Camera* cam = AddCamera(o);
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
    RegisterVehicleCommands();
}

}  // namespace content
