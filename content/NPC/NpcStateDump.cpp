/*
 * Reads the active scene and reports on its NPCs: what kind each is, what its brain is doing, and
 * how many are in each state. The naming functions look at an NPC's components and change nothing;
 * WriteNpcPopulation and WriteGangPopulation call them while walking the scene and fill the
 * section the caller passes in. No state is kept between dumps, so the figures are those of the
 * moment of the call.
 */
#include "content/NPC/NpcStateDump.h"

#include <algorithm>
#include <vector>

#include "content/NPC/NpcTemplates.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "game/NPC/Cops/CopController.h"
#include "game/NPC/Gangsters/GangsterController.h"
#include "game/NPC/INpcBrain.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/Pedestrians/PedestrianController.h"

namespace content {

namespace {

const char* PedestrianStateName(game::PedestrianController::State s) {
    switch (s) {
        case game::PedestrianController::State::Wander: return "Wander";
        case game::PedestrianController::State::Flee: return "Flee";
        case game::PedestrianController::State::Idle: break;
    }
    // Idle lands here by its break, and so would a value outside the enum. With no default case,
    // the compiler can warn when a new state is left out of the switch.
    return "Idle";
}

// Holds a bare pointer, so it is good only within the one call that gathers and writes the list.
struct Nearby {
    const engine::Object* npc;
    float distance;
};

}  // namespace

std::string NpcKindName(const engine::Object& npc) {
    if (npc.GetComponent<game::PedestrianController>()) return "pedestrian";
    const game::INpcBrain* brain = npc.GetComponent<game::INpcBrain>();
    const game::NpcProfile* profile = brain ? brain->Profile() : nullptr;
    if (!profile) return "none";
    for (const NpcKind& k : NpcKinds()) {
        // Compared by address and not by name: only an NPC that was given the very profile of the
        // kind counts as that kind. One with another profile is reported by that profile's name.
        if (k.profile.get() == profile) return k.name;
    }
    return profile->name;
}

const char* NpcBrainStateName(const engine::Object& npc) {
    if (const auto* p = npc.GetComponent<game::PedestrianController>()) return PedestrianStateName(p->CurrentState());
    if (const auto* c = npc.GetComponent<game::CopController>()) return game::CopStateName(c->CurrentState());
    if (const auto* g = npc.GetComponent<game::GangsterController>()) return game::GangsterStateName(g->CurrentState());
    // Reached by an NPC with none of these three brains, such as the "civilian" kind, whose
    // template adds no brain.
    return "None";
}

const char* NpcStateName(const engine::Object& npc) {
    const game::NpcHealth* h = npc.GetComponent<game::NpcHealth>();
    return h && h->IsDead() ? "Dead" : NpcBrainStateName(npc);
}

void WriteNpcPopulation(engine::DumpValue& section, bool pedestriansOnly) {
    engine::Scene& scene = engine::SceneManager::Active();
    const engine::Object* player = FindScenePlayer(scene);
    engine::DumpValue& states = section["states"];
    // Set to an empty object first, so the key is there even when the scene has no NPCs.
    states = engine::DumpValue::Object{};
    std::vector<Nearby> nearby;
    for (const game::NpcHealth* h : scene.FindObjectsOfType<game::NpcHealth>()) {
        const engine::Object& npc = h->GetObject();
        if (pedestriansOnly && !npc.GetComponent<game::PedestrianController>()) continue;
        engine::DumpValue& n = states[NpcStateName(npc)];
        // A state seen for the first time holds no number yet and counts from 0, so the first NPC
        // in it makes 1 and the next makes 2.
        n = (n.AsNumber() ? static_cast<int>(*n.AsNumber()) : 0) + 1;
        // Without a player there is nothing to measure from; the NPC has been counted by now and
        // is only left off the nearby list.
        if (!player) continue;
        const float d = glm::length(npc.GetTransform().Position() - player->GetTransform().Position());
        if (d <= NearbyNpcDistance) nearby.push_back({&npc, d});
    }
    std::sort(nearby.begin(), nearby.end(), [](const Nearby& a, const Nearby& b) { return a.distance < b.distance; });
    engine::DumpValue& list = section["nearby"];
    list = engine::DumpValue::Array{};
    for (const Nearby& e : nearby) {
        engine::DumpValue o;
        o["id"] = static_cast<unsigned long long>(e.npc->Id());
        o["name"] = e.npc->Name();
        o["kind"] = NpcKindName(*e.npc);
        o["state"] = NpcStateName(*e.npc);
        const engine::Vec3 p = e.npc->GetTransform().Position();
        auto& pos = o["position"];
        pos.Append(p.x);
        pos.Append(p.y);
        pos.Append(p.z);
        o["distance"] = e.distance;
        if (const game::NpcHealth* h = e.npc->GetComponent<game::NpcHealth>()) o["health"] = h->CurrentHealth();
        list.Append(std::move(o));
    }
}

void WriteGangPopulation(engine::DumpValue& section) {
    engine::Scene& scene = engine::SceneManager::Active();
    engine::DumpValue& states = section["states"];
    states = engine::DumpValue::Object{};
    int alive = 0, inZone = 0, armedRanged = 0, targetingOfficers = 0;
    for (game::GangsterController* g : scene.FindObjectsOfType<game::GangsterController>()) {
        engine::DumpValue& n = states[NpcStateName(g->GetObject())];
        n = (n.AsNumber() ? static_cast<int>(*n.AsNumber()) : 0) + 1;
        // The dead are in the state counts above but in none of the totals below: five gang
        // members with one dead give states that add up to 5 and an alive of 4.
        if (!g->IsAlive()) continue;
        ++alive;
        inZone += g->OwnerZone() ? 1 : 0;
        armedRanged += g->BoundRangedWeapon() ? 1 : 0;
        const engine::Transform* t = g->Target();
        // The target may be a part below the officer's root, so the search for the controller goes
        // up through the parents.
        if (t && t->GetObject().GetComponentInParent<game::CopController>()) ++targetingOfficers;
    }
    section["alive"] = alive;
    section["inZone"] = inZone;
    section["withGuns"] = armedRanged;
    section["targetingOfficers"] = targetingOfficers;
}

}  // namespace content
