#include "content/NPC/Pedestrians/GangTurf.h"

#include <map>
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
        if (const NpcKind* kind = FindNpcKind(e.kind); kind && kind->profile) table.push_back({kind->profile, e.weight});
    }
    if (table.empty()) {
        engine::Log::Warning("GangTurf", "There are no gang kinds: the turf stays empty of gang members.");
        return 0;
    }
    // Zones that shared a definition share the armed copy: the turf stays one zone kind, the
    // one the gang progression tracks.
    std::map<const game::ZoneDefinition*, std::shared_ptr<const game::ZoneDefinition>> armedCopies;
    int armed = 0;
    for (const std::string& name : GangZoneNames(city)) {
        engine::Object* o = scene.FindObject(name, true);
        game::ZoneAnchor* zone = o ? o->GetComponent<game::ZoneAnchor>() : nullptr;
        if (!zone || !zone->definition || !zone->definition->spawnTable.empty()) continue;
        auto& copy = armedCopies[zone->definition.get()];
        if (!copy) {
            auto def = std::make_shared<game::ZoneDefinition>(*zone->definition);
            def->spawnTable = table;
            copy = def;
        }
        zone->definition = copy;
        ++armed;
    }
    return armed;
}

std::shared_ptr<const game::ZoneDefinition> GangTurfDefinition(engine::Scene& scene, const CityLayout& city) {
    for (const std::string& name : GangZoneNames(city)) {
        engine::Object* o = scene.FindObject(name, true);
        const game::ZoneAnchor* zone = o ? o->GetComponent<game::ZoneAnchor>() : nullptr;
        if (zone && zone->definition) return zone->definition;
    }
    return nullptr;
}

}  // namespace content
