#pragma once
// The world stimulus bus: weapons, wounded characters, vehicle impacts and explosions announce
// noticeable events; officers, gang members, pedestrians and drivers listen and filter by type
// and distance themselves. Delivery is synchronous, in subscription order, to the listeners
// subscribed when Raise starts; a listener removed during a delivery (a pedestrian despawned by
// the very hit) is not called afterwards. No history, no range check, no throttling here.
#include <functional>

#include "engine/Core/Event.h"
#include "game/Core/StimulusEvent.h"

namespace game {

class StimulusBus {
public:
    using Listener = std::function<void(const StimulusEvent&)>;
    static engine::EventHandle Subscribe(Listener listener);
    static void Unsubscribe(engine::EventHandle handle);
    static void Raise(const StimulusEvent& e);
    static size_t ListenerCount();
    static void ResetDomainState();
};

}  // namespace game
