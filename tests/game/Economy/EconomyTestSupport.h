#pragma once
// A headless scene for the economy: a player (state, capsule), coin templates with a trigger
// sphere and a MoneyPickup, NPC bodies whose brain carries a money-drop profile, and the
// notifications raised during a test.
#include <memory>
#include <string>
#include <vector>

#include "engine/Core/Template.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/SphereCollider.h"
#include "game/Core/Damage/Health.h"
#include "game/Core/GameEvents.h"
#include "game/Economy/MoneyPickup.h"
#include "game/Economy/NpcMoneyDropProfile.h"
#include "game/Economy/NpcMoneyDropUtility.h"
#include "game/NPC/INpcBrain.h"
#include "game/NPC/NpcHealth.h"
#include "game/Player/PlayerState.h"
#include "game/UI/Notifications/UserNotificationBus.h"
#include "support/GameDomainReset.h"
#include "support/SceneFixture.h"

namespace testing_support {

// Only keeps the profile the death chain's drop reads.
class ProfileBrain : public engine::Component, public game::INpcBrain {
public:
    const game::NpcProfile* Profile() const override { return profile.get(); }
    void Initialize(game::NpcProfilePtr p, game::NpcBehaviorProfilePtr) override { profile = std::move(p); }
    void OnSpawned() override {}
    void OnDespawned() override {}
    game::NpcProfilePtr profile;
};

class EconomyFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        ResetGameDomainState();
        game::NpcMoneyDropUtility::ResetDomainState();
        game::MoneyPickup::ResetRuntimeState();
        game::UserNotificationBus::Raised.Subscribe([this](const game::UserNotificationRequest& r) {
            notices.push_back(r);
        });
    }
    void TearDown() override {
        SceneFixture::TearDown();
        game::NpcMoneyDropUtility::ResetDomainState();
        game::MoneyPickup::ResetRuntimeState();
        ResetGameDomainState();
    }

    // A coin template: a trigger sphere and a MoneyPickup worth `dollars`, on the root or on a
    // child (`onChild`), or none at all (`withPickup` false).
    static const engine::Template& CoinTemplate(const std::string& name, int dollars = 1, bool onChild = false,
                                                bool withPickup = true) {
        return engine::TemplateRegistry::Register(name, [=](engine::Scene& scene) {
            engine::Object* root = scene.CreateObject(name);
            engine::Object* holder = onChild ? scene.CreateObject("Coin", &root->GetTransform()) : root;
            holder->AddComponent<engine::SphereCollider>(0.3f)->SetTrigger(true);
            if (withPickup) holder->AddComponent<game::MoneyPickup>()->SetDollars(dollars);
            return root;
        });
    }

    engine::Object* MakePlayer(const engine::Vec3& at) {
        engine::Object* p = Create("Player");
        p->SetActive(false);
        p->GetTransform().SetPosition(at);
        auto* capsule = p->AddComponent<engine::CharacterController>();
        capsule->height = 2.0f;
        capsule->radius = 0.4f;
        capsule->center = engine::Vec3(0.0f, 1.0f, 0.0f);
        player = p->AddComponent<game::PlayerState>();
        p->SetActive(true);
        return p;
    }

    // A placed coin at `at`, under `parent` when given.
    game::MoneyPickup* PlaceCoin(const engine::Vec3& at, int dollars, engine::Transform* parent = nullptr) {
        engine::Object* o = Create("Coin", parent);
        o->GetTransform().SetPosition(at);
        o->AddComponent<engine::SphereCollider>(0.3f)->SetTrigger(true);
        auto* pickup = o->AddComponent<game::MoneyPickup>();
        pickup->SetDollars(dollars);
        return pickup;
    }

    struct Npc {
        engine::Object* root = nullptr;
        game::NpcHealth* health = nullptr;
    };
    Npc MakeNpc(const engine::Vec3& at, std::shared_ptr<const game::NpcMoneyDropProfile> drop) {
        Npc n;
        n.root = Create("Npc");
        n.root->SetActive(false);
        n.root->GetTransform().SetPosition(at);
        n.root->AddComponent<game::Health>();
        n.health = n.root->AddComponent<game::NpcHealth>();
        n.health->ragdollOnDeath = false;
        auto profile = std::make_shared<game::NpcProfile>();
        profile->moneyDropProfile = std::move(drop);
        n.root->AddComponent<ProfileBrain>()->profile = profile;
        n.root->SetActive(true);
        return n;
    }
    static void Kill(game::NpcHealth& npc, const engine::Vec3& hitPoint) {
        game::DamageInfo hit;
        hit.amount = 1000.0f;
        hit.hitPoint = hitPoint;
        npc.ApplyDamage(hit);
    }

    // Live drop coins in the scene (active MoneyPickups that are runtime drops).
    std::vector<game::MoneyPickup*> LiveDrops() {
        std::vector<game::MoneyPickup*> out;
        for (game::MoneyPickup* p : GetScene().FindObjectsOfType<game::MoneyPickup>()) {
            if (p->IsRuntimeDrop() && p->IsActiveAndEnabled()) out.push_back(p);
        }
        return out;
    }

    game::PlayerState* player = nullptr;
    std::vector<game::UserNotificationRequest> notices;
};

}  // namespace testing_support
