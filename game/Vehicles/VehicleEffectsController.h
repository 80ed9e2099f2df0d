#pragma once
// The look and sound of a wrecked car, asked for by VehicleDestruction: one smoke and one flame
// at the engine (each made once and kept until stopped; the flame with its looping roar), the
// explosion's effect and bang, and the burnt paint of the wreck (every mesh of the car, not
// the smoke or flame, turned near-black and matt).
#include <memory>

#include "engine/Audio/AudioClip.h"
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"

namespace engine {
class AudioSource;
class Object;
class Template;
}  // namespace engine

namespace game {

class VehicleEffectsController : public engine::Component {
public:
    const engine::Template* smokePrefab = nullptr;
    const engine::Template* flamePrefab = nullptr;
    const engine::Template* explosionPrefab = nullptr;
    float explosionScale = 2.0f;
    engine::AudioClipPtr flameClip;
    float flameVolume = 1.0f;
    engine::AudioClipPtr explosionClip;
    float explosionVolume = 1.0f;
    engine::Color burntColor{0.05f, 0.05f, 0.05f, 1.0f};
    float burntSmoothness = 0.05f;
    float burntMetallic = 0.0f;

    void StartSmoke(engine::Object& point);
    void StopSmoke();
    void StartFlame(engine::Object& point);
    void StopFlame();
    void PlayExplosion(engine::Object& point);
    void ApplyBurntMaterials(engine::Object& root);

    engine::Object* SmokeInstance() const { return smokeInstance_.Get(); }
    engine::Object* FlameInstance() const { return flameInstance_.Get(); }
    bool IsFlameSoundPlaying() const;
    int ExplosionsPlayed() const { return explosionsPlayed_; }

    void OnDisable() override;

private:
    engine::Ref<engine::Object> smokeInstance_;
    engine::Ref<engine::Object> flameInstance_;
    engine::Ref<engine::AudioSource> flameSource_;
    int explosionsPlayed_ = 0;
};

}  // namespace game
