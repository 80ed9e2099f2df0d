/*
 * Decides whether a voice line may sound now and plays it, for all speakers together.
 * PlaySpeakerLine is the entry point for speakers: it finds the entry, checks the speaker's own
 * cooldown and asks TryPlay, which applies the shared cooldown, the cap on active voices and the
 * distance limit. Each outcome goes into lastRefusal_, and all but invalid requests into the
 * counts per event that the state dump shows. Sources that have started a line stay in
 * activeSources_ until Prune finds them silent.
 */
#include "game/Audio/VoiceSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"
#include "engine/Core/Transform.h"

namespace game {

namespace {
const char* RefusalName(VoiceSystem::Refusal r) {
    switch (r) {
        case VoiceSystem::Refusal::None: return "None";
        case VoiceSystem::Refusal::Invalid: return "Invalid";
        case VoiceSystem::Refusal::GlobalCooldown: return "GlobalCooldown";
        case VoiceSystem::Refusal::Cap: return "Cap";
        case VoiceSystem::Refusal::Distance: return "Distance";
        case VoiceSystem::Refusal::SpeakerCooldown: return "SpeakerCooldown";
    }
    return "None";
}
}  // namespace

VoiceSystem* VoiceSystem::Instance() { return instance_.Get(); }

VoiceSystem* VoiceSystem::Find(engine::Scene& scene) {
    // Before a system's Awake has registered it, the scene search can still find it.
    if (VoiceSystem* v = instance_.Get()) return v;
    return scene.FindObjectOfType<VoiceSystem>();
}

void VoiceSystem::Awake() {
    if (VoiceSystem* other = instance_.Get(); other && other != this) {
        // Keeps Update from doing any work on the rejected instance.
        duplicate_ = true;
        engine::Log::Warning("VoiceSystem", "A second voice system destroys its own object.");
        engine::Destroy(&GetObject());
        return;
    }
    instance_ = this;
    cachedListener_ = GetScene().FindObjectOfType<engine::AudioListener>();
    dumpProvider_ = engine::StateDump::AddProvider("voices", [this](engine::DumpValue& root) {
        auto& d = root["voices"];
        d["active"] = ActiveVoiceCount();
        d["lastRefusal"] = RefusalName(lastRefusal_);
        int played = 0, refused = 0;
        for (int i = 0; i < VoiceEventCount; ++i) {
            const Counts& c = counts_[static_cast<size_t>(i)];
            auto& k = d["byKind"][VoiceEventName(static_cast<VoiceEvent>(i))];
            k["played"] = c.played;
            k["refusedCooldown"] = c.refusedSpeakerCooldown + c.refusedGlobalCooldown;
            k["refusedSpeakerCooldown"] = c.refusedSpeakerCooldown;
            k["refusedGlobalCooldown"] = c.refusedGlobalCooldown;
            k["refusedCap"] = c.refusedCap;
            k["refusedDistance"] = c.refusedDistance;
            played += c.played;
            // Invalid requests are missing from this sum because TryPlay records them only in
            // lastRefusal_.
            refused += c.refusedSpeakerCooldown + c.refusedGlobalCooldown + c.refusedCap + c.refusedDistance;
        }
        d["played"] = played;
        d["refused"] = refused;
    });
}

void VoiceSystem::OnDestroy() {
    if (dumpProvider_) engine::StateDump::RemoveProvider(dumpProvider_);
    dumpProvider_ = 0;
    if (instance_.Get() == this) instance_.Reset();
}

void VoiceSystem::Update() {
    if (!duplicate_) Prune();
}

void VoiceSystem::Prune() {
    // Walks backwards so that erasing an element does not shift those still to be visited.
    for (size_t i = activeSources_.size(); i-- > 0;) {
        engine::AudioSource* s = activeSources_[i].Get();
        if (!s || !s->IsPlaying()) activeSources_.erase(activeSources_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Returns false in every case, so TryPlay can record the reason and leave in one statement.
bool VoiceSystem::Refuse(Refusal why, VoiceEvent e) {
    lastRefusal_ = why;
    Counts& c = counts_[static_cast<size_t>(e)];
    switch (why) {
        case Refusal::GlobalCooldown: ++c.refusedGlobalCooldown; break;
        case Refusal::Cap: ++c.refusedCap; break;
        case Refusal::Distance: ++c.refusedDistance; break;
        case Refusal::SpeakerCooldown: ++c.refusedSpeakerCooldown; break;
        default: break;
    }
    return false;
}

// Lets PlaySpeakerLine report a refusal it decided itself, before TryPlay was asked.
void VoiceSystem::NoteSpeakerCooldown(VoiceEvent e) { Refuse(Refusal::SpeakerCooldown, e); }

bool VoiceSystem::TryPlay(engine::AudioSource* source, const VoiceSet::VoiceEntry* entry, const engine::Vec3& position) {
    if (!source || !entry || entry->clips.empty()) {
        lastRefusal_ = Refusal::Invalid;
        return false;
    }
    const VoiceEvent e = entry->eventType;
    const float now = engine::Time::GameTime();
    // Measured from the last line that did play, whoever spoke it; refused attempts do not extend
    // it. A negative setting counts as 0.
    if (now < lastPlayTime_ + std::max(globalCooldown, 0.0f)) return Refuse(Refusal::GlobalCooldown, e);
    // Lines that ended since the last Update must not count toward the cap. A cap of 0 or less
    // means no limit.
    Prune();
    if (maxActiveVoices > 0 && static_cast<int>(activeSources_.size()) >= maxActiveVoices) return Refuse(Refusal::Cap, e);
    if (!cachedListener_) cachedListener_ = GetScene().FindObjectOfType<engine::AudioListener>();
    if (engine::AudioListener* l = cachedListener_.Get()) {
        // The line must be audible where the listener stands: within the hearing limit, and
        // inside the distance where a linear 3D source has faded to nothing.
        float limit = maxDistance > 0.0f ? maxDistance : INFINITY;
        if (source->SpatialBlend() > 0.0f && source->RolloffMode() == engine::AudioSource::Rolloff::Linear)
            limit = std::min(limit, source->MaxDistance());
        if (std::isfinite(limit)) {
            engine::Vec3 d = position - l->GetTransform().Position();
            if (glm::dot(d, d) > limit * limit) return Refuse(Refusal::Distance, e);
        }
    }
    const engine::AudioClipPtr* clip = rng_.Pick(entry->clips);
    if (!clip || !*clip) {
        lastRefusal_ = Refusal::Invalid;
        return false;
    }
    source->SetPitch(rng_.Range(entry->minPitch, entry->maxPitch));
    source->PlayOneShot(*clip, std::isfinite(entry->volume) ? std::clamp(entry->volume, 0.0f, 1.0f) : 0.0f);
    lastPlayTime_ = now;
    lastRefusal_ = Refusal::None;
    ++counts_[static_cast<size_t>(e)].played;
    // A source is listed once even if it starts another line while still playing, so the cap
    // counts sources, not lines.
    bool present = std::any_of(activeSources_.begin(), activeSources_.end(),
                               [&](const engine::Ref<engine::AudioSource>& r) { return r.Get() == source; });
    if (!present) activeSources_.push_back(source);
    return true;
}

}  // namespace game

namespace game {

// Every failure returns before next and played are written, so a refused line can be tried again
// at once and the caller's entry pointer is set only on success.
bool PlaySpeakerLine(engine::Component& speaker, const VoiceSet* set, engine::AudioSource* source,
                     const engine::Vec3& position, VoiceEvent e, std::array<float, VoiceEventCount>& nextPlayTimes,
                     const VoiceSet::VoiceEntry** played) {
    if (!set) return false;
    const VoiceSet::VoiceEntry* entry = set->TryGetEntry(e);
    if (!entry) return false;
    VoiceSystem* system = VoiceSystem::Find(speaker.GetScene());
    const float now = engine::Time::GameTime();
    // A reference into the speaker's own array, so the assignment at the end lasts beyond this
    // call.
    float& next = nextPlayTimes[static_cast<size_t>(e)];
    if (now < next) {
        if (system) system->NoteSpeakerCooldown(e);
        return false;
    }
    if (!system || !system->TryPlay(source, entry, position)) return false;
    // A line played at 10 s with a cooldown of 1.5 blocks this event for the same speaker until
    // 11.5 s. A cooldown that is not finite counts as 0, so it cannot silence the event for good.
    const float cooldown = std::isfinite(entry->cooldown) ? std::max(entry->cooldown, 0.0f) : 0.0f;
    next = now + cooldown;
    if (played) *played = entry;
    return true;
}

}  // namespace game
