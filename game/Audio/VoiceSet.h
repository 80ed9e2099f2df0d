#pragma once
// A speaker's voice lines: for each VoiceEvent a handful of clips, one drawn per play, with its
// volume (0..1), pitch range and the seconds before the same speaker may voice the event again.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Audio/AudioClip.h"

namespace game {

enum class VoiceEvent : std::int32_t { Hurt = 0, Flee = 1, Death = 2, Arrest = 3, Aggro = 4 };
constexpr int VoiceEventCount = 5;

const char* VoiceEventName(VoiceEvent e);
// "Hurt", "Flee", "Death", "Arrest", "Aggro"; false for anything else.
bool ParseVoiceEvent(std::string_view name, VoiceEvent& out);

struct VoiceSet {
    struct VoiceEntry {
        VoiceEvent eventType = VoiceEvent::Hurt;
        std::vector<engine::AudioClipPtr> clips;
        float volume = 1.0f;
        float minPitch = 0.95f;
        float maxPitch = 1.05f;
        float cooldown = 1.5f;  // negative counts as 0
    };

    std::string name;
    std::vector<VoiceEntry> entries;

    // The first entry for the event; null when none matches.
    const VoiceEntry* TryGetEntry(VoiceEvent eventType) const;
};

using VoiceSetPtr = std::shared_ptr<const VoiceSet>;

}  // namespace game
