/*
 * Builds small pedestrian worlds for tests. MakeKind registers a template and wraps it in a
 * profile, and the fixture's Add methods each create one named object and hand back the object or
 * the component the test will drive. State shared through statics outlives a single scene, so the
 * fixture resets it around the tests. Tests choose the pieces they need; nothing but the resets
 * happens by itself.
 */
#pragma once
// A flat navmesh, a player object, a pool and pedestrian kinds built from small templates (an
// agent, health and the pedestrian brain), for the population tests.
#include <memory>
#include <string>

#include "engine/Core/Object.h"
#include "engine/Core/Template.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Navigation/NavMeshSource.h"
#include "engine/Navigation/NavMeshSurface.h"
#include "game/Core/Damage/Health.h"
#include "game/NPC/NpcProfile.h"
#include "game/NPC/Pedestrians/PedestrianBehaviorProfile.h"
#include "game/NPC/Pedestrians/PedestrianController.h"
#include "game/NPC/Pedestrians/PedestrianPool.h"
#include "game/NPC/Pedestrians/PedestrianSystem.h"
#include "game/NPC/Pedestrians/PedestrianZoneRegistry.h"
#include "game/Core/StimulusBus.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "support/SceneFixture.h"

namespace pedtest {

using engine::Vec3;

// The builder captures name and withBrain by value, so it can still run after this function has
// returned. With withBrain false the kind has an agent and health but no PedestrianController.
inline std::shared_ptr<game::NpcProfile> MakeKind(const std::string& name, bool withBrain = true) {
    const engine::Template& t = engine::TemplateRegistry::Register(name, [withBrain, name](engine::Scene& s) {
        engine::Object* o = s.CreateObject(name);
        o->AddComponent<engine::NavMeshAgent>();
        o->AddComponent<game::Health>();
        if (withBrain) o->AddComponent<game::PedestrianController>();
        return o;
    });
    auto p = std::make_shared<game::NpcProfile>();
    p->name = name;
    // The profile keeps only a pointer to the registered template, so the registration must
    // outlive the profile.
    p->prefab = &t;
    p->behaviorProfile = std::make_shared<game::PedestrianBehaviorProfile>();
    return p;
}

class PedestrianScene : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        game::StimulusBus::ResetDomainState();
        game::PedestrianZoneRegistry::ResetDomainState();
        game::PedestrianController::ResetDomainState();
    }
    void TearDown() override {
        SceneFixture::TearDown();
        game::StimulusBus::ResetDomainState();
        game::PedestrianZoneRegistry::ResetDomainState();
    }

    // A square of walkable ground `size` metres wide, centred on the origin.
    void BuildGround(float size = 80) {
        // The box is centred at y = -0.1 and is 0.2 high, so its top lies at y = 0. At the default
        // size it spans -40 to 40 on x and z.
        Create("Ground")->AddComponent<engine::NavMeshSource>()->SetBox({0, -0.1f, 0}, {size, 0.2f, size}, 0);
        auto* surface = Create("Nav")->AddComponent<engine::NavMeshSurface>();
        surface->settings.tileSize = 16.0f;
        surface->settings.threads = 2;
        Step();
    }
    game::PedestrianPool* AddPool() { return Create("Pool")->AddComponent<game::PedestrianPool>(); }
    engine::Object* AddPlayer(const Vec3& at) {
        engine::Object* p = Create("Player");
        p->GetTransform().SetPosition(at);
        return p;
    }
    game::PedestrianSystem* AddSystem(engine::Object* player) {
        auto* s = Create("PedestrianSystem")->AddComponent<game::PedestrianSystem>();
        s->player = engine::Ref<engine::Object>(player);
        // A fixed seed keeps the system's random choices the same from run to run.
        s->SetSeed(7);
        return s;
    }
    game::ZoneAnchor* AddZone(const Vec3& at, std::shared_ptr<game::ZoneDefinition> def) {
        engine::Object* o = Create("Zone");
        // The position is set before the anchor is attached, while the definition follows only
        // afterwards.
        o->GetTransform().SetPosition(at);
        auto* z = o->AddComponent<game::ZoneAnchor>();
        z->definition = std::move(def);
        return z;
    }
    // Gives null when the brain is null or is not a PedestrianController, so tests can also use it
    // to check the kind.
    static game::PedestrianController* AsPed(game::INpcBrain* b) { return dynamic_cast<game::PedestrianController*>(b); }
};

}  // namespace pedtest
