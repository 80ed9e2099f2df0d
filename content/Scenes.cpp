/*
 * Makes the start-up registrations that have to be in place before a scene is loaded. Localization
 * comes first, then the stored sound and frame-rate settings are applied, and then the city
 * scenes, the NPC and explosion content and the test scenes are registered. FirstSceneName gives
 * the scene for a plain start by name only.
 */
#include "content/Scenes.h"

#include "content/Effects/Explosions.h"
#include "content/Localization/Translations.h"
#include "game/Audio/AudioSettingsService.h"
#include "game/Systems/MobilePerformanceSettings.h"
#include "content/NPC/NpcTemplates.h"
#include "content/Scenes/CityScenes.h"
#include "content/TestScenes/AudioTestScene.h"
#include "content/TestScenes/CharacterLineupScene.h"
#include "content/TestScenes/HUDTestScene.h"
#include "content/TestScenes/MovementTestScene.h"
#include "content/TestScenes/NavTestScene.h"
#include "content/TestScenes/NpcTestScene.h"
#include "content/TestScenes/PhysicsTestScene.h"
#include "content/TestScenes/RenderTestScene.h"
#include "content/TestScenes/UITestScene.h"
#include "content/TestScenes/WeaponTestScene.h"
#include "engine/Core/SceneManager.h"

namespace content {

void RegisterScenes() {
    RegisterLocalization();
    // The stored volumes and frame-rate cap hold from the first frame, whichever scene a run
    // starts in (the boot applies them again).
    game::AudioSettingsService::Initialize();
    // Reads the stored mode and applies it at once, so a run that starts in a test scene gets the
    // same cap.
    game::MobilePerformanceSettings::ApplyFpsMode(game::MobilePerformanceSettings::StoredMode());
    RegisterCityScenes();
    RegisterNpcContent();
    RegisterExplosionContent();
    RegisterAudioTestScene();
    RegisterCharacterLineupScene();
    RegisterHUDTestScene();
    RegisterMovementTestScene();
    RegisterNavTestScene();
    RegisterNpcTestScene();
    RegisterPhysicsTestScene();
    RegisterRenderTestScene();
    RegisterUITestScene();
    RegisterWeaponTestScene();
}

// Must match the name the boot scene is registered under, since only the string links the two.
std::string FirstSceneName() { return "Boot"; }

}  // namespace content
