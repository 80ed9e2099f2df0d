#pragma once
// The scene's arbiter of character voices: one voice at most every globalCooldown seconds, at
// most maxActiveVoices playing at once, and none from farther than the listener can hear it
// (maxDistance, and for a 3D source with linear rolloff also the distance where it falls silent,
// so no silent line uses up the cap or a speaker's cooldown). Counts every line played and
// every refusal per VoiceEvent for the state dump. Invariant: at most one VoiceSystem is
// Instance; a later one destroys its own object.
#include <array>
#include <vector>
#include <vector>

#include "engine/Audio/AudioListener.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Core/Component.h"
#include "engine/Core/Random.h"
#include "engine/Core/Ref.h"
#include "game/Audio/VoiceSet.h"

namespace game {

class VoiceSystem : public engine::Component {
public:
    int maxActiveVoices = 3;    // 0 or less: no cap
    float maxDistance = 28.0f;  // 0 or less: no limit
    float globalCooldown = 0.1f;

    enum class Refusal { None, Invalid, GlobalCooldown, Cap, Distance, SpeakerCooldown };
    struct Counts {
        int played = 0;
        int refusedSpeakerCooldown = 0;
        int refusedGlobalCooldown = 0;
        int refusedCap = 0;
        int refusedDistance = 0;
    };

    static VoiceSystem* Instance();
    // Instance, or else the first voice system of the scene.
    static VoiceSystem* Find(engine::Scene& scene);

    bool TryPlay(engine::AudioSource* source, const VoiceSet::VoiceEntry* entry, const engine::Vec3& position);
    // A speaker's own cooldown held the line back (counted here for the dump).
    void NoteSpeakerCooldown(VoiceEvent e);

    const Counts& CountsFor(VoiceEvent e) const { return counts_[static_cast<int>(e)]; }
    Refusal LastRefusal() const { return lastRefusal_; }
    int ActiveVoiceCount() const { return static_cast<int>(activeSources_.size()); }
    engine::Random& Rng() { return rng_; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Prune();
    bool Refuse(Refusal why, VoiceEvent e);

    std::vector<engine::Ref<engine::AudioSource>> activeSources_;
    engine::Ref<engine::AudioListener> cachedListener_;
    float lastPlayTime_ = 0.0f;
    bool duplicate_ = false;
    Refusal lastRefusal_ = Refusal::None;
    std::array<Counts, VoiceEventCount> counts_{};
    engine::Random rng_{0x766F696365ull};
    int dumpProvider_ = 0;

    static inline engine::Ref<VoiceSystem> instance_;
};

// One speaker's line: without the set's entry nothing happens; while the speaker's cooldown for
// the event runs it is refused (and counted); else the scene's voice system decides, and an
// accepted line starts the cooldown.
bool PlaySpeakerLine(engine::Component& speaker, const VoiceSet* set, engine::AudioSource* source,
                     const engine::Vec3& position, VoiceEvent e, std::array<float, VoiceEventCount>& nextPlayTimes,
                     const VoiceSet::VoiceEntry** played = nullptr);

}  // namespace game
