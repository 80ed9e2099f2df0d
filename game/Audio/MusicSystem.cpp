/*
 * Runs two music voices and one ambience voice from a profile, changing track when the combat
 * decision changes or the drawn loops run out. Wanted-level events and the override setters store
 * flags and call Reevaluate, which passes a change of state to PlayNewTrack; that picks an entry,
 * sets the timers and lets CrossfadeTo swap the voices. Update retries the wanted binding,
 * advances the fade and starts the next track when it is due. Awake has to come before playback
 * because it provides the voices. Until StartPlayback sets hasStarted_, flags are collected but
 * Reevaluate changes nothing.
 */
#include "game/Audio/MusicSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"
#include "game/Audio/AudioSettingsService.h"
#include "game/Core/GameEvents.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/Wanted/WantedSystem.h"

namespace game {

namespace {

// Game seconds between attempts to find a wanted system while none is bound.
constexpr float BindRetrySeconds = 1.0f;
// Floor for the clip length used by the track timer: a clip of length 0 looped 3 times counts as
// 0.3 s.
constexpr float MinLoopSeconds = 0.1f;

// NaN and infinity become silence; std::clamp alone would not bring a NaN into range.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Awake applies this to all three voices, so sources assigned from outside get the same settings
// as those from MakeSource.
void SetUpMusicVoice(engine::AudioSource& s) {
    s.SetPlayOnAwake(false);
    s.SetSpatialBlend(0.0f);
    s.SetLoop(true);
}

}  // namespace

const char* MusicStateName(MusicSystem::MusicState state) {
    return state == MusicSystem::MusicState::Combat ? "Combat" : "Default";
}

MusicSystem* MusicSystem::Instance() { return instance_.Get(); }

engine::AudioSource* MusicSystem::MakeSource(const char* name) {
    engine::Object* o = GetScene().CreateObject(name, &GetTransform());
    auto* s = o->AddComponent<engine::AudioSource>();
    s->SetPlayOnAwake(false);
    s->SetLoop(false);
    s->SetSpatialBlend(0.0f);
    s->SetRolloffMode(engine::AudioSource::Rolloff::Logarithmic);
    s->SetMinDistance(1.0f);
    s->SetMaxDistance(500.0f);
    return s;
}

void MusicSystem::Awake() {
    if (MusicSystem* other = instance_.Get(); other && other != this) {
        // OnEnable, Start and Update test this flag and do nothing, so the rejected instance never
        // subscribes or plays.
        duplicate_ = true;
        engine::Log::Warning("MusicSystem", "A second music system destroys its own object.");
        engine::Destroy(&GetObject());
        return;
    }
    instance_ = this;
    AudioSettingsService::Initialize();
    musicVolumeScale_ = Clamp01(AudioSettingsService::MusicVolume());
    if (!musicSourceA) musicSourceA = MakeSource("MusicSourceA");
    if (!musicSourceB) musicSourceB = MakeSource("MusicSourceB");
    if (!ambientSource) ambientSource = MakeSource("AmbientSource");
    for (auto* s : {musicSourceA.Get(), musicSourceB.Get(), ambientSource.Get()}) {
        if (s) SetUpMusicVoice(*s);
    }
    // CrossfadeTo plays on the voice that is not active, so with A active here the first track
    // starts on B.
    activeMusicSource_ = musicSourceA;
    // The callback captures this, so OnDestroy has to remove the provider.
    dumpProvider_ = engine::StateDump::AddProvider("music", [this](engine::DumpValue& root) {
        auto& d = root["music"];
        d["profile"] = profile != nullptr;
        d["started"] = hasStarted_;
        d["state"] = MusicStateName(currentState_);
        d["track"] = currentTrack_ && currentTrack_->clip ? currentTrack_->clip->Name() : "";
        d["loops"] = currentLoops_;
        d["fading"] = isFading_;
        d["fade"] = FadeFraction();
        d["activeVolume"] = activeMusicSource_ ? activeMusicSource_->Volume() : 0.0f;
        d["ambient"] = ambientSource && ambientSource->IsPlaying() && ambientSource->Clip()
                           ? ambientSource->Clip()->Name()
                           : "";
        d["musicVolume"] = musicVolumeScale_;
        d["wantedCombat"] = wantedCombat_;
        d["boundToWanted"] = BoundToWantedSystem();
        d["nextTrackFadeTime"] = nextTrackFadeTime_;
    });
}

// A handle of 0 means not subscribed; testing it keeps a repeated call from subscribing twice.
void MusicSystem::OnEnable() {
    if (duplicate_) return;
    if (!volumeHandle_)
        volumeHandle_ = AudioSettingsService::MusicVolumeChanged.Subscribe([this](float v) { OnMusicVolumeChanged(v); });
    if (!cueHandle_) {
        cueHandle_ = events::MusicCues().Subscribe([this](engine::Scene& scene, events::MusicCue cue) {
            // Cues arrive with the scene they belong to; those of other scenes are ignored.
            if (&scene != &GetScene()) return;
            if (cue == events::MusicCue::StopImmediate) StopImmediate();
            else ResumeWithFade();
        });
    }
    BindWantedSystem();
    ApplyVolumes();
}

void MusicSystem::OnDisable() {
    if (volumeHandle_) AudioSettingsService::MusicVolumeChanged.Unsubscribe(volumeHandle_);
    if (cueHandle_) events::MusicCues().Unsubscribe(cueHandle_);
    volumeHandle_ = cueHandle_ = 0;
    UnbindWantedSystem();
}

void MusicSystem::OnDestroy() {
    if (dumpProvider_) engine::StateDump::RemoveProvider(dumpProvider_);
    dumpProvider_ = 0;
    // A duplicate being destroyed must not clear the registration of the first system.
    if (instance_.Get() == this) instance_.Reset();
}

void MusicSystem::UnbindWantedSystem() {
    if (wantedHandle_) {
        // If the wanted system is already gone, there is nothing to unsubscribe from and only the
        // handle is dropped.
        if (WantedSystem* w = wantedSystem_.Get()) w->WantedLevelChanged.Unsubscribe(wantedHandle_);
    }
    wantedHandle_ = 0;
}

void MusicSystem::BindWantedSystem() {
    WantedSystem* w = WantedSystem::Instance();
    if (!w) w = GetScene().FindObjectOfType<WantedSystem>();
    if (!cachedPlayer_) cachedPlayer_ = GetScene().FindObjectOfType<PlayerState>();
    // Set before the early return, so a failed attempt at 10 s is not repeated by Update before 11
    // s.
    nextWantedBindTime_ = engine::Time::GameTime() + BindRetrySeconds;
    if (!w) return;
    // Rebinding drops the old subscription first, so a level change is never heard twice.
    UnbindWantedSystem();
    wantedSystem_ = w;
    wantedHandle_ = w->WantedLevelChanged.Subscribe(
        [this](engine::Object* offender, WantedLevel level) { OnWantedLevelChanged(offender, level); });
    // The event reports only changes, so the present level is read once here; otherwise a player
    // already wanted would keep the calm music until his level next changed.
    if (PlayerState* p = cachedPlayer_.Get()) {
        wantedCombat_ = w->GetWantedLevelFor(&p->GetObject()) != WantedLevel::None;
        Reevaluate();
    }
}

// Levels of other offenders are ignored. The player is looked up again here because he may not
// have existed at binding time.
void MusicSystem::OnWantedLevelChanged(engine::Object* offender, WantedLevel level) {
    if (!cachedPlayer_) cachedPlayer_ = GetScene().FindObjectOfType<PlayerState>();
    PlayerState* p = cachedPlayer_.Get();
    if (!p || offender != &p->GetObject()) return;
    wantedCombat_ = level != WantedLevel::None;
    Reevaluate();
}

void MusicSystem::OnMusicVolumeChanged(float value) {
    musicVolumeScale_ = Clamp01(value);
    ApplyVolumes();
}

// Progress of the crossfade, 0.5 s into a 2 s fade being 0.25. Without a fade it is 1, which lets
// ApplyVolumes use one formula for the active voice.
float MusicSystem::FadeFraction() const {
    if (!isFading_) return 1.0f;
    if (fadeDuration_ <= 0.0f) return 1.0f;
    return std::clamp(fadeTime_ / fadeDuration_, 0.0f, 1.0f);
}

// Recomputes volumes from stored factors, so it can run at any point of a fade. With music volume
// 0.5, both tracks at 0.8 and a fraction of 0.25, the active voice gets 0.1 and the outgoing one
// 0.3. The ambience takes no part in the fade.
void MusicSystem::ApplyVolumes() {
    float f = FadeFraction();
    if (engine::AudioSource* a = activeMusicSource_.Get()) a->SetVolume(musicVolumeScale_ * targetVolume_ * f);
    if (engine::AudioSource* o = fadingOutSource_.Get())
        o->SetVolume(isFading_ ? musicVolumeScale_ * fadingOutStartVolume_ * (1.0f - f) : 0.0f);
    if (engine::AudioSource* amb = ambientSource.Get(); amb && profile)
        amb->SetVolume(Clamp01(profile->ambientVolume * musicVolumeScale_));
}

void MusicSystem::Start() {
    if (duplicate_) return;
    if (playOnStart) StartPlayback();
}

// hasStarted_ is set first because Reevaluate returns without it. The start state's track is
// begun, then Reevaluate may replace it at once if an override or the wanted level asks for
// another state. Without a profile hasStarted_ is left as it was.
void MusicSystem::StartPlayback() {
    if (!profile) return;
    hasStarted_ = true;
    currentState_ = startState;
    StartAmbience();
    PlayNewTrack(currentState_, true);
    Reevaluate();
}

// Leaves the timers and the current track as they are; Update does not read them while hasStarted_
// is false.
void MusicSystem::StopPlayback() {
    for (auto* s : {musicSourceA.Get(), musicSourceB.Get(), ambientSource.Get()}) {
        if (s) s->Stop();
    }
    hasStarted_ = false;
}

// The overrides and wantedCombat_ survive, so ResumeWithFade, which then goes through
// StartPlayback, ends in the state they call for.
void MusicSystem::StopImmediate() {
    StopPlayback();
    fadingOutSource_.Reset();
    isFading_ = false;
    activeMusicSource_ = musicSourceA;
    nextTrackChangeTime_ = 0.0f;
    nextTrackFadeTime_ = 0.0f;
    currentTrack_ = nullptr;
    currentLoops_ = 0;
}

void MusicSystem::ResumeWithFade() {
    if (hasStarted_) Reevaluate();
    else StartPlayback();
}

// Outranks both the manual combat flag and the wanted level until cleared.
void MusicSystem::SetStateOverride(MusicState state) {
    overrideStateActive_ = true;
    overrideState_ = state;
    Reevaluate();
}

void MusicSystem::ClearStateOverride() {
    overrideStateActive_ = false;
    Reevaluate();
}

// Passing false also overrides: it holds the calm state even while the player is wanted. Only
// ClearCombatOverride hands the decision back to the wanted level.
void MusicSystem::SetCombatActive(bool active) {
    manualCombatOverrideActive_ = true;
    manualCombat_ = active;
    Reevaluate();
}

void MusicSystem::ClearCombatOverride() {
    manualCombatOverrideActive_ = false;
    Reevaluate();
}

void MusicSystem::StartAmbience() {
    engine::AudioSource* amb = ambientSource.Get();
    if (!amb || !profile || !profile->ambientLoop) return;
    amb->SetClip(profile->ambientLoop);
    amb->SetLoop(true);
    amb->SetVolume(Clamp01(profile->ambientVolume * musicVolumeScale_));
    if (!amb->IsPlaying()) amb->Play();
}

void MusicSystem::Update() {
    if (duplicate_ || !profile) return;
    // Comes before the hasStarted_ test, so the wanted flag can already be right when playback
    // begins.
    if (!wantedHandle_ && engine::Time::GameTime() >= nextWantedBindTime_) BindWantedSystem();
    if (!hasStarted_) return;
    AdvanceFade(engine::Time::DeltaTime());
    // A fade time of 0 means nothing is scheduled. A running fade is allowed to finish first, so a
    // track shorter than the fade is not replaced halfway through it. The new draw may pick the
    // same track again.
    if (!isFading_ && nextTrackFadeTime_ > 0.0f && engine::Time::GameTime() >= nextTrackFadeTime_)
        PlayNewTrack(currentState_, true);
}

void MusicSystem::AdvanceFade(float dt) {
    if (!isFading_) return;
    fadeTime_ += dt;
    float f = FadeFraction();
    if (engine::AudioSource* a = activeMusicSource_.Get()) a->SetVolume(musicVolumeScale_ * f * targetVolume_);
    if (engine::AudioSource* o = fadingOutSource_.Get())
        o->SetVolume(musicVolumeScale_ * fadingOutStartVolume_ * (1.0f - f));
    // The outgoing voice is stopped and released before ApplyVolumes sets the active one to its
    // full volume.
    if (f >= 1.0f) {
        if (engine::AudioSource* o = fadingOutSource_.Get()) o->Stop();
        fadingOutSource_.Reset();
        isFading_ = false;
        ApplyVolumes();
    }
}

// Weighted draw over entries with a clip and a finite weight. Weights 1 and 3 sum to 4: a draw of
// 0.5 takes the first, while 2.5 passes the running sum of 1 and takes the second at 4. A disabled
// list gives null.
const MusicTrackEntry* MusicSystem::PickTrack(MusicState state) {
    if (!profile) return nullptr;
    const bool combat = state == MusicState::Combat;
    if (combat ? !profile->combatTracksEnabled : !profile->defaultTracksEnabled) return nullptr;
    const std::vector<MusicTrackEntry>& tracks = combat ? profile->combatTracks : profile->defaultTracks;
    float sum = 0.0f;
    for (const MusicTrackEntry& e : tracks) {
        if (e.clip && std::isfinite(e.weight)) sum += std::max(e.weight, 0.0f);
    }
    if (sum > 0.0f) {
        float draw = rng_.Range(0.0f, sum);
        float running = 0.0f;
        for (const MusicTrackEntry& e : tracks) {
            if (!e.clip || !std::isfinite(e.weight)) continue;
            running += std::max(e.weight, 0.0f);
            if (draw <= running) return &e;
        }
        return tracks.empty() ? nullptr : &tracks.back();
    }
    // With no positive weight at all, the first entry that has a clip is used.
    for (const MusicTrackEntry& e : tracks) {
        if (e.clip) return &e;
    }
    return nullptr;
}

void MusicSystem::PlayNewTrack(MusicState state, bool crossfade) {
    const MusicTrackEntry* entry = PickTrack(state);
    // No track for this state means silence. Zeroed timers keep Update from trying again, so music
    // returns only with a state change or a new start.
    if (!entry || !entry->clip) {
        for (auto* s : {musicSourceA.Get(), musicSourceB.Get()}) {
            if (s) s->Stop();
        }
        activeMusicSource_.Reset();
        fadingOutSource_.Reset();
        isFading_ = false;
        currentTrack_ = nullptr;
        currentLoops_ = 0;
        nextTrackChangeTime_ = nextTrackFadeTime_ = 0.0f;
        return;
    }
    // A minimum of 4 with a maximum of 2 gives exactly 4 loops. The draw gets hi + 1 as its upper
    // end so that hi itself can come up.
    const int lo = std::max(entry->minLoops, 1);
    const int hi = std::max(std::max(entry->maxLoops, 1), lo);
    const int loops = rng_.Range(lo, hi + 1);
    const float now = engine::Time::GameTime();
    // A 30 s clip drawn for 2 loops at 100 s ends at 160 s; with a 2 s fade its successor starts
    // at 158 s, so the old track is silent just as its last loop ends.
    nextTrackChangeTime_ = now + std::max(entry->clip->Length(), MinLoopSeconds) * static_cast<float>(loops);
    const float fade = profile ? std::max(std::isfinite(profile->musicFadeSeconds) ? profile->musicFadeSeconds : 0.0f, 0.0f) : 0.0f;
    nextTrackFadeTime_ = std::max(nextTrackChangeTime_ - fade, 0.0f);
    currentTrack_ = entry;
    currentTrackProfile_ = profile;
    currentLoops_ = loops;
    CrossfadeTo(*entry, crossfade ? fade : 0.0f);
}

void MusicSystem::CrossfadeTo(const MusicTrackEntry& entry, float fade) {
    engine::AudioSource* incoming =
        activeMusicSource_.Get() == musicSourceA.Get() ? musicSourceB.Get() : musicSourceA.Get();
    if (!incoming) return;
    // A voice still fading out from an earlier change is cut here: only two voices exist.
    if (engine::AudioSource* old = fadingOutSource_.Get(); old && old != activeMusicSource_.Get()) old->Stop();
    SetUpMusicVoice(*incoming);
    incoming->SetClip(entry.clip);
    incoming->SetLoop(true);
    // Silent before Play, so the track is not heard at the source's previous volume ahead of the
    // first fade step.
    incoming->SetVolume(0.0f);
    incoming->Play();
    engine::AudioSource* outgoing = activeMusicSource_.Get();
    fadingOutSource_ = outgoing;
    // Divides the music volume out again, since ApplyVolumes and AdvanceFade multiply it back in:
    // a voice at 0.3 under a setting of 0.5 stores 0.6. Reading the actual volume lets a track
    // interrupted during its fade-in leave from the level it had reached. A setting of 0 would
    // divide by zero, so it stores 0.
    fadingOutStartVolume_ = outgoing && musicVolumeScale_ > 0.0f ? outgoing->Volume() / musicVolumeScale_ : 0.0f;
    activeMusicSource_ = incoming;
    targetVolume_ = Clamp01(entry.volume);
    // Without a fade the swap is completed here, and AdvanceFade has nothing left to do.
    if (fade <= 0.0f) {
        if (outgoing) outgoing->Stop();
        incoming->SetVolume(musicVolumeScale_ * targetVolume_);
        fadingOutSource_.Reset();
        isFading_ = false;
    } else {
        fadeDuration_ = fade;
        fadeTime_ = 0.0f;
        isFading_ = true;
    }
}

// The state override wins over the manual combat flag, which wins over the wanted level.
void MusicSystem::Reevaluate() {
    if (!hasStarted_) return;
    bool combat = overrideStateActive_ ? overrideState_ == MusicState::Combat
                  : manualCombatOverrideActive_ ? manualCombat_
                                                : wantedCombat_;
    MusicState desired = combat ? MusicState::Combat : MusicState::Default;
    // With combat tracks disabled the calm music carries on. If both lists are disabled the state
    // stays Combat, for which PickTrack finds nothing, so the music stops.
    if (desired == MusicState::Combat && profile && !profile->combatTracksEnabled)
        desired = profile->defaultTracksEnabled ? MusicState::Default : MusicState::Combat;
    // An unchanged state leaves the running track and its loop count alone, so going from one
    // wanted level to a higher one does not restart the music.
    if (desired == currentState_) return;
    currentState_ = desired;
    PlayNewTrack(desired, true);
    engine::Log::Info("MusicSystem", engine::Str("State {} at {} s, track {}", MusicStateName(desired),
                                                 std::round(engine::Time::GameTime() * 100.0f) / 100.0f,
                                                 currentTrack_ && currentTrack_->clip ? currentTrack_->clip->Name() : "none"));
}

}  // namespace game
