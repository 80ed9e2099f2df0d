#pragma once
// The city's traffic: civilian car templates ("TrafficCar_Hatchback", "TrafficCar_Sedan",
// "TrafficCar_Van": the drivable cars with a traffic driver whose sensors skip the ground, a
// horn, and their painted body parts as paint slots), the paints, one traffic zone per zone of the city
// layout holding the routes the city builder made, and the scene's traffic system. The
// `traffic` console command switches the drivers' debug labels on and off.
#include <memory>

namespace engine {
class Scene;
}

namespace game {
struct TrafficZoneDefinition;
}

namespace content {

class CityLayout;

// What the traffic drivers' sensors see: everything that stands or lies on the road, never the
// road itself.
int TrafficSensorMask();

// The tuning every city zone uses (the same object for the whole process).
std::shared_ptr<const game::TrafficZoneDefinition> CityTrafficZoneDefinition();

// Adds the zones over the routes of the built city and the traffic system; returns the zones made.
int AddTraffic(engine::Scene& scene, const CityLayout& city);

}  // namespace content
