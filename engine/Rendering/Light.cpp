/*
 * Keeps the light in the process-wide list while it is enabled, and cleans its public fields when
 * they are read.
 */
#include "engine/Rendering/Light.h"

#include "engine/Core/Transform.h"
#include "engine/Rendering/Detail/RenderRegistry.h"

namespace engine {

void Light::OnEnable() {
    detail::RenderRegistry::Get().lights.Add(this);
}
void Light::OnDisable() {
    detail::RenderRegistry::Get().lights.Remove(this);
}

Vec3 Light::Direction() const {
    return SafeNormalize(GetTransform().Forward(), Vec3Down());
}
float Light::Intensity() const {
    // Non-finite values are caught first because clamping need not remove NaN; 12 reads as 8.
    return IsFinite(intensity) ? Clamp(intensity, 0.0f, 8.0f) : 1.0f;
}
float Light::ShadowStrength() const {
    return IsFinite(shadowStrength) ? Clamp01(shadowStrength) : 1.0f;
}

}  // namespace engine
