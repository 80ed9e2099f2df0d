#pragma once
// Footsteps as looping recordings on three 2D voices (walk, run, crouch-walk, all one clip at
// their own pitch), and one-shots for jumping, landing, crouching down, standing up and starting
// a slide. Reads only the FirstPersonController's flags and its body's horizontal speed (m/s).
// A step loop that is not wanted (or any loop while the game is paused) is paused, not stopped,
// so walking again resumes it where it left off.
#include <vector>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Component.h"
#include "engine/Core/Random.h"
#include "engine/Core/Ref.h"

namespace game {

class FirstPersonController;

class FirstPersonMovementAudio : public engine::Component {
public:
    engine::Ref<FirstPersonController> controller;
    engine::Ref<engine::AudioSource> stepsSource;
    engine::Ref<engine::AudioSource> runSource;
    engine::Ref<engine::AudioSource> crouchMoveSource;
    engine::AudioClipPtr stepsLoop;
    engine::Ref<engine::AudioSource> jumpSource;
    std::vector<engine::AudioClipPtr> jumpClips;
    engine::Ref<engine::AudioSource> landingSource;
    std::vector<engine::AudioClipPtr> landingClips;
    engine::Ref<engine::AudioSource> crouchStartSource;
    engine::Ref<engine::AudioSource> crouchEndSource;
    std::vector<engine::AudioClipPtr> crouchStartClips;
    std::vector<engine::AudioClipPtr> crouchEndClips;
    float minMoveSpeed = 0.15f;
    float runPitch = 1.2f;
    float walkPitch = 1.0f;
    float crouchPitch = 0.9f;
    engine::Ref<engine::AudioSource> slideStartSource;
    std::vector<engine::AudioClipPtr> slideStartClips;

    // Authoring set-up: the eight child voices, named as the sources above.
    void CreateVoices();
    // Disabling stops every voice first.
    void SetAudioSourcesEnabled(bool enabled);

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void PlayOnly(engine::AudioSource* chosen, float pitch);
    void PlayRandom(engine::AudioSource* voice, const std::vector<engine::AudioClipPtr>& clips);
    std::vector<engine::AudioSource*> Voices() const;

    bool wasGrounded_ = false;
    bool wasCrouching_ = false;
    bool wasSliding_ = false;
    engine::Random rng_{0x6C6F6F70ull};
};

}  // namespace game
