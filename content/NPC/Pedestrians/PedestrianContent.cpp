/*
 * Builds the civilian pedestrian kinds and puts them to work in a scene. Each kind pairs a
 * registered template, whose factory assembles a full character on demand, with a profile holding
 * its speeds, faction and shared behaviour. AddPedestrians first makes sure the dump provider,
 * pool and system exist, then lets the police and gang code add their zones, and last gives the
 * civilian kinds to zones whose spawn table is still empty. The profiles are built on first use
 * and kept for the whole process, while the dump provider reads zones and pool afresh at each
 * dump.
 */
#include "content/NPC/Pedestrians/PedestrianContent.h"
#include "content/Audio/GameSounds.h"

#include <memory>
#include <string>

#include "content/Characters/CharacterBuilder.h"
#include "content/Economy/EconomyContent.h"
#include "content/Characters/CharacterRagdoll.h"
#include "content/NPC/NpcStateDump.h"
#include "content/NPC/Pedestrians/GangTurf.h"
#include "content/NPC/Pedestrians/PolicePatrols.h"
#include "content/World/CityBuilder.h"
#include "content/World/Surfaces.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Template.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Physics/CapsuleCollider.h"
#include "game/Core/Damage/Health.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/NpcProfile.h"
#include "game/NPC/Pedestrians/PedestrianAnimator.h"
#include "game/NPC/Pedestrians/PedestrianBehaviorProfile.h"
#include "game/NPC/Pedestrians/PedestrianController.h"
#include "game/NPC/Pedestrians/PedestrianPool.h"
#include "game/NPC/Pedestrians/PedestrianSystem.h"
#include "game/NPC/Pedestrians/PedestrianZoneRegistry.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/Systems/PopulationScale.h"

namespace content {

namespace {

// Sets how many templates and profiles PedestrianProfiles makes; the seeds run 101, 138, 175, 212,
// 249, 286.
constexpr int CivilianLooks = 6;

// Runs as the factory of a civilian template, so the same seed goes into the look, the variation
// and the object's name on every call. Returns null when the character builder gives no object.
engine::Object* BuildPedestrian(engine::Scene& scene, std::uint32_t seed) {
    CharacterBuildOptions options;
    options.ragdoll = true;
    // Maps the seed to a step from 0 to 6/7, never reaching 1. The six seeds leave remainders 3,
    // 5, 0, 2, 4 and 6, so no two kinds share a variation.
    options.variation = static_cast<float>(seed % 7) / 7.0f;
    engine::Object* o = BuildCharacter(scene, MakeCharacterLook(CharacterRole::Civilian, seed), options,
                                       "Pedestrian_" + std::to_string(seed));
    if (!o) return nullptr;
    // Everything is wired before the components wake up, so their look-ups find it all.
    o->SetActive(false);
    // The centre sits at half the height, so the capsule's bottom rests at the object's origin.
    // The agent below takes the same radius and height; change them together.
    o->AddComponent<engine::CapsuleCollider>(0.3f, 1.8f, engine::CapsuleCollider::Y, engine::Vec3(0, 0.9f, 0));
    auto* agent = o->AddComponent<engine::NavMeshAgent>();
    agent->SetRadius(0.3f);
    agent->SetHeight(1.8f);
    agent->SetAngularSpeed(360);
    agent->SetAcceleration(6);
    o->AddComponent<game::Health>();
    auto* health = o->AddComponent<game::NpcHealth>();
    MarkSurface(*o, ImpactMaterial::Flesh);
    AddBloodDrops(*o);
    o->AddComponent<game::PedestrianController>();
    // The animator goes on the "Model" child when the character has one, otherwise on the root.
    if (engine::Object* model = o->FindChild("Model")) model->AddComponent<game::PedestrianAnimator>();
    else o->AddComponent<game::PedestrianAnimator>();
    // Takes the NpcHealth by reference, so that component has to be added first.
    AddNpcRagdoll(*o, *health);
    AddNpcVoice(*o, VoiceKind::Civilian);
    o->SetActive(true);
    return o;
}

// Builds the behaviour profile on the first call and hands the same const object to every kind, so
// a tuning change here reaches all civilians.
std::shared_ptr<const game::PedestrianBehaviorProfile> Behavior() {
    static auto b = [] {
        auto p = std::make_shared<game::PedestrianBehaviorProfile>();
        p->name = "PedestrianBehavior_City";
        return std::shared_ptr<const game::PedestrianBehaviorProfile>(p);
    }();
    return b;
}

}  // namespace

const std::vector<std::shared_ptr<const game::NpcProfile>>& PedestrianProfiles() {
    static const std::vector<std::shared_ptr<const game::NpcProfile>> profiles = [] {
        std::vector<std::shared_ptr<const game::NpcProfile>> out;
        for (int i = 0; i < CivilianLooks; ++i) {
            const std::uint32_t seed = 101u + static_cast<std::uint32_t>(i) * 37u;
            // The factory captures the seed by value because it outlives this loop pass. The
            // profile keeps the address of the registered template, which therefore has to stay
            // put as long as the profiles live.
            const engine::Template& t = engine::TemplateRegistry::Register(
                "Pedestrian_" + std::to_string(i), [seed](engine::Scene& s) { return BuildPedestrian(s, seed); });
            auto p = std::make_shared<game::NpcProfile>();
            p->name = "Pedestrian_" + std::to_string(i);
            p->faction = game::NpcFaction::Civilian;
            p->prefab = &t;
            // Walk speed cycles through 1.1, 1.18 and 1.26 and run speed through 3.6 and 3.8.
            // Cycles of three and two give six different pairs: kind 4 walks at 1.18 and runs at
            // 3.6.
            p->walkSpeed = 1.1f + 0.08f * static_cast<float>(i % 3);
            p->runSpeed = 3.6f + 0.2f * static_cast<float>(i % 2);
            p->alertRadius = 14;
            p->behaviorProfile = Behavior();
            p->moneyDropProfile = NpcMoneyDrop(game::NpcFaction::Civilian);
            out.push_back(p);
        }
        return out;
    }();
    return profiles;
}

void RegisterPedestrianStateDump() {
    // Replace rather than stack: a scene built twice keeps one provider.
    static int id = -1;
    if (id >= 0) engine::StateDump::RemoveProvider(id);
    // The callback captures nothing and looks everything up when a dump is taken, so it holds no
    // pointer into a scene that may be gone.
    id = engine::StateDump::AddProvider("pedestrians", [](engine::DumpValue& root) {
        engine::DumpValue& out = root["pedestrians"];
        int live = 0;
        engine::DumpValue& zones = out["zones"];
        for (game::ZoneAnchor* z : game::PedestrianZoneRegistry::All()) {
            int n = 0;
            // Entries that test false are skipped, so emptied slots do not count as live.
            for (const auto& r : z->active) n += r ? 1 : 0;
            live += n;
            engine::DumpValue& e = zones[z->GetObject().Name()];
            e["live"] = n;
            e["strays"] = z->StrayCount();
            // The limit after population scaling, or 0 for a zone without a definition.
            e["max"] = z->definition ? game::PopulationScale::Scaled(z->definition->maxPopulation) : 0;
        }
        out["live"] = live;
        content::WriteNpcPopulation(out, true);
        engine::DumpValue& pool = out["pool"];
        if (game::PedestrianPool* p = game::PedestrianPool::Instance()) {
            pool["idle"] = p->PooledCount();
            pool["out"] = p->LiveCount();
            pool["created"] = p->CreatedCount();
            engine::DumpValue& kinds = pool["idleByTemplate"];
            for (const auto& [name, n] : p->PooledByTemplate()) kinds[name] = n;
        } else {
            // Without a pool the three counts are still written, as zeros; only "idleByTemplate"
            // is left out.
            pool["idle"] = 0;
            pool["out"] = 0;
            pool["created"] = 0;
        }
    });
}

void AddPedestrians(engine::Scene& scene) {
    RegisterPedestrianStateDump();
    if (!scene.FindObjectOfType<game::PedestrianPool>(true)) {
        engine::Object* o = scene.CreateObject("PedestrianPool");
        o->AddComponent<game::PedestrianPool>();
    }
    if (!scene.FindObjectOfType<game::PedestrianSystem>(true)) {
        engine::Object* o = scene.CreateObject("PedestrianSystem");
        o->AddComponent<game::PedestrianSystem>();
    }
    // The city's police zones come with officer tables of their own, before the civilians fill
    // every table left empty.
    if (const CityRoot* city = scene.FindObjectOfType<CityRoot>(true); city && city->layout) {
        AddPolicePatrols(scene, *city->layout);
        AddGangTurf(scene, *city->layout);
    }
    const auto& kinds = PedestrianProfiles();
    // The search comes after the police and gang calls so that it also meets the zones they added.
    for (game::ZoneAnchor* zone : scene.FindObjectsOfType<game::ZoneAnchor>(true)) {
        // A filled table is no longer empty, so a second call on the same scene does not add the
        // civilians twice.
        if (!zone->definition || !zone->definition->spawnTable.empty()) continue;
        // Every zone gets the civilians; gang and police zones keep a table their residents'
        // content sets before this runs.
        auto def = std::make_shared<game::ZoneDefinition>(*zone->definition);
        for (const auto& k : kinds) def->spawnTable.push_back({k, 1});
        zone->definition = def;
    }
}

}  // namespace content
