/*
 * Turns a city layout into police zones in two steps. PlanPolicePatrols reads the layout alone and
 * returns plain plans without touching a scene. AddPolicePatrols then makes one anchor object per
 * plan and gives it a definition made from the officer kinds. The root object's name doubles as
 * the mark that a scene has been served already.
 */
#include "content/NPC/Pedestrians/PolicePatrols.h"

#include <memory>

#include "content/NPC/NpcTemplates.h"
#include "content/World/CityLayout.h"
#include "content/World/NavAreas.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/NPC/Pedestrians/ZoneDefinition.h"

namespace content {

namespace {

constexpr const char* RootName = "PolicePatrols";
constexpr int PatrolEvery = 3;          // one block in three along the diagonals
constexpr float CornerInset = 2.0f;     // from the slab's corner onto the sidewalk
constexpr int StationOfficers = 3;
constexpr float StationSpawnRadius = 10.0f;
constexpr float PatrolSpawnRadius = 20.0f;

// A kind that is absent or has no profile is left out. With both present, pistols to shotguns
// stand 3 to 1 on a beat and 2 to 1 at the station. If neither has a profile the table stays
// empty, and AddPedestrians then fills it with civilians.
std::shared_ptr<const game::ZoneDefinition> Definition(const PolicePatrolPlan& plan) {
    const NpcKind* cop = FindNpcKind("cop");
    const NpcKind* shotgun = FindNpcKind("cop_shotgun");
    auto d = std::make_shared<game::ZoneDefinition>();
    d->maxPopulation = plan.maxPopulation;
    d->spawnRadius = plan.spawnRadius;
    d->despawnRadius = 80.0f;
    d->spawnAreaMask = NavAreas::PedestrianSpawnMask;
    // Mostly pistols on the beat; the station keeps a shotgun at hand more often.
    if (cop && cop->profile) d->spawnTable.push_back({cop->profile, plan.station ? 2 : 3});
    if (shotgun && shotgun->profile) d->spawnTable.push_back({shotgun->profile, 1});
    return d;
}

}  // namespace

std::vector<PolicePatrolPlan> PlanPolicePatrols(const CityLayout& city) {
    std::vector<PolicePatrolPlan> plans;
    // No block index equals -1, so without a station no block is skipped on its account.
    int stationBlock = -1;
    for (const Building& b : city.buildings) {
        if (b.kind == BuildingKind::PoliceStation) stationBlock = b.block;
    }
    // The station's zone depends on this point, not on the building found above.
    if (const NamedPoint* door = city.FindPoint("ArrestPoint")) {
        PolicePatrolPlan p;
        p.name = "PoliceStation_PoliceZone";
        p.centre = door->position;
        p.maxPopulation = StationOfficers;
        p.spawnRadius = StationSpawnRadius;
        p.station = true;
        plans.push_back(p);
    }
    for (size_t i = 0; i < city.blocks.size(); ++i) {
        const CityBlock& block = city.blocks[i];
        if (block.gangTurf || static_cast<int>(i) == stationBlock) continue;
        // Picks blocks such as (0,0), (1,2), (2,1) and (3,0).
        if ((block.ix + block.iz) % PatrolEvery != 0) continue;
        // Alternate corners so neighbouring beats do not meet at one crossing.
        const RectXZ& o = block.outer;
        const bool southWest = block.ix % 2 == 0;
        // An outer edge from 0 to 60 gives 2 for an even ix and 58 for an odd one.
        const float x = southWest ? o.minX + CornerInset : o.maxX - CornerInset;
        const float z = southWest ? o.minZ + CornerInset : o.maxZ - CornerInset;
        PolicePatrolPlan p;
        p.name = block.name + "_PoliceZone";
        p.centre = {x, CityLayout::CurbHeight, z};
        p.maxPopulation = 1;
        p.spawnRadius = PatrolSpawnRadius;
        plans.push_back(p);
    }
    return plans;
}

int AddPolicePatrols(engine::Scene& scene, const CityLayout& city) {
    if (scene.FindObject(RootName, true)) return 0;
    // Checked before the root is created, so a later call can still add the zones once the kind
    // exists.
    if (!FindNpcKind("cop")) {
        engine::Log::Warning("PolicePatrols", "There is no \"cop\" kind: the city has no police on foot.");
        return 0;
    }
    engine::Object* root = scene.CreateObject(RootName);
    int added = 0;
    for (const PolicePatrolPlan& plan : PlanPolicePatrols(city)) {
        engine::Object* o = scene.CreateObject(plan.name, &root->GetTransform());
        o->GetTransform().SetPosition(plan.centre);
        o->AddComponent<game::ZoneAnchor>()->definition = Definition(plan);
        ++added;
    }
    return added;
}

}  // namespace content
