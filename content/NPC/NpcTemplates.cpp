/*
 * Defines the kinds of NPC that can be spawned, together with the console command and dump
 * sections that go with them. Specs holds the raw data; BuildKinds turns it into registered
 * templates, built by BuildNpc, and profiles that point at them; NpcKinds keeps the result for the
 * whole run. A console spawn goes from SpawnCommand through FindNpcKind to SpawnNpc, which
 * instantiates the template, moves the agent onto the navigation mesh and starts the brain.
 * RegisterNpcContent builds the kinds up front, so the templates exist before the command can be
 * used.
 */
#include "content/NPC/NpcTemplates.h"
#include "content/Audio/GameSounds.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <cmath>
#include <cstdint>
#include <memory>

#include "content/Characters/CharacterBuilder.h"
#include "content/Characters/CharacterRagdoll.h"
#include "content/NPC/NpcStateDump.h"
#include "content/Economy/EconomyContent.h"
#include "content/NPC/NpcWeapons.h"
#include "content/World/GameLayers.h"
#include "content/World/Surfaces.h"
#include "engine/Core/Console.h"
#include "engine/Core/ConsoleArgs.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Template.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Physics/CharacterController.h"
#include "game/Core/Damage/Health.h"
#include "game/NPC/Cops/CopBehaviorProfile.h"
#include "game/NPC/Cops/CopController.h"
#include "game/NPC/Cops/CopProfile.h"
#include "game/NPC/Gangsters/GangsterBehaviorProfile.h"
#include "game/NPC/Gangsters/GangsterController.h"
#include "game/NPC/Gangsters/GangsterProfile.h"
#include "game/NPC/INpcBrain.h"
#include "game/NPC/NpcDroppedWeapon.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/NpcHealthDisplay.h"
#include "game/NPC/NpcWeaponInventory.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/Weapons/WeaponView.h"

namespace content {

namespace {

using engine::Vec3;
using game::WeaponType;

constexpr int MaxSpawnCount = 20;  // per command
constexpr int MaxConsoleSpawned = 200;  // alive at once, from every spawn command together
constexpr float CapsuleRadius = 0.3f;
constexpr float SpawnDistance = 9.0f;
constexpr float SpawnSpacing = 1.6f;
constexpr int SpawnRowLength = 5;

// Which brain an armed kind thinks with.
enum class BrainKind { None, Gangster, Officer };

// How one kind is built, beside its profile.
struct KindSpec {
    // Plain pointers: the template builders keep copies of this struct and run much later, so the
    // names have to be string literals or otherwise live as long as the program.
    const char* name;
    const char* templateName;
    CharacterRole role;
    game::NpcFaction faction;
    float maxHealth;
    game::DamageProfile damage;
    BrainKind brain;
    std::vector<game::WeaponDataPtr> weapons;  // after the bare hands; the first is held
    std::shared_ptr<const game::NpcBehaviorProfile> behavior;
};

// Gang members on their turf: they hear trouble from a little farther than the defaults and
// hold a fight a while longer.
std::shared_ptr<game::GangsterBehaviorProfile> GangBehavior(const char* name) {
    // Returned as non-const so that Specs can still set the range or speed of one kind. Once
    // stored in a KindSpec it is const and shared by all the NPCs of that kind.
    auto b = std::make_shared<game::GangsterBehaviorProfile>();
    b->name = name;
    b->aggressionRadius = 14.0f;
    b->viewDistance = 26.0f;
    b->combatHoldDuration = 5.0f;
    return b;
}

// Officers on the beat: they walk their rounds at an easy pace and see a street's length.
std::shared_ptr<game::CopBehaviorProfile> OfficerBehavior(const char* name) {
    // A fresh profile per call keeps the kinds apart: the shotgun officer's chase speed of 3.3
    // does not touch the pistol officer's 3.6.
    auto b = std::make_shared<game::CopBehaviorProfile>();
    b->name = name;
    b->patrolSpeed = 1.4f;
    b->patrolRadius = 22.0f;
    b->viewAngle = 120.0f;
    b->viewDistance = 28.0f;
    b->alertRadius = 18.0f;
    b->chaseSpeed = 3.6f;
    return b;
}

std::vector<KindSpec> Specs() {
    // Officers wear vests (bullets and blows hurt less); everyone suffers more under a car.
    const game::DamageProfile gang{1.0f, 1.0f, 1.2f, 1.25f, 1.0f};
    const game::DamageProfile police{0.85f, 0.8f, 1.2f, 1.2f, 1.0f};
    const game::DamageProfile civilian{};

    std::vector<KindSpec> s;
    auto gangster = GangBehavior("GangsterPistolBehavior");
    gangster->fireRange = 18.0f;
    s.push_back({"gangster",
                 "Npc.Gangster",
                 CharacterRole::Gang,
                 game::NpcFaction::Gang,
                 100.0f,
                 gang,
                 BrainKind::Gangster,
                 {GangWeaponDefinition(WeaponType::Pistol)},
                 gangster});

    auto tommy = GangBehavior("GangsterTommyBehavior");
    tommy->fireRange = 16.0f;
    // The tommy gun is listed first and is therefore the weapon in hand; the bat comes along as
    // the second one.
    s.push_back({"gangster_tommy",
                 "Npc.GangsterTommy",
                 CharacterRole::Gang,
                 game::NpcFaction::Gang,
                 110.0f,
                 gang,
                 BrainKind::Gangster,
                 {GangWeaponDefinition(WeaponType::TommyGun), GangWeaponDefinition(WeaponType::Bat)},
                 tommy});

    auto bat = GangBehavior("GangsterBatBehavior");
    bat->combatSpeed = 3.6f;
    s.push_back({"gangster_bat",
                 "Npc.GangsterBat",
                 CharacterRole::Gang,
                 game::NpcFaction::Gang,
                 100.0f,
                 gang,
                 BrainKind::Gangster,
                 {GangWeaponDefinition(WeaponType::Bat)},
                 bat});

    auto fists = GangBehavior("GangsterFistsBehavior");
    fists->combatSpeed = 3.6f;
    // The empty weapon list is what makes this one a fist fighter: BuildKinds then takes the bare
    // hands as the default weapon.
    s.push_back({"gangster_fists",
                 "Npc.GangsterFists",
                 CharacterRole::Gang,
                 game::NpcFaction::Gang,
                 90.0f,
                 gang,
                 BrainKind::Gangster,
                 {},
                 fists});

    auto cop = OfficerBehavior("CopPistolBehavior");
    cop->fireRange = 22.0f;
    s.push_back({"cop",
                 "Npc.Cop",
                 CharacterRole::Police,
                 game::NpcFaction::Police,
                 120.0f,
                 police,
                 BrainKind::Officer,
                 {OfficerWeaponDefinition(WeaponType::Pistol)},
                 cop});

    auto shotgun = OfficerBehavior("CopShotgunBehavior");
    shotgun->fireRange = 14.0f;
    shotgun->chaseSpeed = 3.3f;
    s.push_back({"cop_shotgun",
                 "Npc.CopShotgun",
                 CharacterRole::Police,
                 game::NpcFaction::Police,
                 120.0f,
                 police,
                 BrainKind::Officer,
                 {OfficerWeaponDefinition(WeaponType::Shotgun)},
                 shotgun});

    // With no brain the template gets no inventory, weapon view or aim origin, and the profile no
    // loadout and no behaviour; it does get health, a ragdoll and a voice.
    s.push_back({"civilian",
                 "Npc.Civilian",
                 CharacterRole::Civilian,
                 game::NpcFaction::Civilian,
                 60.0f,
                 civilian,
                 BrainKind::None,
                 {},
                 nullptr});
    return s;
}

// Runs once for each instance of a template, not once per kind. It returns an active, fully wired
// character whose brain has no profile yet; SpawnNpc hands that over afterwards.
engine::Object* BuildNpc(engine::Scene& scene, const KindSpec& kind) {
    static std::uint32_t serial = 0;
    const std::uint32_t seed = ++serial;
    // Spreads neighbouring serials far apart. The product wraps at 32 bits, so serial 1 gives
    // 2654435761 and serial 2 gives 1013904226, and because the factor is odd, different serials
    // never give the same seed.
    const CharacterLook look = MakeCharacterLook(kind.role, seed * 2654435761u);
    CharacterBuildOptions options;
    options.ragdoll = true;
    options.layer = GameLayers::Character;
    options.variation = engine::Random(seed).NextFloat01();
    // The serial keeps names apart across the kinds: the seventh NPC built, if an officer, is
    // "cop_7".
    std::string name = std::string(kind.name) + "_" + std::to_string(seed);
    engine::Object* root = BuildCharacter(scene, look, options, name);
    // Everything is wired before the components wake up, so their look-ups find it all.
    root->SetActive(false);
    // The drawn height is held between 1.2 and 2.4 m, and the capsule, agent, aim origin and
    // health bar are all sized from this one value so that they agree.
    const float height = std::clamp(look.body.height, 1.2f, 2.4f);

    auto* capsule = root->AddComponent<engine::CharacterController>();
    capsule->height = height;
    capsule->radius = CapsuleRadius;
    // Half the height up, so the capsule's foot is at the character's origin: a 1.8 m body has its
    // centre at 0.9 m.
    capsule->center = Vec3(0.0f, height * 0.5f, 0.0f);

    auto* agent = root->AddComponent<engine::NavMeshAgent>();
    // The same radius as the capsule, so that the paths the agent finds leave room for the body
    // that has to walk them.
    agent->SetRadius(CapsuleRadius);
    agent->SetHeight(height);
    agent->SetAngularSpeed(540.0f);
    agent->SetAcceleration(12.0f);

    auto* health = root->AddComponent<game::Health>();
    health->maxHealth = kind.maxHealth;
    health->currentHealth = kind.maxHealth;
    auto* npcHealth = root->AddComponent<game::NpcHealth>();
    npcHealth->profile = kind.damage;
    npcHealth->damageStimulusRadius = 12.0f;
    MarkSurface(*root, ImpactMaterial::Flesh);
    AddBloodDrops(*root);

    if (kind.brain != BrainKind::None) {
        root->AddComponent<game::NpcWeaponInventory>();
        engine::Transform* hand = FindWeaponHolder(*root);
        auto* view = root->AddComponent<game::WeaponView>();
        // A body without a weapon holder is still built; its view is then not initialized and the
        // brain gets no holder.
        if (hand) view->Initialize(&hand->GetObject());
        engine::Object* eye = scene.CreateObject("AimOrigin", &root->GetTransform());
        eye->SetLayer(root->Layer());
        // Just below the crown and a little forward, about where the eyes are: 1.68 m up for a
        // height of 1.8 m.
        eye->GetTransform().SetLocalPosition({0.0f, height - 0.12f, 0.08f});
        game::NpcCombatControllerBase* brain = nullptr;
        if (kind.brain == BrainKind::Officer) {
            brain = root->AddComponent<game::CopController>();
        } else {
            brain = root->AddComponent<game::GangsterController>();
        }
        brain->weaponView = view;
        if (hand) brain->weaponHolder = &hand->GetObject();
        brain->aimOrigin = eye;
    }

    AddNpcRagdoll(*root, *npcHealth);
    AddNpcVoice(*root, kind.brain == BrainKind::Officer ? VoiceKind::Officer
                       : kind.brain == BrainKind::None  ? VoiceKind::Civilian
                                                        : VoiceKind::Gang);

    engine::Object* bar = scene.CreateObject("HealthBar", &root->GetTransform());
    bar->SetLayer(root->Layer());
    auto* display = bar->AddComponent<game::NpcHealthDisplay>();
    display->anchor = root;
    display->offset = Vec3(0.0f, height + 0.3f, 0.0f);

    // Only now do the components wake up, with the brain already knowing its view, holder and aim
    // origin. Anything they look up on waking must be added above this line.
    root->SetActive(true);
    return root;
}

std::vector<NpcKind> BuildKinds() {
    std::vector<NpcKind> kinds;
    for (const KindSpec& kind : Specs()) {
        // The spec is captured by value because the list from Specs is gone after this loop, while
        // the builder runs whenever an NPC is instantiated.
        const engine::Template& tmpl = engine::TemplateRegistry::Register(
            kind.templateName, [kind](engine::Scene& scene) { return BuildNpc(scene, kind); });
        const bool officer = kind.brain == BrainKind::Officer;
        // Officers and gang members carry a profile of their own type, so the wanted system's
        // spawners and the gang's progression can tell them.
        std::shared_ptr<game::NpcProfile> profile;
        if (officer) {
            profile = std::make_shared<game::CopProfile>();
        } else if (kind.brain == BrainKind::Gangster) {
            profile = std::make_shared<game::GangsterProfile>();
        } else {
            profile = std::make_shared<game::NpcProfile>();
        }
        profile->name = std::string(kind.templateName) + "Profile";
        profile->faction = kind.faction;
        profile->prefab = &tmpl;
        profile->walkSpeed = 1.3f;
        profile->runSpeed = 3.2f;
        // Officers stop 1.2 m short of where they are going, the other kinds 0.3 m.
        profile->stoppingDistance = officer ? 1.2f : 0.3f;
        profile->alertRadius = 18.0f;
        profile->behaviorProfile = kind.behavior;
        profile->moneyDropProfile = NpcMoneyDrop(kind.faction);
        const bool armed = kind.brain != BrainKind::None;
        if (armed) {
            auto loadout = std::make_shared<game::NpcLoadoutProfile>();
            loadout->name = std::string(kind.templateName) + "Loadout";
            loadout->fistData = NpcWeaponDefinition(WeaponType::Fist);
            loadout->weapons = kind.weapons;
            // front() on an empty list is undefined, so a kind without weapons falls back to its
            // fists.
            loadout->defaultWeapon = loadout->weapons.empty() ? loadout->fistData : loadout->weapons.front();
            profile->loadoutProfile = loadout;
        }
        kinds.push_back({kind.name, kind.templateName, profile, armed});
    }
    return kinds;
}

bool SameText(std::string_view a, std::string_view b) {
    // The lengths must match first: this form of std::equal reads as many characters from b as a
    // has, and would run past the end of a shorter b. It also keeps "cop" from matching
    // "cop_shotgun".
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char can have, hence
               // the cast to unsigned char.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string KindList() {
    std::string out;
    for (const NpcKind& k : NpcKinds()) out += (out.empty() ? "" : ", ") + k.name;
    return out;
}

// The NPCs the spawn command placed that are still alive in the world.
std::vector<engine::Ref<engine::Object>>& ConsoleSpawned() {
    static std::vector<engine::Ref<engine::Object>> spawned;
    // The list is tidied whenever it is asked for, so its size is the number alive right now.
    // Destroyed, deactivated and dead NPCs all drop out and make room for new ones; one without a
    // health component stays until it is destroyed or switched off.
    std::erase_if(spawned, [](const engine::Ref<engine::Object>& r) {
        if (!r || r->IsDestroyRequested() || !r->ActiveSelf()) return true;
        const game::NpcHealth* health = r->GetComponent<game::NpcHealth>();
        return health && health->IsDead();
    });
    return spawned;
}

void DumpNpcs(engine::DumpValue& root) {
    engine::Scene& scene = engine::SceneManager::Active();
    int alive = 0, dead = 0, armed = 0;
    for (const game::NpcHealth* h : scene.FindObjectsOfType<game::NpcHealth>()) {
        (h->IsDead() ? dead : alive) += 1;
        // Counted outside the dead-or-alive split, so the figure includes dead NPCs that still
        // have a combat brain.
        if (h->GetComponent<game::NpcCombatControllerBase>()) ++armed;
    }
    auto& d = root["npcs"];
    d["alive"] = alive;
    d["dead"] = dead;
    d["armed"] = armed;
    d["weaponDrops"] = static_cast<int>(scene.FindObjectsOfType<game::NpcDroppedWeapon>().size());
    d["consoleSpawned"] = static_cast<int>(ConsoleSpawned().size());
    WriteNpcPopulation(d, false);
    WriteGangPopulation(d["gang"]);
}

void DumpPolice(engine::DumpValue& root) {
    engine::Scene& scene = engine::SceneManager::Active();
    auto& d = root["police"];
    int count = 0, chasing = 0;
    for (const game::CopController* cop : scene.FindObjectsOfType<game::CopController>()) {
        // Dead officers are left out of the list and of both counts, unlike in the "npcs" section,
        // which counts them under "Dead".
        if (!cop->IsAlive()) continue;
        ++count;
        chasing += cop->IsChasingPlayer() ? 1 : 0;
        engine::DumpValue o;
        o["name"] = cop->GetObject().Name();
        o["state"] = game::CopStateName(cop->CurrentState());
        const Vec3 p = cop->GetTransform().Position();
        auto& pos = o["position"];
        pos.Append(p.x);
        pos.Append(p.y);
        pos.Append(p.z);
        o["forcePursuit"] = cop->ForcePursuit();
        o["radio"] = cop->RadioActive();
        o["inZone"] = cop->OwnerZone() != nullptr;
        // The list comes into being with the first officer appended, so a reader has to allow for
        // it being absent when no officer is alive.
        d["officers"].Append(std::move(o));
    }
    d["count"] = count;
    d["chasing"] = chasing;
}

using TunedWeapons = std::array<game::WeaponDataPtr, game::WeaponTypeCount>;

// Rate of fire (shots a second; 0 keeps the definition) and spread factor per weapon type.
struct WeaponTuning {
    float rate;
    float spreadFactor;
};

// The NPC weapons with the rates and spreads given, in weapon-type order; melee weapons and
// types without a rate stay the shared NPC definitions.
TunedWeapons TuneNpcWeapons(const std::array<WeaponTuning, game::WeaponTypeCount>& tuning) {
    TunedWeapons out;
    for (int i = 0; i < game::WeaponTypeCount; ++i) {
        // The index serves as weapon type and as row of the tuning table at once, so the rows must
        // follow the order of the enum.
        const auto t = static_cast<WeaponType>(i);
        const game::WeaponDataPtr& base = NpcWeaponDefinition(t);
        const WeaponTuning& k = tuning[static_cast<size_t>(i)];
        if (k.rate <= 0.0f || !base || !base->isRanged) {
            out[static_cast<size_t>(i)] = base;
            continue;
        }
        // Works on a copy: the shared definition is used by others and must keep its own rate and
        // spread. Entries that are not tuned point at the shared definition itself.
        auto d = std::make_shared<game::WeaponData>(*base);
        d->fireRate = k.rate;
        // The factor multiplies the weapon's own spread, so 3.0 makes it three times as wide and
        // 1.0 leaves it as it was.
        d->spread = d->Spread() * k.spreadFactor;
        out[static_cast<size_t>(i)] = d;
    }
    return out;
}

const game::WeaponDataPtr& PickWeapon(const TunedWeapons& all, WeaponType type) {
    const int i = static_cast<int>(type);
    // A type outside the enum's range gets the first entry, so the index never leaves the array.
    return all[i >= 0 && i < game::WeaponTypeCount ? static_cast<size_t>(i) : 0];
}

}  // namespace

engine::Object* FindScenePlayer(engine::Scene& scene) {
    // The player state is preferred; the first-person controller serves scenes that have a player
    // body but no such state. Null means there is no player, and callers have to check for it.
    if (auto* p = scene.FindObjectOfType<game::PlayerState>()) return &p->GetObject();
    if (auto* f = scene.FindObjectOfType<game::FirstPersonController>()) return &f->GetObject();
    return nullptr;
}

const game::WeaponDataPtr& OfficerWeaponDefinition(WeaponType type) {
    // An officer's brain fires at its weapon's rate: the service guns are slower and less precise
    // than the player's, so a fight with the police can be survived for a while.
    static const TunedWeapons all = TuneNpcWeapons({{{0, 1}, {0, 1}, {1.1f, 3.0f}, {0.7f, 1.3f}, {6.0f, 1.8f}}});
    return PickWeapon(all, type);
}

const game::WeaponDataPtr& GangWeaponDefinition(WeaponType type) {
    // Street guns: a gang member's pistol fires a little faster than an officer's and spreads
    // more; the tommy gun sprays.
    static const TunedWeapons all = TuneNpcWeapons({{{0, 1}, {0, 1}, {1.4f, 3.4f}, {0.8f, 1.4f}, {5.0f, 2.4f}}});
    return PickWeapon(all, type);
}

const std::vector<NpcKind>& NpcKinds() {
    // Built on first use. Nothing that BuildKinds calls may ask for the kinds in turn, as
    // re-entering the initialization of a static is undefined.
    static const std::vector<NpcKind> kinds = BuildKinds();
    return kinds;
}

const NpcKind* FindNpcKind(std::string_view name) {
    for (const NpcKind& k : NpcKinds()) {
        // Both names work in any letter case, so "COP" and "npc.cop" find the same kind. The
        // pointer leads into the static list and stays valid for the whole run.
        if (SameText(k.name, name) || SameText(k.templateName, name)) return &k;
    }
    return nullptr;
}

engine::Object* SpawnNpc(const NpcKind& kind, const Vec3& position, float yaw) {
    // A kind without a profile ends up with no template and is turned away by the next test, which
    // is why the profile can be used below without another check.
    const engine::Template* tmpl = kind.profile ? kind.profile->prefab : nullptr;
    if (!tmpl || !engine::IsFinite(position) || !engine::IsFinite(yaw)) return nullptr;
    engine::Object* o = engine::Instantiate(*tmpl, position, engine::Euler(0.0f, yaw, 0.0f));
    if (!o) return nullptr;
    if (auto* agent = o->GetComponent<engine::NavMeshAgent>()) {
        engine::NavMeshHit hit;
        // The nearest walkable spot within 3 m is taken, since an agent has to be on the mesh to
        // find paths. If there is none, the NPC stays where it was placed.
        if (engine::NavMesh::SamplePosition(position, hit, 3.0f, engine::NavMesh::AllAreas))
            agent->Warp(hit.position);
    }
    if (game::INpcBrain* brain = o->GetComponent<game::INpcBrain>()) {
        // The profile has to be in place before OnSpawned, which starts the brain from it. A kind
        // without a brain skips both and simply stands there.
        brain->Initialize(kind.profile, kind.profile->behaviorProfile);
        brain->OnSpawned();
    }
    return o;
}

std::string SpawnCommand(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) return engine::Console::RefuseArguments("spawn", "takes a kind and a count");
    const NpcKind* kind = FindNpcKind(args[0]);
    if (!kind) return engine::Console::RefuseArguments("spawn", "unknown kind '" + args[0] + "'");
    long long asked = 1;
    if (args.size() == 2) {
        // Large counts are let through here and cut down further on, so "spawn cop 1000" places as
        // many as allowed and says so; zero, negative numbers and words are refused.
        auto n = engine::ParseConsoleInt(args[1], 1, std::numeric_limits<int>::max());
        if (!n) return engine::Console::RefuseArguments("spawn", "the count is a whole number from 1");
        asked = *n;
    }
    engine::Scene& scene = engine::SceneManager::Active();
    engine::Object* player = FindScenePlayer(scene);
    if (!player) return engine::Console::Refuse("spawn", "there is no player in this scene");
    std::vector<engine::Ref<engine::Object>>& live = ConsoleSpawned();
    const int room = MaxConsoleSpawned - static_cast<int>(live.size());
    if (room <= 0) {
        return engine::Console::Refuse("spawn", engine::Str("{} spawned NPCs are alive, the most there may be", live.size()));
    }
    // The smallest of the three limits wins: with 190 alive there is room for 10, so asking for 50
    // gives 10 and not the 20 of a single command. Room is at least 1 by now, so the count is too.
    const int count = static_cast<int>(std::min<long long>({asked, MaxSpawnCount, room}));

    const engine::Transform& pt = player->GetTransform();
    const Vec3 base = pt.Position();
    // Looking straight up or down leaves no level direction to normalize, and the row then goes
    // along +Z.
    const Vec3 forward = engine::SafeNormalize(engine::Horizontal(pt.Forward()), Vec3(0.0f, 0.0f, 1.0f));
    const Vec3 right{forward.z, 0.0f, -forward.x};
    const bool hasMesh = engine::NavMesh::Current() != nullptr;
    int spawned = 0;
    for (int i = 0; i < count; ++i) {
        const int row = i / SpawnRowLength;
        // The last row may be shorter and is centred on its own length. Seven NPCs make a row of
        // five at -3.2, -1.6, 0, 1.6 and 3.2 m to the side, 9 m away, and a row of two at -0.8 and
        // 0.8 m, 10.6 m away.
        const int inRow = std::min(count - row * SpawnRowLength, SpawnRowLength);
        const float side =
            (static_cast<float>(i % SpawnRowLength) - 0.5f * static_cast<float>(inRow - 1)) * SpawnSpacing;
        Vec3 at = base + forward * (SpawnDistance + SpawnSpacing * static_cast<float>(row)) + right * side;
        if (hasMesh) {
            engine::NavMeshHit hit;
            // A spot with no walkable ground within 4 m is skipped and not tried elsewhere, so
            // fewer may appear than were asked for. In a scene without a mesh the computed spots
            // are used as they are.
            if (!engine::NavMesh::SamplePosition(at, hit, 4.0f, engine::NavMesh::AllAreas)) continue;
            at = hit.position;
        }
        const Vec3 look = base - at;
        // A yaw of 0 looks along +Z, so x goes first in atan2. An NPC placed straight ahead on +Z
        // has to look back along -Z and gets half a turn, which faces it to the player.
        const float yaw = std::atan2(look.x, look.z) * engine::Rad2Deg;
        if (engine::Object* o = SpawnNpc(*kind, at, yaw)) {
            live.emplace_back(o);
            ++spawned;
        }
    }
    if (spawned == 0) return engine::Console::Refuse("spawn", "no free ground in front of the player");
    std::string out = engine::Str("spawned {} {} near the player", spawned, kind->name);
    if (count < asked) {
        out += count == room ? engine::Str(" ({} spawned NPCs alive, the most there may be)", MaxConsoleSpawned)
                             : engine::Str(" (at most {} at a time)", MaxSpawnCount);
    }
    return out;
}

void RegisterNpcContent() {
    // Called for its effect: it registers the templates now and not at the first spawn.
    NpcKinds();
    engine::Console::Register("spawn",
                              "spawn <kind> [count]: place NPCs in front of the player (" + KindList() + "; up to " +
                                  std::to_string(MaxSpawnCount) + " at a time, " + std::to_string(MaxConsoleSpawned) +
                                  " alive)",
                              SpawnCommand);
    // Kept across calls so that registering again replaces the provider and does not add a second
    // one; 0 stands for none so far.
    static int provider = 0;
    if (provider) engine::StateDump::RemoveProvider(provider);
    provider = engine::StateDump::AddProvider("npcs", DumpNpcs);
    static int police = 0;
    if (police) engine::StateDump::RemoveProvider(police);
    police = engine::StateDump::AddProvider("police", DumpPolice);
}

}  // namespace content
