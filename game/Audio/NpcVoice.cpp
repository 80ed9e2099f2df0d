/*
 * Turns the named voice events of up to four components on the same object into lines played
 * through PlaySpeakerLine. Awake secures a source, OnEnable hooks the events and OnDisable unhooks
 * them; the cooldown times live here and are updated by PlaySpeakerLine.
 */
#include "game/Audio/NpcVoice.h"

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Transform.h"
#include "game/Audio/VoiceSystem.h"
#include "game/NPC/Cops/CopController.h"
#include "game/NPC/Gangsters/GangsterController.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/Pedestrians/PedestrianController.h"

namespace game {

NpcVoice* NpcVoice::FindPreferred(engine::Object* owner) {
    if (!owner) return nullptr;
    std::vector<NpcVoice*> all = owner->GetComponents<NpcVoice>();
    return all.empty() ? nullptr : all.back();
}

void NpcVoice::Awake() {
    if (!voiceSource) voiceSource = GetComponent<engine::AudioSource>();
    if (!voiceSource) voiceSource = GetObject().AddComponent<engine::AudioSource>();
    if (engine::AudioSource* s = voiceSource.Get()) {
        s->SetPlayOnAwake(false);
        s->SetLoop(false);
        s->SetSpatialBlend(1.0f);
        // VoiceSystem::TryPlay treats the maximum distance of a linear 3D source as a hearing
        // limit, so beyond 20 units from the listener a line is refused, not just faint.
        s->SetRolloffMode(engine::AudioSource::Rolloff::Linear);
        s->SetMinDistance(2.0f);
        s->SetMaxDistance(20.0f);
    }
}

// The event is a member of its owner and is kept as a raw pointer, so the owner is stored beside
// it and OnDisable checks that it still exists before touching the event.
void NpcVoice::HookUp(engine::Component* owner, engine::Event<const char*>& event) {
    if (!owner) return;
    Hook h;
    h.event = &event;
    h.owner = owner;
    h.handle = event.Subscribe([this](const char* name) { OnVoiceEvent(name); });
    hooks_.push_back(h);
}

void NpcVoice::OnEnable() {
    // Existing hooks mean the events are already subscribed; adding more would play each event
    // twice.
    if (!hooks_.empty()) return;
    if (auto* h = GetComponent<NpcHealth>()) HookUp(h, h->VoiceEvent);
    if (auto* c = GetComponent<CopController>()) HookUp(c, c->VoiceEvent);
    if (auto* g = GetComponent<GangsterController>()) HookUp(g, g->VoiceEvent);
    if (auto* p = GetComponent<PedestrianController>()) HookUp(p, p->VoiceEvent);
}

void NpcVoice::OnDisable() {
    for (Hook& h : hooks_) {
        if (h.owner) h.event->Unsubscribe(h.handle);
    }
    hooks_.clear();
}

void NpcVoice::OnVoiceEvent(const char* name) {
    VoiceEvent e;
    // Names that match no VoiceEvent are ignored.
    if (name && ParseVoiceEvent(name, e)) Play(e);
}

bool NpcVoice::Play(VoiceEvent eventType) {
    engine::Transform* origin = voiceOrigin.Get();
    engine::Vec3 at = origin ? origin->Position() : GetTransform().Position();
    const VoiceSet::VoiceEntry* entry = nullptr;
    // On success PlaySpeakerLine has filled entry, so the log below can use it without a null
    // test.
    if (!PlaySpeakerLine(*this, voiceSet.get(), voiceSource.Get(), at, eventType, nextPlayTimes_, &entry)) return false;
    if (logPlays) {
        const char* clip = !entry->clips.empty() && entry->clips.front() ? entry->clips.front()->Name().c_str() : "none";
        engine::Log::Info("NpcVoice", engine::Str("Play {} set={} clip={}", VoiceEventName(eventType),
                                                  voiceSet ? voiceSet->name : std::string("null"), clip));
    }
    return true;
}

}  // namespace game
