#pragma once
// Per-scene look: the sky gradient, hemispheric ambient light (sky colour from above, ground
// colour from below), distance fog and how far from the camera the sun's shadow reaches.
// Each scene has its own settings (RenderSettings::For(scene)); the active scene's are used.
// Distances in metres; values are clamped when read (fog distances >= 0 with end beyond
// start, density 0..1, shadow distance 1..500).
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"

namespace engine {

class Scene;
class Light;

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
    Color skyColor{0.30f, 0.50f, 0.84f, 1.0f};      // straight up
    Color horizonColor{0.70f, 0.79f, 0.90f, 1.0f};  // at the horizon
    Color groundColor{0.36f, 0.35f, 0.33f, 1.0f};   // below the horizon
    Color ambientSkyColor{0.52f, 0.58f, 0.68f, 1.0f};
    Color ambientGroundColor{0.26f, 0.24f, 0.22f, 1.0f};
    float ambientIntensity = 1.0f;

    bool fog = true;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.70f, 0.79f, 0.90f, 1.0f};
    float fogStart = 40.0f;
    float fogEnd = 350.0f;
    float fogDensity = 0.01f;

    float shadowDistance = 60.0f;
    // Beyond this distance from the camera (metres) meshes with a low-detail version draw it,
    // and their renderers cast no shadow.
    float detailDistance = 25.0f;
    // The sun; empty: the brightest enabled light of the scene.
    Ref<Light> sun;

    static RenderSettings& For(Scene& scene);
    // The active scene's settings.
    static RenderSettings& Active();
};

}  // namespace engine
