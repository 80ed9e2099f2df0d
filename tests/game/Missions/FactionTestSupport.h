#pragma once
// A headless scene for the factions: the gang members' scene (flat ground with a navmesh, a
// player, officers and gang members built like the game's) plus a wanted system, the mission
// services listening, and officer and gang-member kinds whose templates build armed NPCs, so
// the join points can hire them. Notifications raised are collected as "type: message".
#include <memory>
#include <string>
#include <vector>

#include "../NPC/Gangsters/GangsterTestSupport.h"
#include "engine/Core/Template.h"
#include "engine/Core/Time.h"
#include "game/Player/ControlArbiter.h"
#include "game/Interaction/FactionJoinPoint.h"
#include "game/Missions/FactionCompanionRuntime.h"
#include "game/Missions/GangsterSpawnProgressionSystem.h"
#include "game/Missions/MissionCombatRewardSystem.h"
#include "game/NPC/FactionHireConfig.h"
#include "game/UI/Notifications/UserNotificationBus.h"
#include "game/UI/Notifications/UserNotificationRequest.h"

namespace factiontest {

using engine::Vec3;

// An armed NPC's template: capsule, agent, health, NPC health, inventory, weapon view, a hand,
// and the brain TBrain. Bodies stay until the test removes them.
template <typename TBrain>
const engine::Template& ArmedTemplate(const char* name) {
    return engine::TemplateRegistry::Register(name, [name](engine::Scene& s) {
        engine::Object* root = s.CreateObject(name);
        root->SetActive(false);
        auto* capsule = root->AddComponent<engine::CharacterController>();
        capsule->height = 1.8f;
        capsule->radius = 0.3f;
        capsule->center = {0.0f, 0.9f, 0.0f};
        auto* agent = root->AddComponent<engine::NavMeshAgent>();
        agent->SetAngularSpeed(720.0f);
        agent->SetAcceleration(20.0f);
        root->AddComponent<game::Health>();
        root->AddComponent<game::NpcHealth>()->despawnOnDeath = false;
        root->AddComponent<game::NpcWeaponInventory>();
        root->AddComponent<game::WeaponView>();
        engine::Object* hand = s.CreateObject("Hand", &root->GetTransform());
        hand->GetTransform().SetLocalPosition({0.3f, 1.3f, 0.3f});
        TBrain* brain = root->AddComponent<TBrain>();
        brain->weaponHolder = hand;
        brain->logDeathDrops = false;
        root->SetActive(true);
        return root;
    });
}

class FactionScene : public gangtest::GangScene {
protected:
    void SetUp() override {
        GangScene::SetUp();
        game::ControlArbiter::ResetRuntimeState();
        game::MissionCombatRewardSystem::ResetDomainState();
        game::GangsterSpawnProgressionSystem::ResetDomainState();
        notifyHandle_ = game::UserNotificationBus::Raised.Subscribe([this](const game::UserNotificationRequest& r) {
            notes.push_back(std::to_string(static_cast<int>(r.Type)) + ": " + r.Message);
        });
    }
    void TearDown() override {
        game::UserNotificationBus::Raised.Unsubscribe(notifyHandle_);
        game::MissionCombatRewardSystem::ResetDomainState();
        game::GangsterSpawnProgressionSystem::ResetDomainState();
        GangScene::TearDown();
        game::ControlArbiter::ResetRuntimeState();
        engine::Time::SetTimeScale(1.0f);
    }

    // Officers who hire on and gang members who do, with pistols that cannot kill in a test.
    std::shared_ptr<game::CopProfile> HiredCopKind() {
        auto k = Kind(Loadout(Fists(), {Pistol()}));
        k->faction = game::NpcFaction::Police;
        k->prefab = &ArmedTemplate<game::CopController>("FactionTests.Cop");
        k->behaviorProfile = Behavior();
        return k;
    }
    std::shared_ptr<game::GangsterProfile> HiredGangKind() {
        auto k = GangKind(Loadout(Fists(), {Pistol()}), 2.0f);
        k->faction = game::NpcFaction::Gang;
        k->prefab = &ArmedTemplate<game::GangsterController>("FactionTests.Gangster");
        k->behaviorProfile = GangBehavior();
        return k;
    }
    std::shared_ptr<game::FactionHireConfig> HireConfig(game::NpcFaction faction) {
        auto c = std::make_shared<game::FactionHireConfig>();
        c->faction = faction;
        if (faction == game::NpcFaction::Gang) {
            c->companionProfile = HiredGangKind();
        } else {
            c->companionProfile = HiredCopKind();
        }
        return c;
    }
    game::FactionJoinPoint* AddJoinPoint(game::NpcFaction faction, Vec3 at, game::FactionHireConfigPtr hire) {
        engine::Object* o = Create(faction == game::NpcFaction::Gang ? "GangPoint" : "PolicePoint");
        o->GetTransform().SetPosition(at);
        auto* p = o->AddComponent<game::FactionJoinPoint>();
        p->faction = faction;
        p->hireConfig = std::move(hire);
        return p;
    }

    // The companions the player has: officers and gang members in companion mode owned by him.
    template <typename Controller>
    std::vector<Controller*> Companions(const game::PlayerState* owner) {
        std::vector<Controller*> out;
        for (Controller* c : GetScene().FindObjectsOfType<Controller>()) {
            if (c->IsPlayerCompanion() && c->CompanionOwner() == owner) out.push_back(c);
        }
        return out;
    }

    bool Noted(const std::string& text) const {
        for (const std::string& n : notes) {
            if (n.find(text) != std::string::npos) return true;
        }
        return false;
    }

    std::vector<std::string> notes;

private:
    engine::EventHandle notifyHandle_ = 0;
};

}  // namespace factiontest
