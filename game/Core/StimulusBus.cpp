/*
 * Forwards every bus call to the one event that events::Stimuli returns, so the bus keeps no
 * listener list of its own and direct subscribers to that event share its deliveries.
 */
#include "game/Core/StimulusBus.h"

#include "engine/Core/Object.h"
#include "game/Core/GameEvents.h"

namespace game {

// The raw pointer and the reference come from the same source; a null source leaves both empty.
StimulusEvent::StimulusEvent(StimulusType type, engine::Vec3 position, float radius, engine::Transform* source,
                             float severity)
    : Type(type), Position(position), Radius(radius), Source(source),
      SourceRef(source ? &source->GetObject() : nullptr), Severity(severity) {}

namespace {
// The bus is a face on the world's stimulus event.
engine::Event<const StimulusEvent&>& Raised() { return events::Stimuli(); }
}  // namespace

engine::EventHandle StimulusBus::Subscribe(Listener listener) { return Raised().Subscribe(std::move(listener)); }
void StimulusBus::Unsubscribe(engine::EventHandle handle) { Raised().Unsubscribe(handle); }
void StimulusBus::Raise(const StimulusEvent& e) { Raised().Raise(e); }
size_t StimulusBus::ListenerCount() { return Raised().ListenerCount(); }
void StimulusBus::ResetDomainState() { Raised().Clear(); }

}  // namespace game
