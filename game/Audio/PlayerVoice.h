#pragma once
// The player's voice: "Hurt" when damaged and "Death" when killed, from his PlayerState, on a
// 2D source with a per-event cooldown, through the scene's VoiceSystem.
#include <array>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Ref.h"
#include "game/Audio/VoiceSet.h"

namespace game {

class PlayerState;

class PlayerVoice : public engine::Component {
public:
    VoiceSetPtr voiceSet;
    engine::Ref<engine::AudioSource> voiceSource;

    bool Play(VoiceEvent eventType);
    float NextPlayTime(VoiceEvent e) const { return nextPlayTimes_[static_cast<size_t>(e)]; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::array<float, VoiceEventCount> nextPlayTimes_{};
    engine::Ref<PlayerState> player_;
    engine::EventHandle handle_ = 0;
};

}  // namespace game
