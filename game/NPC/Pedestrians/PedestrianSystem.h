#pragma once
// Populates the city zone by zone around the player. Every frame it visits the registered
// zones whose next visit time has come (each zone at its own interval, 1.5 s by default): a
// zone the player is farther from than its despawn radius is emptied, together with its calm
// strays (armed residents that left it for a fight); otherwise the zone first retires the calm
// strays beyond that radius and takes back those within it, then attempts one spawn per
// missing NPC, counting the strays still out. Spawn points lie on the navmesh (points of interest
// first when the zone asks for it, then random points around the centre) and never where the
// player's camera would see the NPC appear. Without a navmesh nothing spawns (warned once).
// Living NPCs and bodies not yet removed both count towards a zone's population.
#include <cstdint>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Random.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Object.h"
#include "engine/Core/Transform.h"

namespace game {

class ZoneAnchor;
class INpcBrain;

class PedestrianSystem : public engine::Component {
public:
    engine::Ref<engine::Object> player;  // the player's object (its transform is read)
    float minVisibleSpawnDistance = 20;
    float visibleAngle = 90;
    bool navMeshWarningShown = false;
    // Residents that left their zone are not retired while this close to the player (m).
    float strayKeepNearPlayer = 40;
    bool logSpawns = false;

    void SetSeed(std::uint64_t seed) { rng_ = engine::Random(seed); }
    engine::Random& Rng() { return rng_; }

    // One visit of a zone, ignoring its timer (the frame loop calls it when the time comes).
    void VisitZone(ZoneAnchor& zone);
    bool TryFindSpawnPoint(ZoneAnchor& zone, engine::Vec3& out);
    INpcBrain* SpawnOne(ZoneAnchor& zone);

    int SpawnedTotal() const { return spawned_; }
    int RetiredStrays() const { return retired_; }

    void Start() override;
    void Update() override;

private:
    bool IsVisible(const engine::Vec3& p) const;

    engine::Random rng_{0x9ED5u};
    int spawned_ = 0;
    int retired_ = 0;
};

}  // namespace game
