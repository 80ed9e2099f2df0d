#pragma once
// A population zone placed in the city: its position is the zone centre, its definition says
// what it spawns, its point-of-interest group where its pedestrians like to go. `active` lists
// the characters the zone has spawned and still owns (no duplicates, never a destroyed one).
// `spawned` also remembers the ones that left the list without being despawned (armed
// residents that went into a fight: strays). A stray still counts against the zone's population
// until it is back or retired, so a chase never breeds more residents behind it: once calm
// again it is taken back when it stands within the despawn radius, and retired beyond it (or
// anywhere once the zone is emptied), unless it is near the player. Registered in
// PedestrianZoneRegistry while enabled. Distances in metres, times in seconds of game time.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/NPC/Pedestrians/NpcBrainContract.h"
#include "game/NPC/Pedestrians/PedestrianPoiGroup.h"
#include "game/NPC/Pedestrians/ZoneDefinition.h"

namespace game {

class ZoneAnchor : public engine::Component {
public:
    struct SpawnRecord {
        engine::Ref<INpcBrain> brain;
        std::uint64_t lease = 0;  // the pool's lease at spawn; a later reuse has another one
    };

    std::shared_ptr<const ZoneDefinition> definition;
    engine::Ref<PedestrianPoiGroup> poiGroup;
    std::vector<engine::Ref<INpcBrain>> active;
    std::vector<SpawnRecord> spawned;
    float nextUpdateTime = 0;

    int ActiveCount() const { return static_cast<int>(active.size()); }
    // What counts against maxPopulation: the owned NPCs plus the strays still out.
    int PopulationCount() const;
    int StrayCount() const { return PopulationCount() - ActiveCount(); }
    float NextUpdateTime() const { return nextUpdateTime; }

    void Register(INpcBrain* brain);
    void Unregister(INpcBrain* brain);
    bool Owns(const INpcBrain* brain) const;
    // Releases (or destroys) every owned NPC except protected residents, which are let go.
    void DespawnAll();
    // Drops entries whose NPC has been destroyed.
    void PruneDestroyed();
    // Retires spawned NPCs that left the list, are calm, not protected, stand farther than the
    // despawn radius from the centre (anywhere with `everywhere`: the zone has been emptied)
    // and farther than keepNearPlayer from the player (so a fight the player is in is never cut
    // short). Returns how many were retired.
    int RetireStrays(const engine::Transform* player = nullptr, float keepNearPlayer = 0, bool everywhere = false);
    // Takes back the calm, unprotected strays that stand within the despawn radius: they are
    // owned again and walk the zone. Returns how many came back.
    int TakeBackStrays();

    bool TryGetPoiPosition(engine::Vec3& out);
    bool TryGetPoiPosition(engine::Vec3& out, int& index, bool roundRobin);

    void OnEnable() override;
    void OnDisable() override;

    // Pool release when a pool exists, else destruction of the NPC's object.
    static void Despawn(INpcBrain* brain);

private:
    bool IsStillOut(const SpawnRecord& r) const;
    // The spawned NPCs outside the list that are calm, unprotected and out in the scene.
    std::vector<INpcBrain*> SettledStrays() const;
};

// The brain as a weak handle (empty when it is not a component).
engine::Ref<INpcBrain> BrainRef(INpcBrain* brain);
engine::Component* BrainComponent(const INpcBrain* brain);

}  // namespace game
