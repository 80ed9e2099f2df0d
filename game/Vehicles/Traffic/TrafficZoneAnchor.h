#pragma once
// A traffic zone placed in the city: its position is the zone centre, its definition says what
// it spawns, its routes where. `active` lists the zone's drivers (no duplicates, never a
// destroyed one after PruneDestroyed); a car the player has taken is no longer among them.
// Registered in TrafficZoneRegistry while enabled.
#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/Vehicles/Traffic/TrafficZoneDefinition.h"

namespace engine {
class Random;
}

namespace game {

class TrafficDriver;
class TrafficPath;

class TrafficZoneAnchor : public engine::Component {
public:
    std::shared_ptr<const TrafficZoneDefinition> definition;
    std::vector<engine::Ref<TrafficPath>> paths;
    std::vector<engine::Ref<TrafficDriver>> active;
    float nextUpdateTime = 0;

    int ActiveCount() const { return static_cast<int>(active.size()); }
    float NextUpdateTime() const { return nextUpdateTime; }
    void SetNextUpdateTime(float t) { nextUpdateTime = t; }

    void Register(TrafficDriver* driver);
    void Unregister(TrafficDriver* driver);
    bool Owns(const TrafficDriver* driver) const;
    // Destroys every car of the zone except one the player sits in, whose driver lets go of it.
    void DespawnAll();
    // Drops entries whose car has been destroyed.
    void PruneDestroyed();
    // A route drawn uniformly; null without one.
    TrafficPath* PickPath(engine::Random& rng) const;
    TrafficPath* PickPath() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace game
