#pragma once
// The sun: a directional light shining along its object's forward axis. One sun lights a scene
// (the scene's RenderSettings::sun when set, else the brightest enabled light); it casts the
// shadow map when `shadows` is on. Intensity is clamped to 0..8 and shadow strength to 0..1
// when read.
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"

namespace engine {

namespace detail {
template <typename T>
class SlotList;
}

class Light : public Component {
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    bool shadows = true;
    float shadowStrength = 0.85f;

    void OnEnable() override;
    void OnDisable() override;

    // Unit direction the light travels (the object's forward axis).
    Vec3 Direction() const;
    float Intensity() const;
    float ShadowStrength() const;

private:
    friend class detail::SlotList<Light>;
    int renderSlot_ = -1;
};

}  // namespace engine
