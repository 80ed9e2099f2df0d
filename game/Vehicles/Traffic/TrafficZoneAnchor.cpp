/*
 * Keeps the list of drivers that belong to one zone and draws routes for them. Entries are
 * references that can turn empty when a car is destroyed elsewhere, so Unregister and
 * PruneDestroyed sweep empty ones out and DespawnAll steps over them. Enabling and disabling the
 * component adds it to and takes it from the shared registry.
 */
#include "game/Vehicles/Traffic/TrafficZoneAnchor.h"

#include <algorithm>

#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "game/Vehicles/Traffic/TrafficDriver.h"
#include "game/Vehicles/Traffic/TrafficPath.h"
#include "game/Vehicles/Traffic/TrafficZoneRegistry.h"
#include "game/Vehicles/VehicleController_Wheel.h"

namespace game {

void TrafficZoneAnchor::OnEnable() { TrafficZoneRegistry::Register(this); }

void TrafficZoneAnchor::OnDisable() { TrafficZoneRegistry::Unregister(this); }

void TrafficZoneAnchor::Register(TrafficDriver* driver) {
    if (!driver || Owns(driver)) return;
    active.emplace_back(driver);
}

void TrafficZoneAnchor::Unregister(TrafficDriver* driver) {
    // Empty references go in the same sweep, so the list can shrink by more than one entry.
    active.erase(std::remove_if(active.begin(), active.end(),
                                [driver](const engine::Ref<TrafficDriver>& r) { return !r || r.Get() == driver; }),
                 active.end());
}

bool TrafficZoneAnchor::Owns(const TrafficDriver* driver) const {
    return driver && std::any_of(active.begin(), active.end(),
                                 [driver](const engine::Ref<TrafficDriver>& r) { return r.Get() == driver; });
}

void TrafficZoneAnchor::PruneDestroyed() {
    active.erase(std::remove_if(active.begin(), active.end(),
                                [](const engine::Ref<TrafficDriver>& r) {
                                    // A car whose destruction is requested still resolves through
                                    // its reference, so it has to be tested for separately.
                                    return !r || r->GetObject().IsDestroyRequested();
                                }),
                 active.end());
}

void TrafficZoneAnchor::DespawnAll() {
    // From the end: a driver that lets go takes itself off the list.
    for (size_t i = active.size(); i-- > 0;) {
        // Unregister below may have dropped empty entries too: if 5 entries shrink to 2 at index
        // 4, index 3 is past the end.
        if (i >= active.size()) continue;
        TrafficDriver* driver = active[i].Get();
        if (!driver) continue;
        VehicleController_Wheel* car = driver->controller.Get();
        if (car && car->IsOccupied()) {
            // The driver stops first, then the AI gives up the controls, so the car stays with its
            // occupant.
            driver->SetEnabled(false);
            car->SetAIInputs(0.0f, 0.0f, true);
            car->SetAIControl(false);
            Unregister(driver);
            continue;
        }
        engine::Destroy(&driver->GetObject());
    }
    active.clear();
}

TrafficPath* TrafficZoneAnchor::PickPath(engine::Random& rng) const {
    if (paths.empty()) return nullptr;
    // The result is null when the drawn route no longer exists.
    return paths[rng.NextBelow(static_cast<uint32_t>(paths.size()))].Get();
}

TrafficPath* TrafficZoneAnchor::PickPath() const { return PickPath(engine::Random::Global()); }

}  // namespace game
