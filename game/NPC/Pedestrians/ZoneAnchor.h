#pragma once
// A population zone placed in the city: its position is the zone centre, its definition says
// what it spawns, its point-of-interest group where its pedestrians like to go. `active` lists
// the characters the zone has spawned and still owns. Data only here; the zone visits come with
// the pedestrian system.
#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/NPC/Pedestrians/PedestrianPoiGroup.h"
#include "game/NPC/Pedestrians/ZoneDefinition.h"

namespace game {

class INpcBrain;

class ZoneAnchor : public engine::Component {
public:
    std::shared_ptr<const ZoneDefinition> definition;
    engine::Ref<PedestrianPoiGroup> poiGroup;
    std::vector<engine::Ref<INpcBrain>> active;
    float nextUpdateTime = 0;

    int ActiveCount() const { return static_cast<int>(active.size()); }
    float NextUpdateTime() const { return nextUpdateTime; }
};

}  // namespace game
