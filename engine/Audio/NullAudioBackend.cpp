/*
 * Simulates playback by moving a position per voice, without producing sound. Start fills a slot,
 * Advance moves the playing slots on, and Stop frees a slot for reuse. A voice that reaches its
 * end is marked finished but holds its slot until Stop.
 */
#include "engine/Audio/NullAudioBackend.h"

#include <cmath>

namespace engine::audio_detail {
namespace {
// In a 2 s clip, 5 becomes 1, -0.5 becomes 1.5, and exactly 2 becomes 0.
double Wrap(double t, double length) {
    if (length <= 0.0) return 0.0;
    double w = std::fmod(t, length);
    return w < 0.0 ? w + length : w;
}
}  // namespace

NullAudioBackend::Voice* NullAudioBackend::Find(BackendVoiceId id) {
    // Ids are slot indices plus one, which leaves 0 to mean no voice.
    if (id == 0 || id > voices_.size() || !voices_[id - 1].used) return nullptr;
    return &voices_[id - 1];
}

const NullAudioBackend::Voice* NullAudioBackend::Find(BackendVoiceId id) const {
    return const_cast<NullAudioBackend*>(this)->Find(id);
}

BackendVoiceId NullAudioBackend::Start(const AudioClipPtr& clip, const VoiceParams& params, double offsetSeconds) {
    if (!clip) return 0;
    BackendVoiceId id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        if (voices_.size() >= static_cast<size_t>(Voices)) return 0;
        voices_.emplace_back();
        id = static_cast<BackendVoiceId>(voices_.size());
    }
    Voice& v = voices_[id - 1];
    v = Voice{};
    // Must be set before Update, because Find rejects unused slots.
    v.used = true;
    v.length = clip->LengthD();
    v.offset = Wrap(offsetSeconds, v.length);
    Update(id, params);
    return id;
}

void NullAudioBackend::Update(BackendVoiceId id, const VoiceParams& params) {
    if (Voice* v = Find(id)) {
        v->loop = params.loop;
        v->pitch = params.pitch;
    }
}

void NullAudioBackend::SetPaused(BackendVoiceId id, bool paused) {
    if (Voice* v = Find(id)) v->paused = paused;
}

void NullAudioBackend::Stop(BackendVoiceId id) {
    // Find fails once the slot is unused, so a repeated Stop can't put the id on the free list
    // twice.
    if (Voice* v = Find(id)) {
        v->used = false;
        free_.push_back(id);
    }
}

bool NullAudioBackend::IsFinished(BackendVoiceId id) const {
    const Voice* v = Find(id);
    return !v || v->finished;
}

double NullAudioBackend::Offset(BackendVoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->offset : 0.0;
}

void NullAudioBackend::Seek(BackendVoiceId id, double seconds) {
    if (Voice* v = Find(id)) {
        v->offset = Wrap(seconds, v->length);
        v->finished = false;
    }
}

void NullAudioBackend::Advance(double seconds) {
    // Written as a negation so that NaN is rejected too.
    if (!(seconds > 0.0)) return;
    for (Voice& v : voices_) {
        if (!v.used || v.paused || v.finished) continue;
        v.offset += seconds * v.pitch;
        // In a 2 s clip, 1.9 plus 0.2 at pitch 1 passes the end: a loop continues at 0.1, while a
        // single pass holds at 2 and finishes.
        if (v.offset < v.length) continue;
        if (v.loop) {
            v.offset = Wrap(v.offset, v.length);
        } else {
            v.offset = v.length;
            v.finished = true;
        }
    }
}

}  // namespace engine::audio_detail
