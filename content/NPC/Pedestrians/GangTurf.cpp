/*
 * Fills the empty spawn tables of the city's gang zones with a weighted mix of gang kinds. The
 * city plan supplies zone names, and each name is looked up in the scene to reach its anchor, so
 * the zone objects must exist before arming. Arming swaps the anchor's definition pointer, and the
 * later lookup reads that same pointer back.
 */
#include "content/NPC/Pedestrians/GangTurf.h"

#include <algorithm>
#include <memory>

#include "content/NPC/NpcTemplates.h"
#include "content/World/CityLayout.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/NPC/Pedestrians/ZoneDefinition.h"

namespace content {

namespace {

// Kind and weight in a turf zone's table.
struct GangEntry {
    const char* kind;
    int weight;
};
constexpr GangEntry TurfTable[] = {{"gangster", 3}, {"gangster_bat", 2}, {"gangster_tommy", 1}, {"gangster_fists", 1}};

}  // namespace

std::vector<std::string> GangZoneNames(const CityLayout& city) {
    std::vector<std::string> names;
    for (const PedestrianZoneData& z : city.zones) {
        if (z.kind == ZoneKind::Gang) names.push_back(z.name);
    }
    return names;
}

int AddGangTurf(engine::Scene& scene, const CityLayout& city) {
    std::vector<game::ZoneDefinition::SpawnEntry> table;
    for (const GangEntry& e : TurfTable) {
        // A kind that is unknown or has no profile is left out, and the others keep their weights.
        if (const NpcKind* kind = FindNpcKind(e.kind); kind && kind->profile) table.push_back({kind->profile, e.weight});
    }
    if (table.empty()) {
        engine::Log::Warning("GangTurf", "There are no gang kinds: the turf stays empty of gang members.");
        return 0;
    }
    // The turf is one zone kind, the one the gang progression tracks: zones whose definitions
    // read the same share one armed copy (the city gives every zone a definition of its own).
    std::vector<std::shared_ptr<const game::ZoneDefinition>> kinds;
    // The spawn table is left out on purpose: the armed copies have one and the incoming zone does
    // not, so comparing it would never match. A setting missing here is taken from the first
    // matching zone.
    auto same = [](const game::ZoneDefinition& a, const game::ZoneDefinition& b) {
        return a.maxPopulation == b.maxPopulation && a.spawnRadius == b.spawnRadius && a.despawnRadius == b.despawnRadius &&
               a.updateInterval == b.updateInterval && a.spawnAreaMask == b.spawnAreaMask && a.usePoiSpawns == b.usePoiSpawns &&
               a.poiOnly == b.poiOnly && a.poiAttempts == b.poiAttempts && a.poiSampleRadius == b.poiSampleRadius;
    };
    int armed = 0;
    for (const std::string& name : GangZoneNames(city)) {
        engine::Object* o = scene.FindObject(name, true);
        game::ZoneAnchor* zone = o ? o->GetComponent<game::ZoneAnchor>() : nullptr;
        // Armed zones fail this test too, so a second call changes nothing and returns 0.
        if (!zone || !zone->definition || !zone->definition->spawnTable.empty()) continue;
        // Three zones, two with equal settings, end with two shared definitions and a count of 3.
        auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return same(*k, *zone->definition); });
        if (it == kinds.end()) {
            auto def = std::make_shared<game::ZoneDefinition>(*zone->definition);
            def->spawnTable = table;
            kinds.push_back(def);
            // The push may reallocate the vector, so the iterator is taken afresh.
            it = kinds.end() - 1;
        }
        zone->definition = *it;
        ++armed;
    }
    return armed;
}

std::shared_ptr<const game::ZoneDefinition> GangTurfDefinition(engine::Scene& scene, const CityLayout& city) {
    // The first zone in city order with a definition decides, even if others differ.
    for (const std::string& name : GangZoneNames(city)) {
        engine::Object* o = scene.FindObject(name, true);
        const game::ZoneAnchor* zone = o ? o->GetComponent<game::ZoneAnchor>() : nullptr;
        if (zone && zone->definition) return zone->definition;
    }
    return nullptr;
}

}  // namespace content
