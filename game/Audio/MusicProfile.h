#pragma once
// The music's tuning: the tracks of the calm (Default) and the combat state, each picked by
// weight and looped a drawn number of times, the crossfade length between tracks and the city
// ambience played beside the music. Volumes are 0..1 before the player's music volume.
#include <memory>
#include <vector>

#include "engine/Audio/AudioClip.h"

namespace game {

struct MusicTrackEntry {
    engine::AudioClipPtr clip;
    float volume = 0.8f;  // clamped to 0..1 when played
    float weight = 1.0f;  // relative chance; negative counts as 0
    int minLoops = 1;     // each clamped to at least 1; the draw is minLoops..max(minLoops, maxLoops)
    int maxLoops = 3;
};

struct MusicProfile {
    engine::AudioClipPtr ambientLoop;
    float ambientVolume = 0.35f;
    float musicFadeSeconds = 2.0f;  // negative counts as 0
    bool defaultTracksEnabled = true;
    std::vector<MusicTrackEntry> defaultTracks;
    bool combatTracksEnabled = true;
    std::vector<MusicTrackEntry> combatTracks;
};

using MusicProfilePtr = std::shared_ptr<const MusicProfile>;

}  // namespace game
