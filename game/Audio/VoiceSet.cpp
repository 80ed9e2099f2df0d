/*
 * Converts voice events to names and back, and finds a set's entry for an event by a scan in list
 * order.
 */
#include "game/Audio/VoiceSet.h"

namespace game {

const char* VoiceEventName(VoiceEvent e) {
    switch (e) {
        case VoiceEvent::Hurt: return "Hurt";
        case VoiceEvent::Flee: return "Flee";
        case VoiceEvent::Death: return "Death";
        case VoiceEvent::Arrest: return "Arrest";
        case VoiceEvent::Aggro: return "Aggro";
    }
    return "Hurt";
}

// Compares with VoiceEventName for each value from 0 to 4, so the spelling is kept in one place.
// The match is exact, case included, and out is untouched on failure.
bool ParseVoiceEvent(std::string_view name, VoiceEvent& out) {
    for (int i = 0; i < VoiceEventCount; ++i) {
        auto e = static_cast<VoiceEvent>(i);
        if (name == VoiceEventName(e)) {
            out = e;
            return true;
        }
    }
    return false;
}

const VoiceSet::VoiceEntry* VoiceSet::TryGetEntry(VoiceEvent eventType) const {
    for (const VoiceEntry& e : entries) {
        if (e.eventType == eventType) return &e;
    }
    return nullptr;
}

}  // namespace game
