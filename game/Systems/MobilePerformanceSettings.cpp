/*
 * Maps a mode number to a frame rate and hands it to the application; the rate starts uncapped and
 * only two modes replace it, so a stored 7 needs no check.
 */
#include "game/Systems/MobilePerformanceSettings.h"

#include "engine/Platform/Application.h"
#include "engine/Platform/SettingsStore.h"

namespace game {

void MobilePerformanceSettings::ApplyFpsMode(int mode) {
    int rate = engine::Application::kNoFrameRateCap;
    if (mode == Fps30) rate = 30;
    if (mode == Fps60) rate = 60;
    engine::Application::SetTargetFrameRate(rate);
    engine::Application::SetVSync(false);
}

int MobilePerformanceSettings::StoredMode(int defaultMode) {
    return engine::SettingsStore::Instance().GetInt(FpsKey, defaultMode);
}

void MobilePerformanceSettings::Awake() { ApplyFpsMode(StoredMode(defaultFpsMode)); }

}  // namespace game
