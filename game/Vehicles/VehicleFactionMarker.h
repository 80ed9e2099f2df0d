#pragma once
// The side a car belongs to: police cars carry a Police marker, gang cars a Gang one. Companions
// and gang members read it to pick hostile cars, the combat rewards and the burning police car's
// escaping officer to tell whose car went up. A car without a marker is Civilian, except that
// the car's own name may still say it is a police or gang car (whole words: "police", "cop",
// "gang"; a name with both a police word and "gang" counts as Police).
#include <string_view>

#include "engine/Core/Component.h"
#include "game/Core/IVehicleFaction.h"
#include "game/Core/NpcFaction.h"

namespace engine {
class Object;
}

namespace game {

class VehicleFactionMarker : public engine::Component, public IVehicleFaction {
public:
    NpcFaction faction = NpcFaction::Civilian;

    NpcFaction Faction() const override { return faction; }

    // The marker on the object or its parents (inactive ones included), or null.
    static const VehicleFactionMarker* Find(const engine::Object& object);
    // The marker's faction when there is one, else the faction the name says.
    static NpcFaction ResolveVehicleFaction(const engine::Object* vehicleRoot);
    // "police" or "cop" as a whole word: Police; else "gang" as a whole word: Gang; else Civilian.
    // Words are runs of letters, any case; digits and punctuation separate them.
    static NpcFaction FactionFromName(std::string_view name);
};

}  // namespace game
