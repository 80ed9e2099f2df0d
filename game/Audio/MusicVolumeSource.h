#pragma once
// Scales one audio source (a menu theme, the death music) by the player's music volume: the
// source plays at baseVolume × music volume, both 0..1, and follows every change of the setting.
#include "engine/Audio/AudioSource.h"
#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Ref.h"

namespace game {

class MusicVolumeSource : public engine::Component {
public:
    bool captureInitialVolumeOnAwake = true;
    float baseVolume = 1.0f;
    engine::Ref<engine::AudioSource> source;  // found on the same object when not set

    void Apply(float musicVolume);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventHandle handle_ = 0;
};

}  // namespace game
