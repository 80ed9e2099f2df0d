// The shop counters of the city and the free pickups in its streets. Each counter holds its
// offers in a row (weapons behind, rounds in front at the gun shop), every item with its name
// and price on a tag, sold with the interact button through WeaponPickup. Prices are in dollars.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/Characters/ModelParts.h"
#include "content/Economy/EconomyContent.h"
#include "content/Weapons/WeaponDefinitions.h"
#include "content/Weapons/WeaponModelBuilder.h"
#include "content/World/CityLayout.h"
#include "content/World/GameLayers.h"
#include "engine/Audio/Synth.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Physics/BoxCollider.h"
#include "game/Economy/Shop/PlayerVitalShopOfferDefinition.h"
#include "game/Economy/Shop/WeaponShopOfferDefinition.h"
#include "game/Interaction/LootPickup.h"
#include "game/Interaction/WeaponPickup.h"
#include "game/Localization/LocalizationService.h"
#include "game/Weapons/AmmoBoxRotate.h"
#include "game/World/WorldSign.h"

namespace content {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec3;
using game::WeaponType;

const Color TagGold{1.0f, 0.82f, 0.3f, 1.0f};
const Color Olive{0.33f, 0.36f, 0.2f, 1.0f};
const Color Brass{0.8f, 0.62f, 0.25f, 1.0f};
const Color MedRed{0.8f, 0.1f, 0.12f, 1.0f};

// Made on the first call and shared by the shop items and the free pickups that play it. The
// second tone is a fourth above the first (1318.5 / 987.8 is about 4/3).
engine::AudioClipPtr PurchaseSound() {
    static const engine::AudioClipPtr clip = [] {
        using engine::Synth;
        engine::Wave w = Synth::Tone(Synth::Shape::Triangle, 987.8f, 0.12f, 0.35f);
        Synth::MixInto(w, Synth::Tone(Synth::Shape::Triangle, 1318.5f, 0.3f, 0.35f), 0.09f);
        Synth::Envelope(w, {0.004f, 0.06f, 0.5f, 0.2f});
        return Synth::ToClip(w, "Shop.Purchase");
    }();
    return clip;
}

// Translates the game's weapon type into the model builder's kind. The switch has no default, so a
// compiler that warns about unhandled enumerators will point here when a type is added; until then
// such a type shows as fists.
WeaponModel ModelOf(WeaponType t) {
    switch (t) {
        case WeaponType::Bat: return WeaponModel::Bat;
        case WeaponType::Pistol: return WeaponModel::Pistol;
        case WeaponType::Shotgun: return WeaponModel::Shotgun;
        case WeaponType::TommyGun: return WeaponModel::TommyGun;
        case WeaponType::Fist: break;
    }
    return WeaponModel::Fists;
}

// Sets the layer on the new object alone. Callers that hang parts under it must set the layer
// again recursively once the parts exist.
Object* Child(Object& parent, const std::string& name, const Vec3& local, int layer) {
    Object* o = parent.GetScene().CreateObject(name, &parent.GetTransform());
    o->GetTransform().SetLocalPosition(local);
    o->SetLayer(layer);
    return o;
}

// A small tag above an item: `text` translated, `height` metres tall letters, read from the front.
void AddTag(Object& item, const std::string& name, const std::string& text, float y, float height, Color color) {
    Object* o = Child(item, name, {0.0f, y, 0.0f}, GameLayers::Pickup);
    auto* sign = o->AddComponent<game::WorldSign>();
    sign->text = text;
    sign->color = color;
    sign->letterHeight = height;
    sign->minFontSize = 10.0f;
    sign->maxDistance = 9.0f;
    // A mask with the bit of the World layer, not the layer number. Items and tags are on the
    // Pickup layer, which isn't in it, so they don't count as occluders of one another.
    sign->occluderMask = 1 << GameLayers::World;
}

// The model an item shows: the weapon itself, a box of rounds, a medical kit or a vest.
void AddWeaponModel(Object& item, WeaponType type) {
    // A pivot between item and weapon: the rotator turns the pivot, while the weapon under it
    // keeps its lying pose. With the rotator on the weapon itself, the two would both write the
    // same transform.
    Object* spin = Child(item, "Model", {0.0f, 0.12f, 0.0f}, GameLayers::Pickup);
    Object* m = BuildWeaponModel(item.GetScene(), ModelOf(type), WeaponModelKind::World, &spin->GetTransform());
    // Lying across the counter, barrel to the side.
    m->GetTransform().SetLocalPose({0.0f, 0.0f, 0.0f}, engine::Euler(0.0f, 90.0f, 90.0f));
    // The builder makes the weapon's objects itself, so the whole tree is moved to the Pickup
    // layer here.
    m->SetLayerRecursively(GameLayers::Pickup);
    auto* turn = spin->AddComponent<game::AmmoBoxRotate>();
    turn->rotationSpeedY = 25.0f;
    turn->bobAmplitude = 0.01f;
}

void AddAmmoModel(Object& item) {
    Object* box = Child(item, "Model", {0.0f, 0.07f, 0.0f}, GameLayers::Pickup);
    AddPart(*box, "Geo_Box", PartShape::Box, Vec3(0.0f), {0.24f, 0.12f, 0.16f}, Olive);
    AddPart(*box, "Geo_Lid", PartShape::Box, {0.0f, 0.065f, 0.0f}, {0.25f, 0.015f, 0.17f}, Brass);
    box->SetLayerRecursively(GameLayers::Pickup);
    box->AddComponent<game::AmmoBoxRotate>()->bobAmplitude = 0.015f;
}

// Details go on the +z side, the side that MakeItem's facing turns outwards. They stand a little
// proud of the body so the surfaces don't flicker through each other: the cross reaches z 0.067 on
// a kit whose face is at 0.06, the plate 0.065 on a vest whose face is at 0.05.
void AddKitModel(Object& item, bool armor) {
    Object* kit = Child(item, "Model", {0.0f, 0.09f, 0.0f}, GameLayers::Pickup);
    if (armor) {
        AddPart(*kit, "Geo_Vest", PartShape::Box, Vec3(0.0f), {0.3f, 0.18f, 0.1f}, Olive);
        AddPart(*kit, "Geo_Plate", PartShape::Box, {0.0f, 0.01f, 0.055f}, {0.2f, 0.12f, 0.02f}, Color{0.2f, 0.2f, 0.22f, 1});
    } else {
        AddPart(*kit, "Geo_Kit", PartShape::Box, Vec3(0.0f), {0.26f, 0.16f, 0.12f}, Color{0.95f, 0.95f, 0.95f, 1});
        AddPart(*kit, "Geo_CrossV", PartShape::Box, {0.0f, 0.0f, 0.062f}, {0.04f, 0.11f, 0.01f}, MedRed);
        AddPart(*kit, "Geo_CrossH", PartShape::Box, {0.0f, 0.0f, 0.062f}, {0.11f, 0.04f, 0.01f}, MedRed);
    }
    kit->SetLayerRecursively(GameLayers::Pickup);
    kit->AddComponent<game::AmmoBoxRotate>()->bobAmplitude = 0.015f;
}

// An interactable item object with its look-at box, facing `facing` (towards the buyer).
Object* MakeItem(engine::Scene& scene, Object& parent, const std::string& name, const Vec3& at, const engine::Quat& facing) {
    // The item comes back switched off. The caller adds the pickup and the model, fills in the
    // fields and then activates it, so that nothing wakes half set up. `at` and `facing` are in
    // world space, even though the item has a parent.
    Object* o = scene.CreateObject(name, &parent.GetTransform());
    o->SetActive(false);
    o->SetLayer(GameLayers::Pickup);
    o->GetTransform().SetPositionAndRotation(at, facing);
    // Raised by half its height, so the box stands on the item's origin. As a trigger it can be
    // looked at without being an obstacle.
    o->AddComponent<engine::BoxCollider>(Vec3(0.36f, 0.3f, 0.36f), Vec3(0.0f, 0.15f, 0.0f))->SetTrigger(true);
    return o;
}

// One thing on a counter: `offer` is what is sold, the other fields only decide how it is shown.
struct Offer {
    game::ShopOfferPtr offer;
    std::string name;   // shown on the tag (a translation key)
    // Read only when `look` is Weapon. Ammunition carries its weapon type here without using it,
    // and vitals carry Fist as a filler.
    WeaponType model = WeaponType::Fist;
    enum class Look { Weapon, Ammo, Health, Armor } look = Look::Weapon;
};

// Takes the tag's name from the weapon definition, which therefore must exist for `type`. The
// prefix keeps the id apart from that of the same weapon's rounds, and the id also ends up in the
// item's object name.
Offer WeaponOffer(WeaponType type, int price) {
    auto o = std::make_shared<game::WeaponShopOfferDefinition>();
    o->weaponData = WeaponDefinition(type);
    o->offerId = std::string("weapon.") + game::WeaponTypeName(type);
    o->price = price;
    return {o, o->weaponData->displayName, type, Offer::Look::Weapon};
}

// Rounds are sold as a weapon offer with its ammunition overridden: nothing in the magazine,
// `rounds` in the reserve, no switch to the weapon, and only for a buyer who owns it. "Pistol
// Ammo" thus means 24 reserve rounds for 60 dollars.
Offer AmmoOffer(WeaponType type, const char* name, int rounds, int price) {
    auto o = std::make_shared<game::WeaponShopOfferDefinition>();
    o->weaponData = WeaponDefinition(type);
    o->offerId = std::string("ammo.") + game::WeaponTypeName(type);
    o->displayNameOverride = name;
    o->price = price;
    o->useAmmoOverride = true;
    o->overrideMag = 0;
    o->overrideReserve = rounds;
    o->autoEquip = false;
    o->requireOwnedWeapon = true;
    return {o, name, type, Offer::Look::Ammo};
}

// Builds two objects: the vital data says what changes and by how much, the offer around it sets
// price and name. The id is made from `name`, so two vital offers need different names to have
// different ids.
Offer VitalOffer(game::PlayerVitalType type, const char* name, game::PlayerVitalApplyMode mode, float amount, int price) {
    auto v = std::make_shared<game::PlayerVitalData>();
    v->displayName = type == game::PlayerVitalType::Health ? "Health" : "Armor";
    v->vitalType = type;
    v->applyMode = mode;
    v->amount = amount;
    auto o = std::make_shared<game::PlayerVitalShopOfferDefinition>();
    o->vitalData = v;
    o->offerId = std::string("vital.") + name;
    o->displayNameOverride = name;
    o->price = price;
    o->raiseGainNotification = true;
    return {o, name, WeaponType::Fist, type == game::PlayerVitalType::Health ? Offer::Look::Health : Offer::Look::Armor};
}

// The order here is the order along the counter. AddCounter splits the list into two rows but
// keeps the sequence within each, so weapons and rounds can be listed together.
std::vector<Offer> OffersOf(ShopKind kind) {
    using game::PlayerVitalApplyMode;
    using game::PlayerVitalType;
    switch (kind) {
        case ShopKind::Weapons:
            return {WeaponOffer(WeaponType::Bat, 150),
                    WeaponOffer(WeaponType::Pistol, 500),
                    WeaponOffer(WeaponType::Shotgun, 1200),
                    WeaponOffer(WeaponType::TommyGun, 2500),
                    AmmoOffer(WeaponType::Pistol, "Pistol Ammo", 24, 60),
                    AmmoOffer(WeaponType::Shotgun, "Shotgun Shells", 12, 90),
                    AmmoOffer(WeaponType::TommyGun, "Tommy Gun Ammo", 50, 150)};
        case ShopKind::Health:
            return {VitalOffer(PlayerVitalType::Health, "Bandage", PlayerVitalApplyMode::AddAmount, 25.0f, 40),
                    VitalOffer(PlayerVitalType::Health, "Health Kit", PlayerVitalApplyMode::RestoreFull, 100.0f, 120)};
        case ShopKind::Armor:
            return {VitalOffer(PlayerVitalType::Armor, "Armor Plate", PlayerVitalApplyMode::AddAmount, 25.0f, 80),
                    VitalOffer(PlayerVitalType::Armor, "Armor Vest", PlayerVitalApplyMode::RestoreFull, 50.0f, 200)};
    }
    // Reached by a shop kind without a case; its counter object is still created, but holds no
    // items.
    return {};
}

// Lays out one shop from two places: the city point that bears the shop's name and the counter
// itself. The line from the first to the second gives the depth direction. A shop without such a
// point gets no counter.
void AddCounter(engine::Scene& scene, Object& root, const CityLayout& city, const ShopData& shop) {
    const NamedPoint* spot = city.FindPoint(shop.name);
    if (!spot) return;
    Vec3 forward = shop.counter - spot->position;
    forward.y = 0.0f;
    // Point and counter closer than 1 cm on the ground give no usable direction, and normalising a
    // zero vector would put NaN into every item's position.
    if (glm::length(forward) < 0.01f) return;
    forward = glm::normalize(forward);
    // Forward turned a quarter about the vertical: (0, 0, 1) gives (1, 0, 0). It has unit length
    // because forward is flat and normalised.
    const Vec3 right{forward.z, 0.0f, -forward.x};
    // Items face the buyer; so do their tags.
    const engine::Quat facing = engine::LookRotation(-forward);
    Object* counter = scene.CreateObject("Counter_" + shop.name, &root.GetTransform());

    // The two rows hold pointers into this vector, so it must stay alive and unchanged until both
    // rows are built.
    const std::vector<Offer> offers = OffersOf(shop.kind);
    std::vector<const Offer*> back, front;
    for (const Offer& o : offers) (o.look == Offer::Look::Ammo ? front : back).push_back(&o);
    auto row = [&](const std::vector<const Offer*>& items, float depth) {
        // More than three items move closer together to fit the counter. Both spacings exceed the
        // 0.36 m width of an item's look-at box, so neighbours in a row don't overlap.
        const float spacing = items.size() > 3 ? 0.62f : 0.8f;
        for (size_t i = 0; i < items.size(); ++i) {
            const Offer& offer = *items[i];
            // Centres the row on the counter. Four weapons stand at -0.93, -0.31, 0.31 and 0.93 m,
            // three boxes of rounds at -0.8, 0 and 0.8, and a single item would be at 0.
            const float u = (static_cast<float>(i) - 0.5f * static_cast<float>(items.size() - 1)) * spacing;
            const Vec3 at = shop.counter + right * u + forward * depth;
            Object* item = MakeItem(scene, *counter, "ShopItem_" + offer.offer->offerId, at, facing);
            auto* pickup = item->AddComponent<game::WeaponPickup>();
            pickup->isShopItem = true;
            pickup->shopOffer = offer.offer;
            pickup->pickupSfx = PurchaseSound();
            pickup->pickupVolume = 0.8f;
            switch (offer.look) {
                case Offer::Look::Weapon: AddWeaponModel(*item, offer.model); break;
                case Offer::Look::Ammo: AddAmmoModel(*item); break;
                case Offer::Look::Health: AddKitModel(*item, false); break;
                case Offer::Look::Armor: AddKitModel(*item, true); break;
            }
            // The rounds in front carry their tags low, the weapons behind high, so that
            // seen from the buyer's place no tag covers another.
            const bool low = offer.look == Offer::Look::Ammo;
            // The number is asked of the offer itself, so the price isn't kept in a second place.
            // The text is formed once, here; a price changed later wouldn't show on the tag.
            const game::FormatArg price[] = {offer.offer->Price()};
            AddTag(*item, "Name", offer.name, low ? 0.3f : 0.56f, 0.05f, engine::Color::White);
            AddTag(*item, "Price", game::LocalizationService::FillPlaceholders("${0:N0}", price), low ? 0.23f : 0.49f,
                   0.055f, TagGold);
            item->SetActive(true);
        }
    };
    // Weapons move 0.14 m back only when there are rounds to make room for. In the health and
    // armor shops the front row is empty, so their items stand on the counter's middle line.
    row(back, front.empty() ? 0.0f : 0.14f);
    // Negative depth is towards the buyer. An empty row simply adds nothing.
    row(front, -0.2f);
}

// Free things in the streets: a bat and a box of pistol rounds behind the start, a first-aid
// pack by the pharmacy and a vest by the armor shop.
void AddFreePickups(engine::Scene& scene, Object& root, const CityLayout& city) {
    const NamedPoint* start = city.FindPoint("PlayerStart");
    if (start) {
        // The same quarter turn as for the sidewalk coins, but the items go the opposite way: the
        // bat 3 m and the rounds 5 m from the start, on the side away from the trail.
        const engine::Quat yaw = engine::Euler(0.0f, start->yaw + 90.0f, 0.0f);
        const Vec3 back = yaw * Vec3(0, 0, -1);
        Object* bat = MakeItem(scene, root, "FreeBat", start->position + back * 3.0f, yaw);
        auto* pickup = bat->AddComponent<game::WeaponPickup>();
        // A free item names its weapon directly and has no shop offer, unlike the items on the
        // counters.
        pickup->weaponData = WeaponDefinition(WeaponType::Bat);
        pickup->pickupSfx = PurchaseSound();
        AddWeaponModel(*bat, WeaponType::Bat);
        bat->SetActive(true);

        Object* ammo = MakeItem(scene, root, "AmmoBox_Pistol", start->position + back * 5.0f, yaw);
        // Unlike the bat, the rounds use a loot pickup, which takes an amount and a respawn time.
        auto* loot = ammo->AddComponent<game::LootPickup>();
        loot->type = game::PickupType::Ammo;
        loot->ammoFor = WeaponType::Pistol;
        loot->amount = 16;
        loot->respawnTime = 60.0f;
        AddAmmoModel(*ammo);
        ammo->SetActive(true);
    }
    if (const NamedPoint* door = city.FindPoint("PharmacyDoor")) {
        const engine::Quat yaw = engine::Euler(0.0f, door->yaw, 0.0f);
        // The offset is turned with the door, so the pack keeps its place beside it whichever way
        // the door faces. At yaw 0 it lies at x + 2 and z - 1 from the door.
        Object* kit = MakeItem(scene, root, "HealthPack_Pharmacy", door->position + yaw * Vec3(2.0f, 0, -1.0f), yaw);
        auto* loot = kit->AddComponent<game::LootPickup>();
        loot->type = game::PickupType::Health;
        loot->amount = 25;
        loot->respawnTime = 45.0f;
        AddKitModel(*kit, false);
        kit->SetActive(true);
    }
    if (const NamedPoint* door = city.FindPoint("ArmorShopDoor")) {
        const engine::Quat yaw = engine::Euler(0.0f, door->yaw, 0.0f);
        Object* vest = MakeItem(scene, root, "FreeVest_ArmorShop", door->position + yaw * Vec3(2.0f, 0, -1.0f), yaw);
        auto* pickup = vest->AddComponent<game::WeaponPickup>();
        // The vest goes through the weapon pickup too; this switches it from handing out a weapon
        // to applying the vital data set below.
        pickup->itemType = game::PickupItemType::PlayerVital;
        auto v = std::make_shared<game::PlayerVitalData>();
        v->applyMode = game::PlayerVitalApplyMode::AddAmount;
        v->amount = 20.0f;
        pickup->vitalData = v;
        pickup->pickupSfx = PurchaseSound();
        AddKitModel(*vest, true);
        vest->SetActive(true);
    }
}

}  // namespace

// Everything goes under one "Shops" object: the counters as groups of their own, the free pickups
// directly. A named point the city lacks leaves out only what depends on it, and the rest is still
// built.
void AddShopsAndPickups(engine::Scene& scene, const CityLayout& city) {
    Object* root = scene.CreateObject("Shops");
    for (const ShopData& shop : city.shops) AddCounter(scene, *root, city, shop);
    AddFreePickups(scene, *root, city);
}

}  // namespace content
