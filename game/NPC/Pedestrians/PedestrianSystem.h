#pragma once
// Populates the city zone by zone around the player. Every frame it visits the registered
// zones whose next visit time has come (each zone at its own interval, 1.5 s by default): a
// zone the player is farther from than its despawn radius is emptied, together with its calm
// strays (armed residents that left it for a fight); otherwise the zone first retires the calm
// strays beyond that radius and takes back those within it, then attempts one spawn per
// missing NPC, counting the strays still out. Spawn points lie on the navmesh (points of interest
// first when the zone asks for it, then random points around the centre) and never where the
// player's camera would see the NPC appear: not within minVisibleSpawnDistance inside the
// visibleAngle cone, not within nearViewDistance anywhere in front of the camera or the
// player, and never within playerClearance of the player's capsule (wandering pedestrians keep
// that clearance too, see PlayerClearanceOf). Without a navmesh nothing spawns (warned once).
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
    // Metres kept free between the player's capsule and a pedestrian's feet.
    float playerClearance = 1.0f;
    // Nobody appears this close (m) in front of the camera, whatever the view cone.
    float nearViewDistance = 6.0f;
    bool logSpawns = false;

    void SetSeed(std::uint64_t seed) { rng_ = engine::Random(seed); }
    engine::Random& Rng() { return rng_; }

    // One visit of a zone, ignoring its timer (the frame loop calls it when the time comes).
    void VisitZone(ZoneAnchor& zone);
    bool TryFindSpawnPoint(ZoneAnchor& zone, engine::Vec3& out);
    INpcBrain* SpawnOne(ZoneAnchor& zone);

    // Whether a point keeps playerClearance from the player's capsule (horizontally, within
    // a storey of the player's feet); true without a player.
    bool IsClearOfPlayer(const engine::Vec3& p) const;
    // Whether a spawn at the point would be seen (the view cone, or near in front).
    bool IsVisible(const engine::Vec3& p) const;
    const engine::Transform* PlayerTransform() const { return player ? &player->GetTransform() : nullptr; }

    // The scene's system (the first one created), null without one.
    static PedestrianSystem* Instance();

    int SpawnedTotal() const { return spawned_; }
    int RetiredStrays() const { return retired_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:

    engine::Random rng_{0x9ED5u};
    int spawned_ = 0;
    int retired_ = 0;
};

}  // namespace game
