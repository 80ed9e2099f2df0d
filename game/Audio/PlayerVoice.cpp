/*
 * Passes the named voice events of a PlayerState to PlaySpeakerLine, with the cooldown times kept
 * in this component. The state is remembered on enabling so that disabling unsubscribes from the
 * same one.
 */
#include "game/Audio/PlayerVoice.h"

#include "engine/Core/Object.h"
#include "engine/Core/Transform.h"
#include "game/Audio/VoiceSystem.h"
#include "game/Player/PlayerState.h"

namespace game {

void PlayerVoice::Awake() {
    if (!voiceSource) voiceSource = GetComponent<engine::AudioSource>();
    if (!voiceSource) voiceSource = GetObject().AddComponent<engine::AudioSource>();
    if (engine::AudioSource* s = voiceSource.Get()) {
        s->SetPlayOnAwake(false);
        s->SetLoop(false);
        // With a blend of 0 VoiceSystem::TryPlay skips the source's own range; the system's
        // maxDistance still applies.
        s->SetSpatialBlend(0.0f);
    }
}

void PlayerVoice::OnEnable() {
    if (handle_) return;
    PlayerState* p = GetComponent<PlayerState>();
    // The state may sit on a parent object. If neither has one, handle_ stays 0 and the next
    // OnEnable looks again.
    if (!p) p = GetComponentInParent<PlayerState>();
    player_ = p;
    if (p) {
        handle_ = p->VoiceEvent.Subscribe([this](const char* name) {
            VoiceEvent e;
            if (name && ParseVoiceEvent(name, e)) Play(e);
        });
    }
}

void PlayerVoice::OnDisable() {
    if (handle_) {
        if (PlayerState* p = player_.Get()) p->VoiceEvent.Unsubscribe(handle_);
    }
    handle_ = 0;
}

bool PlayerVoice::Play(VoiceEvent eventType) {
    return PlaySpeakerLine(*this, voiceSet.get(), voiceSource.Get(), GetTransform().Position(), eventType,
                           nextPlayTimes_);
}

}  // namespace game
