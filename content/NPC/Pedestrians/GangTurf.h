#pragma once
// The gang on its turf: the population zones of the turf blocks (the city plan marks them as
// gang zones) get the gang kinds in their spawn tables, so the pedestrian system fills the turf
// with armed gang members in the gang's colours (pistols most, then bats, tommy guns and bare
// fists) while the player is near and empties it when he is far, like any other zone.
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace game {
struct ZoneDefinition;
}

namespace content {

class CityLayout;

// The names of the turf's zone objects (deterministic for a layout).
std::vector<std::string> GangZoneNames(const CityLayout& city);

// Gives every gang zone of the city in the scene the gang's spawn table; zones that have a
// table already keep it. Returns the number of zones armed.
int AddGangTurf(engine::Scene& scene, const CityLayout& city);

// The zone kind of the turf (after AddGangTurf: the armed one); null when the city has none.
std::shared_ptr<const game::ZoneDefinition> GangTurfDefinition(engine::Scene& scene, const CityLayout& city);

}  // namespace content
