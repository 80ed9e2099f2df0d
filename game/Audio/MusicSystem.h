#pragma once
// The background music and the city ambience of a scene. Two music voices crossfade between
// tracks picked by weight from the current state's list: Default, or Combat while the player
// has any wanted level (or an override says so). Each track loops a drawn number of times,
// then the next one fades in. Every music volume is the track's own volume times the player's
// music volume (AudioSettingsService), which may change mid-fade. Times are game seconds.
// Invariants: at most one MusicSystem is Instance (a later one destroys its own object); the
// system is subscribed to at most one wanted system, once; without a profile nothing plays.
#include <cstdint>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Random.h"
#include "engine/Core/Ref.h"
#include "game/Audio/MusicProfile.h"
#include "game/Core/WantedLevel.h"

namespace game {

class WantedSystem;
class PlayerState;

class MusicSystem : public engine::Component {
public:
    enum class MusicState : std::int32_t { Default = 0, Combat = 1 };

    MusicProfilePtr profile;
    engine::Ref<engine::AudioSource> musicSourceA;
    engine::Ref<engine::AudioSource> musicSourceB;
    engine::Ref<engine::AudioSource> ambientSource;
    bool playOnStart = true;
    MusicState startState = MusicState::Default;

    static MusicSystem* Instance();

    void StartPlayback();
    void StopPlayback();
    // Stops at once and forgets the fade and the track timers (a death or arrest begins).
    void StopImmediate();
    // Back after a stop: re-evaluates when still started, else starts again.
    void ResumeWithFade();
    void SetStateOverride(MusicState state);
    void ClearStateOverride();
    void SetCombatActive(bool active);
    void ClearCombatOverride();

    // The seeded generator behind the track picks and loop counts (tests seed it).
    engine::Random& Rng() { return rng_; }

    // Read-outs for the state dump and tests.
    bool HasStarted() const { return hasStarted_; }
    MusicState CurrentState() const { return currentState_; }
    bool IsFading() const { return isFading_; }
    float FadeFraction() const;
    float TargetVolume() const { return targetVolume_; }
    float MusicVolumeScale() const { return musicVolumeScale_; }
    float NextTrackChangeTime() const { return nextTrackChangeTime_; }
    float NextTrackFadeTime() const { return nextTrackFadeTime_; }
    engine::AudioSource* ActiveSource() const { return activeMusicSource_.Get(); }
    engine::AudioSource* FadingOutSource() const { return fadingOutSource_.Get(); }
    // The entry of the track playing on the active voice (null when none).
    const MusicTrackEntry* CurrentTrack() const { return currentTrack_; }
    int CurrentLoops() const { return currentLoops_; }
    bool BoundToWantedSystem() const { return wantedHandle_ != 0; }
    // Picks a track for a state without playing it (null when the state has none).
    const MusicTrackEntry* PickTrack(MusicState state);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void BindWantedSystem();
    void UnbindWantedSystem();
    void OnWantedLevelChanged(engine::Object* offender, WantedLevel level);
    void OnMusicVolumeChanged(float value);
    void ApplyVolumes();
    void StartAmbience();
    void AdvanceFade(float dt);
    void PlayNewTrack(MusicState state, bool crossfade);
    void CrossfadeTo(const MusicTrackEntry& entry, float fade);
    void Reevaluate();
    engine::AudioSource* MakeSource(const char* name);

    engine::Ref<engine::AudioSource> activeMusicSource_;
    engine::Ref<engine::AudioSource> fadingOutSource_;
    float fadingOutStartVolume_ = 0.0f;
    float fadeTime_ = 0.0f;
    float fadeDuration_ = 0.0f;
    float targetVolume_ = 0.0f;
    bool isFading_ = false;
    float nextTrackChangeTime_ = 0.0f;
    float nextTrackFadeTime_ = 0.0f;
    MusicState currentState_ = MusicState::Default;
    bool hasStarted_ = false;
    engine::Ref<WantedSystem> wantedSystem_;
    engine::Ref<PlayerState> cachedPlayer_;
    bool wantedCombat_ = false;
    bool overrideStateActive_ = false;
    MusicState overrideState_ = MusicState::Default;
    bool manualCombatOverrideActive_ = false;
    bool manualCombat_ = false;
    float nextWantedBindTime_ = 0.0f;
    float musicVolumeScale_ = 1.0f;

    const MusicTrackEntry* currentTrack_ = nullptr;
    MusicProfilePtr currentTrackProfile_;  // keeps currentTrack_ valid if the profile is swapped
    int currentLoops_ = 0;
    bool duplicate_ = false;
    engine::EventHandle wantedHandle_ = 0;
    engine::EventHandle volumeHandle_ = 0;
    engine::EventHandle cueHandle_ = 0;
    int dumpProvider_ = 0;
    engine::Random rng_{0x6D75736963ull};

    static inline engine::Ref<MusicSystem> instance_;
};

const char* MusicStateName(MusicSystem::MusicState state);

}  // namespace game
