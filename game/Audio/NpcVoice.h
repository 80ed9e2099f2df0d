#pragma once
// An NPC's voice: plays its VoiceSet's lines for the events its own components raise (NPC
// health's "Hurt" and "Death", an officer's "Arrest" and "Aggro", a gang member's "Aggro", a
// pedestrian's "Flee") on a 3D source, each event with the speaker's own cooldown, through the
// scene's VoiceSystem. A refused line does not start the cooldown.
#include <array>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Ref.h"
#include "game/Audio/VoiceSet.h"

namespace game {

class NpcVoice : public engine::Component {
public:
    VoiceSetPtr voiceSet;
    engine::Ref<engine::AudioSource> voiceSource;
    engine::Ref<engine::Transform> voiceOrigin;  // the speaker's position when set
    bool logPlays = true;

    // The last NpcVoice on the object, or null.
    static NpcVoice* FindPreferred(engine::Object* owner);

    bool Play(VoiceEvent eventType);
    float NextPlayTime(VoiceEvent e) const { return nextPlayTimes_[static_cast<size_t>(e)]; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Hook {
        engine::Event<const char*>* event = nullptr;
        engine::Ref<engine::Component> owner;
        engine::EventHandle handle = 0;
    };
    void HookUp(engine::Component* owner, engine::Event<const char*>& event);
    void OnVoiceEvent(const char* name);

    std::array<float, VoiceEventCount> nextPlayTimes_{};
    std::vector<Hook> hooks_;
};

}  // namespace game
