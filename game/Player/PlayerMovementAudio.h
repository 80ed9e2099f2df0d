#pragma once
// Footsteps as single clips at fixed intervals (walk 0.5 s, sprint 0.33 s, crouch 0.65 s) while
// the player moves on the ground, plus jump, landing and crouch one-shots, all on one 2D voice.
// Reads only the FirstPersonController's flags and its body's horizontal speed (m/s). The voice
// is stopped once the player stands still on the ground, never in the frame a step or a
// landing has just started.
#include "engine/Audio/AudioSource.h"
#include "engine/Core/Component.h"
#include "engine/Core/Random.h"
#include "engine/Core/Ref.h"
#include "game/Player/PlayerMovementAudioSet.h"

namespace game {

class FirstPersonController;

class PlayerMovementAudio : public engine::Component {
public:
    engine::Ref<FirstPersonController> controller;
    PlayerMovementAudioSetPtr audioSet;
    engine::Ref<engine::AudioSource> audioSource;
    float walkInterval = 0.5f;
    float sprintInterval = 0.33f;
    float crouchInterval = 0.65f;
    float minMoveSpeed = 0.2f;

    float StepTimer() const { return stepTimer_; }
    int StepsPlayed() const { return stepsPlayed_; }
    engine::Random& Rng() { return rng_; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void PlayRandom(const std::vector<engine::AudioClipPtr>& clips);

    float stepTimer_ = 0.0f;
    bool wasGrounded_ = false;
    bool wasCrouching_ = false;
    int stepsPlayed_ = 0;
    bool startedThisFrame_ = false;
    engine::Random rng_{0x73746570ull};
};

}  // namespace game
