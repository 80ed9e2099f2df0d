/*
 * Sets up the faction gameplay of a scene in code: reward rules, hiring terms, gang loadout tiers
 * and the two objects where the player signs up. AddFactions is the way in: it registers the dump,
 * makes the two systems listen, sees that a companion runtime exists, places the join points and
 * returns the profiles. The reward profile and both hire configs are built on first use and shared
 * from then on, while the gang progression profile is built anew for the turf it is given. The
 * join points are found by object name, so the city has to be in the scene first.
 */
#include "content/Missions/FactionContent.h"

#include <memory>

#include "content/NPC/NpcTemplates.h"
#include "content/NPC/NpcWeapons.h"
#include "content/NPC/Pedestrians/GangTurf.h"
#include "content/UI/DialogTemplate.h"
#include "content/Weapons/WeaponDefinitions.h"
#include "content/World/CityLayout.h"
#include "content/World/GameLayers.h"
#include "engine/Audio/Synth.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/Mesh.h"
#include "engine/Rendering/MeshRenderer.h"
#include "engine/UI/Canvas.h"
#include "game/Interaction/FactionJoinGuideConfig.h"
#include "game/Interaction/FactionJoinPoint.h"
#include "game/Missions/FactionCompanionRuntime.h"
#include "game/Missions/GangsterSpawnProgressionProfile.h"
#include "game/Missions/GangsterSpawnProgressionSystem.h"
#include "game/Missions/MissionCombatRewardProfile.h"
#include "game/Missions/MissionCombatRewardSystem.h"
#include "game/NPC/FactionHireConfig.h"
#include "game/NPC/NpcLoadoutProfile.h"
#include "game/UI/Common/ModalDialog.h"

namespace content {
namespace {

using game::MissionCombatRewardTrigger;
using game::NpcFaction;
using game::WeaponType;

game::MissionCombatRewardRule Rule(MissionCombatRewardTrigger trigger, NpcFaction player, NpcFaction target,
                                   int dollars) {
    game::MissionCombatRewardRule r;
    r.trigger = trigger;
    r.playerFaction = player;
    r.targetFaction = target;
    r.dollars = dollars;
    r.raiseNotification = true;
    r.notificationType = game::UserNotificationType::EnemyKilled;
    return r;
}

// The order of the guns matters, as the first one becomes the default weapon. The list must not be
// empty, because front() on an empty vector is undefined; bare hands go in separately as fistData.
game::NpcLoadoutProfilePtr GangLoadout(const char* name, std::initializer_list<WeaponType> guns) {
    auto l = std::make_shared<game::NpcLoadoutProfile>();
    l->name = name;
    l->fistData = NpcWeaponDefinition(WeaponType::Fist);
    for (WeaponType gun : guns) l->weapons.push_back(NpcWeaponDefinition(gun));
    l->defaultWeapon = l->weapons.front();
    return l;
}

game::GangsterSpawnTierDefinition Tier(const char* name, game::NpcLoadoutProfilePtr loadout, int lo, int hi) {
    game::GangsterSpawnTierDefinition t;
    t.tierName = name;
    t.loadout = std::move(loadout);
    t.additionalGangsterKillsMin = lo;
    t.additionalGangsterKillsMax = hi;
    return t;
}

// A short rising chime at the desk when a companion signs on.
engine::AudioClipPtr HireSound() {
    static const engine::AudioClipPtr clip = [] {
        using engine::Synth;
        // The three notes start at 0, 0.09 and 0.18 s and last 0.45, 0.36 and 0.27 s, so they all
        // end together at 0.45 s and none reaches past the first wave. Changing one start means
        // changing its length too.
        engine::Wave chime = Synth::Tone(Synth::Shape::Sine, 523.25f, 0.45f, 0.3f);
        Synth::MixInto(chime, Synth::Tone(Synth::Shape::Sine, 659.25f, 0.36f, 0.3f), 0.09f);
        Synth::MixInto(chime, Synth::Tone(Synth::Shape::Sine, 783.99f, 0.27f, 0.3f), 0.18f);
        Synth::Envelope(chime, {0.005f, 0.1f, 0.4f, 0.2f});
        return Synth::ToClip(chime, "Faction.Hire");
    }();
    return clip;
}

const engine::Template& BriefingDialogTemplate() {
    static const engine::Template& t = engine::TemplateRegistry::Register("FactionBriefingDialog", [](engine::Scene& scene) {
        game::ModalDialog* dialog = CreateModalDialog(scene);
        // The template's root has to be the canvas, which is the dialog's parent; returning the
        // dialog itself would leave the canvas out of the template. This relies on
        // CreateModalDialog having put the dialog directly under its canvas.
        engine::Object& canvas = dialog->GetTransform().Parent()->GetObject();
        // Drawn above the HUD it is placed under.
        if (auto* c = canvas.GetComponent<engine::Canvas>()) c->SetOverrideSorting(true);
        return &canvas;
    });
    return t;
}

std::shared_ptr<const game::FactionJoinGuideConfig> Briefing(NpcFaction faction) {
    auto g = std::make_shared<game::FactionJoinGuideConfig>();
    g->faction = faction;
    // One text for computers and phones: it names no key.
    g->desktopMessageKey =
        faction == NpcFaction::Police
            ? "You joined the Police. Patrol the city and stop armed criminals. Officers leave you alone now; the gang "
              "shoots on sight. Come back to this desk to hire officers who follow you."
            : "You joined the Gang. Defend your territory and stay ahead of the police. The gang fights the officers "
              "near you; the police hunt you. Come back here to hire gang members who follow you.";
    return g;
}

std::shared_ptr<game::FactionHireConfig> HireConfig(NpcFaction faction, const char* kind, game::NpcLoadoutProfilePtr loadout) {
    auto c = std::make_shared<game::FactionHireConfig>();
    c->faction = faction;
    c->hireSuccessMessage.clear();  // "Cop hired" / "Gangster hired"
    // An unknown kind leaves the profile null and logs a warning, but the config is still
    // returned, so the join point is set up all the same. The look-up builds the NPC kinds if
    // nothing has asked for them yet.
    const NpcKind* k = FindNpcKind(kind);
    c->companionProfile = k ? k->profile : nullptr;
    if (!c->companionProfile) engine::Log::Warning("FactionContent", engine::Str("No \"{}\" kind: nobody to hire.", kind));
    c->companionLoadoutOverride = std::move(loadout);
    // An officer shot by the man he guards turns on him; gang members shrug off a stray pellet.
    c->betrayOnOwnerDamage = faction == NpcFaction::Police;
    c->hireSfx = HireSound();
    c->hireSfxVolume = 0.8f;
    return c;
}

// The thing the player looks at to use a point: a small lit box on the desk or the crate.
engine::Object* AddJoinPointObject(engine::Scene& scene, const char* name, const engine::Vec3& at, float yaw,
                                   const engine::Vec3& size, const engine::Color& colour) {
    engine::Object* o = scene.CreateObject(name);
    // Handed back inactive: AddJoinPoint still has to add the join point and fill in its fields,
    // and activates the object last so that the components wake up with their data in place.
    o->SetActive(false);
    o->SetLayer(GameLayers::World);
    // The given position is the middle of the box's underside, so the cube is lifted by half its
    // height. The 0.9 m crate gets its centre 0.45 m above the point, and the 0.22 m desk box sits
    // 0.11 m above its 1.05 m offset.
    o->GetTransform().SetPositionAndRotation(at + engine::Vec3{0.0f, 0.5f * size.y, 0.0f}, engine::Euler(0, yaw, 0));
    o->GetTransform().SetLocalScale(size);
    o->AddComponent<engine::BoxCollider>();
    o->AddComponent<engine::MeshRenderer>(engine::Mesh::Cube(),
                                          engine::Material::Create(engine::ShaderKind::Unlit, colour, name));
    return o;
}

void AddJoinPoint(engine::Scene& scene, const char* pointName, NpcFaction faction) {
    engine::Object* point = scene.FindObject(pointName, true);
    // A city without this point loses only this faction's desk or crate; the other one is placed
    // by its own call.
    if (!point) {
        engine::Log::Warning("FactionContent", engine::Str("No \"{}\" in the city: no {} join point.", pointName,
                                                            game::NpcFactionName(faction)));
        return;
    }
    const engine::Vec3 p = point->GetTransform().Position();
    // Only the level part of the facing is used, so a tilted point does not push the box up into
    // the air or down into the floor.
    const engine::Vec3 forward = engine::Horizontal(point->GetTransform().Forward());
    const float yaw = point->GetTransform().EulerAngles().y;
    engine::Object* o = nullptr;
    if (faction == NpcFaction::Police) {
        // On the desk in front of the spot where the player stands.
        o = AddJoinPointObject(scene, "PoliceJoinDesk", p + 1.55f * forward + engine::Vec3{0.0f, 1.05f, 0.0f}, yaw,
                               {0.5f, 0.22f, 0.35f}, {0.25f, 0.5f, 1.0f, 1.0f});
    } else {
        // A crate in the hangout's courtyard, a step ahead of the point (where a visitor stands).
        o = AddJoinPointObject(scene, "GangJoinCrate", p + 1.5f * forward, yaw, {0.9f, 0.9f, 0.9f},
                               {0.7f, 0.3f, 0.9f, 1.0f});
    }
    auto* join = o->AddComponent<game::FactionJoinPoint>();
    join->faction = faction;
    join->starterWeapon = WeaponDefinition(faction == NpcFaction::Police ? WeaponType::Pistol : WeaponType::Shotgun);
    join->joinGuideConfig = Briefing(faction);
    // Kept as a bare pointer, which works because the template belongs to the registry and not to
    // this function.
    join->joinGuideDialogPrefab = &BriefingDialogTemplate();
    join->hireConfig = faction == NpcFaction::Police ? PoliceHireConfig() : GangHireConfig();
    o->SetActive(true);
}

}  // namespace

std::shared_ptr<const game::MissionCombatRewardProfile> MakeCombatRewardProfile() {
    static const auto profile = [] {
        auto p = std::make_shared<game::MissionCombatRewardProfile>();
        // A rule names both sides, so direction counts: a police player earns 50 for a gang
        // member, a gang player 75 for an officer. Pairs that are not listed, such as attacks on
        // one's own side or on civilians, have no rule here.
        p->rules = {
            Rule(MissionCombatRewardTrigger::NpcKilled, NpcFaction::Police, NpcFaction::Gang, 50),
            Rule(MissionCombatRewardTrigger::VehicleDestroyed, NpcFaction::Police, NpcFaction::Gang, 150),
            Rule(MissionCombatRewardTrigger::NpcKilled, NpcFaction::Gang, NpcFaction::Police, 75),
            Rule(MissionCombatRewardTrigger::VehicleDestroyed, NpcFaction::Gang, NpcFaction::Police, 200),
        };
        return std::shared_ptr<const game::MissionCombatRewardProfile>(std::move(p));
    }();
    return profile;
}

std::shared_ptr<const game::GangsterSpawnProgressionProfile> MakeGangProgressionProfile(
    std::shared_ptr<const game::ZoneDefinition> turf) {
    auto p = std::make_shared<game::GangsterSpawnProgressionProfile>();
    p->trackedZoneDefinition = std::move(turf);
    // The turf's zones sit about 40 m apart: 35 m around each covers the blocks.
    p->trackedZoneRadius = 35.0f;
    // The position in this list is the tier index, by which the state dump also looks up the name,
    // so reordering the entries changes the progression. The first tier has no loadout of its own.
    // In the later ones the first gun is the default: "Heavy" leads with the shotgun and has the
    // pistol as its second weapon.
    p->tiers = {
        Tier("Street", nullptr, 0, 0),
        Tier("Armed", GangLoadout("GangTierPistols", {WeaponType::Pistol}), 3, 4),
        Tier("Heavy", GangLoadout("GangTierShotguns", {WeaponType::Shotgun, WeaponType::Pistol}), 4, 6),
        Tier("War", GangLoadout("GangTierTommyGuns", {WeaponType::TommyGun, WeaponType::Shotgun}), 5, 8),
    };
    return p;
}

std::shared_ptr<const game::FactionHireConfig> PoliceHireConfig() {
    static const std::shared_ptr<const game::FactionHireConfig> config = [] {
        // Built by hand because GangLoadout takes the plain NPC definitions, while a hired officer
        // should carry the same slower, wider-spreading pistol as the officers on patrol.
        auto l = std::make_shared<game::NpcLoadoutProfile>();
        l->name = "CompanionOfficer";
        l->fistData = OfficerWeaponDefinition(WeaponType::Fist);
        l->weapons = {OfficerWeaponDefinition(WeaponType::Pistol)};
        l->defaultWeapon = l->weapons.front();
        return HireConfig(NpcFaction::Police, "cop", l);
    }();
    return config;
}

std::shared_ptr<const game::FactionHireConfig> GangHireConfig() {
    static const std::shared_ptr<const game::FactionHireConfig> config =
        HireConfig(NpcFaction::Gang, "gangster", GangLoadout("CompanionGangster", {WeaponType::Pistol}));
    return config;
}

game::MissionProfileHandOff AddFactions(engine::Scene& scene, const CityLayout& city) {
    RegisterFactionStateDump();
    game::MissionCombatRewardSystem::Listen();
    game::GangsterSpawnProgressionSystem::Listen();
    // Looked for first, so that a scene which already has the runtime does not get a second one
    // tracking companions.
    if (!scene.FindObjectOfType<game::FactionCompanionRuntime>(true))
        scene.CreateObject("FactionCompanions")->AddComponent<game::FactionCompanionRuntime>();
    AddJoinPoint(scene, "PoliceJoinPoint", NpcFaction::Police);
    AddJoinPoint(scene, "GangJoinPoint", NpcFaction::Gang);

    game::MissionProfileHandOff profiles;
    profiles.combatRewardProfile = MakeCombatRewardProfile();
    profiles.gangsterSpawnProgressionProfile = MakeGangProgressionProfile(GangTurfDefinition(scene, city));
    return profiles;
}

}  // namespace content
