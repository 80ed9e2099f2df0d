#pragma once
// The thump of a bump: each suspension report plays a one-shot of the tier its compression rate
// reaches, as the crash sound does with speed.
#include <memory>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Ref.h"
#include "game/Vehicles/VehicleSuspensionAudioData.h"

namespace engine {
class AudioSource;
}

namespace game {

struct SuspensionImpact;
class SuspensionImpactReporter;

class SuspensionImpactAudio : public engine::Component {
public:
    engine::Ref<SuspensionImpactReporter> reporter;           // found on the car when unset
    std::shared_ptr<const VehicleSuspensionAudioData> audioData;  // the reporter's when unset
    engine::Ref<engine::AudioSource> audioSource;             // made at creation

    void PlayThump(float compressionSpeed);
    int PlayedCount() const { return played_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventHandle sub_ = 0;
    int played_ = 0;
};

}  // namespace game
