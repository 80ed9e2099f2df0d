/*
 * Keeps one process-wide factor that Scaled applies to a cap at each call, so a change by Set,
 * Load or ResetDomainState shows at the next read; it reaches the settings only through Store.
 */
#include "game/Systems/PopulationScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Core/Log.h"
#include "engine/Platform/SettingsStore.h"

namespace game {

namespace {
float scale = 1.0f;
}

float PopulationScale::Get() { return scale; }

bool PopulationScale::Set(float s) {
    if (!std::isfinite(s)) return false;
    scale = std::clamp(s, MinScale, MaxScale);
    return true;
}

void PopulationScale::Load() {
    const float stored = engine::SettingsStore::Instance().GetFloat(SettingKey, 1.0f);
    if (!std::isfinite(stored) || stored < MinScale || stored > MaxScale) {
        engine::Log::Warning("PopulationScale", "The stored population scale is out of range; 1 applies.");
        scale = 1.0f;
        return;
    }
    scale = stored;
}

void PopulationScale::Store() { engine::SettingsStore::Instance().SetFloat(SettingKey, scale); }

int PopulationScale::Scaled(int cap) {
    if (cap <= 0) return 0;
    // A cap of 5 at 0.5 gives floor(2.5 + 0.5) = 3. Double holds any int exactly, and the min
    // below keeps the cast in range.
    const double v = std::floor(static_cast<double>(cap) * static_cast<double>(scale) + 0.5);
    return static_cast<int>(std::min(v, static_cast<double>(std::numeric_limits<int>::max())));
}

void PopulationScale::ResetDomainState() { scale = 1.0f; }

}  // namespace game
