/*
 * Builds the coin and the systems that place, drop and report money. The entry is AddEconomy: it
 * wires the NPC drops, sets up the world spawner, restarts the notice listener, lays the sidewalk
 * trail, calls the shop code and registers the dump section. The trail, the spawner and the drop
 * profiles all refer to the one registered coin template. Sound, template, profiles, notice list
 * and registration handles are function-local statics that outlive a scene, so a repeated
 * AddEconomy replaces its listener and dump provider instead of adding second ones.
 */
#include "content/Economy/EconomyContent.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "content/Characters/ModelParts.h"
#include "content/World/CityLayout.h"
#include "content/World/GameLayers.h"
#include "engine/Audio/Synth.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Template.h"
#include "engine/Physics/SphereCollider.h"
#include "game/Economy/MoneyPickup.h"
#include "game/Economy/NpcMoneyDropProfile.h"
#include "game/Economy/NpcMoneyDropUtility.h"
#include "game/Economy/WorldMoneySpawner.h"
#include "game/Player/PlayerInteractor.h"
#include "game/Interaction/WeaponPickup.h"
#include "game/Player/PlayerState.h"
#include "game/UI/Notifications/UserNotificationBus.h"
#include "game/Weapons/AmmoBoxRotate.h"

namespace content {

namespace {

using engine::Vec3;

const engine::Color Gold{1.0f, 0.78f, 0.18f, 1.0f};

// Synthesised on the first call and kept in a static, so every coin shares one clip. The second
// tone lies a fourth above the first (1760 / 1318.5 is about 4/3).
engine::AudioClipPtr CoinSound() {
    static const engine::AudioClipPtr clip = [] {
        using engine::Synth;
        engine::Wave ding = Synth::Tone(Synth::Shape::Sine, 1318.5f, 0.28f, 0.35f);
        Synth::MixInto(ding, Synth::Tone(Synth::Shape::Sine, 1760.0f, 0.22f, 0.25f), 0.06f);
        Synth::Envelope(ding, {0.003f, 0.08f, 0.3f, 0.15f});
        return Synth::ToClip(ding, "Coin.Pickup");
    }();
    return clip;
}

// The root is switched off before its components go on and switched on last, so they wake with
// their fields set. The trigger spans -0.05 to 0.85 m in height (centre 0.4, radius 0.45).
engine::Object* BuildCoin(engine::Scene& scene) {
    engine::Object* root = scene.CreateObject("Coin");
    root->SetActive(false);
    root->SetLayer(GameLayers::MoneyPickup);
    // Reaches from the ground to the player's knees: walking over it is enough.
    root->AddComponent<engine::SphereCollider>(0.45f, Vec3(0.0f, 0.4f, 0.0f))->SetTrigger(true);
    auto* pickup = root->AddComponent<game::MoneyPickup>();
    pickup->pickupSfx = CoinSound();
    pickup->pickupVolume = 0.7f;
    // Each coin starts at its own turn, so a row of them never shows only their edges at once.
    // (Drawn from a generator of its own, so coins leave the game's random sequence alone.)
    static engine::Random looks(0xC011);
    // The generator is static, so each build takes the next value of one sequence. A local
    // generator with the same fixed seed would give every coin the same turn.
    const float turn = looks.Range(0.0f, 360.0f);
    engine::Object* visual = AddPoint(*root, "Visual", Vec3(0.0f, 0.3f, 0.0f), engine::Euler(0.0f, turn, 0.0f));
    visual->SetLayer(GameLayers::MoneyPickup);
    // A coin standing on its edge: the cylinder's axis turned to face along z.
    const engine::Quat edge = engine::Euler(90.0f, 0.0f, 0.0f);
    // The size is in the part's own axes: 0.05 along the cylinder's axis is the thickness, 0.34
    // the diameter. The quarter turn about x then points the thickness along z.
    AddPart(*visual, "Geo_Coin", PartShape::Cylinder, Vec3(0.0f), Vec3(0.34f, 0.05f, 0.34f), Gold, edge);
    AddPart(*visual, "Geo_Mark", PartShape::Box, Vec3(0.0f), Vec3(0.05f, 0.16f, 0.05f), Shade(Gold, 0.7f));
    // Has to come after the parts are added, so that they get the layer as well.
    visual->SetLayerRecursively(GameLayers::MoneyPickup);
    // Sits on the visual, not on the root, so turning and bobbing leave the trigger where it is.
    auto* spin = visual->AddComponent<game::AmmoBoxRotate>();
    spin->rotationSpeedY = 140.0f;
    spin->bobAmplitude = 0.05f;
    root->SetActive(true);
    return root;
}

// The arguments are the drop chance, the dollar range and the range of coin stacks, so the gang
// profile reads: always drops, 10 to 40 dollars, 2 to 4 stacks. The prefab is kept as a bare
// pointer, so the registered template must outlive the profile.
std::shared_ptr<const game::NpcMoneyDropProfile> MakeDrop(float chance, int minD, int maxD, int minS, int maxS) {
    auto p = std::make_shared<game::NpcMoneyDropProfile>();
    p->dropChance = chance;
    p->minDollars = minD;
    p->maxDollars = maxD;
    p->minCoinStacks = minS;
    p->maxCoinStacks = maxS;
    p->spawnRadius = 0.6f;
    p->coinPickupPrefab = &CoinTemplate();
    return p;
}

// The last few messages of the notification centre, for scripts that check what the player saw.
std::vector<std::string>& RecentNotices() {
    static std::vector<std::string> recent;
    return recent;
}

// Drops the former subscription before making a new one, otherwise a second call would record each
// message twice. The list is emptied too, so it starts fresh with each call.
void ListenToNotices() {
    static engine::EventHandle handle = 0;
    auto& event = game::UserNotificationBus::Raised;
    event.Unsubscribe(handle);
    RecentNotices().clear();
    handle = event.Subscribe([](const game::UserNotificationRequest& r) {
        auto& recent = RecentNotices();
        recent.push_back(r.Message);
        // Keeps eight messages, oldest first: the ninth pushes out the first.
        if (recent.size() > 8) recent.erase(recent.begin());
    });
}

// An id of 0 means nothing is registered yet. A former provider is removed first, so only one of
// them writes the section.
void RegisterEconomyDump() {
    static int id = 0;
    if (id) engine::StateDump::RemoveProvider(id);
    id = engine::StateDump::AddProvider("economy", [](engine::DumpValue& root) {
        engine::DumpValue& d = root["economy"];
        // Asked for at each dump, not captured at registration, so the provider holds no reference
        // to a scene that may be gone.
        engine::Scene& scene = engine::SceneManager::Active();
        int worldCoins = 0, placed = 0;
        for (game::WorldMoneySpawner* s : scene.FindObjectsOfType<game::WorldMoneySpawner>()) {
            worldCoins += s->LiveCoins();
            placed += s->PlacedCoins();
        }
        d["worldCoins"] = worldCoins;
        d["worldCoinsPlaced"] = placed;
        // Every coin lying about now: world coins, sidewalk coins and live drops.
        const game::PlayerState* player = scene.FindObjectOfType<game::PlayerState>();
        int lying = 0;
        // Stays infinite when there is no player or no coin lying about; the finite test below
        // then writes an empty value instead of a position.
        float nearest = std::numeric_limits<float>::infinity();
        Vec3 nearestAt{0.0f};
        for (game::MoneyPickup* c : scene.FindObjectsOfType<game::MoneyPickup>()) {
            if (c->IsCollected() || c->IsReleased() || c->GetObject().IsDestroyRequested()) continue;
            ++lying;
            // The coin is counted before this test, so the number lying is right even without a
            // player.
            if (!player) continue;
            const Vec3 p = c->GetTransform().Position();
            const float dist = glm::length(p - player->GetTransform().Position());
            if (dist < nearest) {
                nearest = dist;
                nearestAt = p;
            }
        }
        d["coinsLying"] = lying;
        if (std::isfinite(nearest)) {
            engine::DumpValue& n = d["nearestCoin"];
            n["position"] = engine::DumpValue::Array{nearestAt.x, nearestAt.y, nearestAt.z};
            n["distance"] = nearest;
        } else {
            d["nearestCoin"] = engine::DumpValue();
        }
        // From here to the purchases the numbers come from static functions of the game classes,
        // not from a search of the scene.
        d["liveDrops"] = game::NpcMoneyDropUtility::TotalLive();
        d["pooledDrops"] = game::NpcMoneyDropUtility::TotalPooled();
        d["drops"] = game::NpcMoneyDropUtility::DropsMade();
        d["dropStacks"] = game::NpcMoneyDropUtility::StacksMade();
        d["moneyCollected"] = static_cast<long long>(game::MoneyPickup::TotalCollected());
        d["coinsCollected"] = game::MoneyPickup::CollectedCount();
        d["moneySpent"] = static_cast<long long>(game::WeaponPickup::TotalSpent());
        d["purchases"] = game::WeaponPickup::PurchaseCount();
        int shopItems = 0;
        for (const game::WeaponPickup* w : scene.FindObjectsOfType<game::WeaponPickup>()) shopItems += w->isShopItem ? 1 : 0;
        d["shopItems"] = shopItems;
        // What the player looks at now, as the HUD prompts it ("Buy Pistol ($500)").
        const game::PlayerInteractor* interactor = scene.FindObjectOfType<game::PlayerInteractor>();
        d["prompt"] = interactor ? interactor->CurrentPrompt() : std::string();
        engine::DumpValue::Array notices;
        for (const std::string& m : RecentNotices()) notices.emplace_back(m);
        d["notices"] = std::move(notices);
    });
}

// A few coins down the sidewalk from the start, so the first steps find money.
void AddSidewalkCoins(engine::Scene& scene, const CityLayout& city) {
    const NamedPoint* start = city.FindPoint("PlayerStart");
    if (!start) return;
    engine::Object* holder = scene.CreateObject("SidewalkCoins");
    // The trail runs at a right angle to the start's facing.
    const Vec3 along = engine::Euler(0.0f, start->yaw + 90.0f, 0.0f) * Vec3(0, 0, 1);
    for (int i = 0; i < 5; ++i) {
        // Coins lie 3, 5, 7, 9 and 11 m from the start.
        const Vec3 at = start->position + along * (3.0f + 2.0f * static_cast<float>(i));
        engine::Object* coin = engine::Instantiate(CoinTemplate(), at, engine::QuatIdentity(), &holder->GetTransform());
        // Values rise with distance: 5, 10, 15, 20 and 25 dollars, 75 in all.
        if (auto* pickup = coin ? coin->GetComponent<game::MoneyPickup>() : nullptr) pickup->SetDollars(5 * (i + 1));
    }
}

}  // namespace

// Registers the coin on first use and returns the same template ever after, so its address can be
// stored.
const engine::Template& CoinTemplate() {
    static const engine::Template& t = engine::TemplateRegistry::Register("Coin", BuildCoin);
    return t;
}

// The three profiles are made once and shared by all NPCs of a kind. A faction without a case of
// its own gets the civilian one.
std::shared_ptr<const game::NpcMoneyDropProfile> NpcMoneyDrop(game::NpcFaction faction) {
    static const auto civilian = MakeDrop(0.7f, 2, 15, 1, 2);
    static const auto gang = MakeDrop(1.0f, 10, 40, 2, 4);
    static const auto police = MakeDrop(0.8f, 5, 25, 1, 3);
    switch (faction) {
        case game::NpcFaction::Gang: return gang;
        case game::NpcFaction::Police: return police;
        case game::NpcFaction::Civilian: break;
    }
    return civilian;
}

void AddEconomy(engine::Scene& scene, const CityLayout& city) {
    game::NpcMoneyDropUtility::Listen();

    engine::Object* spawnerObject = scene.CreateObject("WorldMoneySpawner");
    // Off until the config is in place, so the spawner doesn't wake with default settings.
    spawnerObject->SetActive(false);
    auto* spawner = spawnerObject->AddComponent<game::WorldMoneySpawner>();
    game::WorldMoneySpawnConfig config;
    config.coinPrefab = &CoinTemplate();
    config.coinsToSpawn = 60;
    config.minDistanceBetweenCoins = 6.0f;
    // The same city gives the same coins: the layout follows the city's seed.
    config.deterministicSeed = true;
    // The mask clears the top bit, so the signed seed is never negative: 0xffffffff becomes
    // 2147483647. Two city seeds that differ only in that bit give the same coin seed.
    config.randomSeed = static_cast<std::int32_t>(city.seed & 0x7fffffffu);
    config.overrideCoinValue = true;
    config.minDollars = 1;
    config.maxDollars = 10;
    spawner->config = config;
    spawner->logDetails = true;
    spawnerObject->SetActive(true);

    ListenToNotices();
    AddSidewalkCoins(scene, city);
    AddShopsAndPickups(scene, city);
    RegisterEconomyDump();
}

}  // namespace content
