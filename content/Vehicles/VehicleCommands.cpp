// The `car` and `cardamage` console commands and the dump's `vehicles` and `props` sections:
//   car [hatchback|sedan|van|police]   a drivable car 6 m in front of the player (a sedan by default)
//   cardamage <amount>                 hurts the player's car, or the car nearest him within 30 m
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "content/Vehicles/DrivableCar.h"
#include "engine/Core/Console.h"
#include "engine/Core/ConsoleArgs.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Physics/WheelCollider.h"
#include "game/Core/Damage/DamageInfo.h"
#include "game/Core/Damage/DamageReceiver.h"
#include "game/Core/Damage/Health.h"
#include "game/Player/PlayerState.h"
#include "game/Vehicles/SuspensionImpactReporter.h"
#include "game/Vehicles/VehicleCrashAudio.h"
#include "game/Vehicles/VehicleDestruction.h"
#include "game/Vehicles/VehicleEffectsController.h"
#include "game/Vehicles/VehicleHitboxTrigger.h"
#include "game/Vehicles/VehicleHorn.h"
#include "game/Vehicles/VehicleImpactReporter.h"
#include "game/Vehicles/VehicleImpactVfx.h"
#include "game/Vehicles/VehicleSkidEffects.h"
#include "game/World/Props/KnockableProp.h"
#include "game/Vehicles/IVehicleHooks.h"
#include "game/Vehicles/VehicleController_Wheel.h"

namespace content {

namespace {

std::string SpawnCar(const std::vector<std::string>& args) {
    CarModel model = CarModel::Sedan;
    // With no argument the sedan set above stays. With one, ParseCarModel both checks the word and
    // writes the result into model, so this condition is also where the choice is made.
    if (args.size() > 1 || (args.size() == 1 && !ParseCarModel(args[0], model))) {
        return engine::Console::RefuseArguments("car", "takes hatchback, sedan, van or police");
    }
    engine::Scene& scene = engine::SceneManager::Active();
    game::PlayerState* player = scene.FindObjectOfType<game::PlayerState>();
    if (!player) return engine::Console::Refuse("car", "there is no player in this scene");
    const engine::Transform& t = player->GetTransform();
    engine::Vec3 forward = t.Forward();
    forward.y = 0.0f;
    // Looking straight up or down leaves almost nothing after y is dropped, and normalizing that
    // would divide by about zero, so +z stands in as the direction.
    forward = glm::dot(forward, forward) > 1e-6f ? glm::normalize(forward) : engine::Vec3(0, 0, 1);
    // The height is the player's own plus 5 cm; the ground at the spot is not sampled. A player at
    // (10, 0, 20) facing +z gets the car at (10, 0.05, 26).
    const engine::Vec3 at = t.Position() + forward * 6.0f + engine::Vec3(0, 0.05f, 0);
    // Side-on to the player, so its door faces him.
    const float yaw = std::atan2(forward.x, forward.z) * engine::Rad2Deg + 90.0f;
    const engine::Color paint = model == CarModel::Police ? engine::Color::White : engine::Color{0.75f, 0.12f, 0.1f, 1.0f};
    engine::Object* car = BuildDrivableCar(scene, model, paint, at, yaw);
    // Rounded to the nearest metre rather than cut off, so 12.6 is reported as 13 and -3.7 as -4.
    return "A " + std::string(CarModelName(model)) + " at (" + std::to_string(static_cast<int>(std::lround(at.x))) +
           ", " + std::to_string(static_cast<int>(std::lround(at.z))) + "): " + car->Name();
}

// In metres. The refusal text and the command's help spell out 30 themselves, so they have to
// change along with this value.
constexpr float CarDamageReach = 30.0f;

// Picks one target, sends the damage through its DamageReceiver, then reads health and state back
// for the reply. The car the player drives takes precedence; otherwise the nearest one within
// reach is hit.
std::string DamageCar(const std::vector<std::string>& args) {
    // A wrong number of arguments also gives an empty optional, so it shares the refusal below
    // with a number that cannot be used.
    std::optional<float> amount = args.size() == 1 ? engine::ParseConsoleFloat(args[0], 0.0f, 1000000.0f) : std::nullopt;
    if (!amount) return engine::Console::RefuseArguments("cardamage", "takes an amount from 0 to 1000000");
    engine::Scene& scene = engine::SceneManager::Active();
    game::PlayerState* player = scene.FindObjectOfType<game::PlayerState>();
    if (!player) return engine::Console::Refuse("cardamage", "there is no player in this scene");
    const engine::Vec3 at = player->GetTransform().Position();
    game::VehicleController_Wheel* target = nullptr;
    // Distances are compared squared, which saves the square root. The start value is 900, so a
    // car 31 m away (961) is out. One at 20 m lowers the limit to 400, after which one at 25 m
    // (625) loses.
    float best = CarDamageReach * CarDamageReach;
    for (game::VehicleController_Wheel* car : scene.FindObjectsOfType<game::VehicleController_Wheel>()) {
        // The driven car wins even if a nearer one was already chosen, and its distance is not
        // checked. Nothing later can replace it because the loop ends here.
        if (car->HasActivePlayerDriver()) {
            target = car;
            break;
        }
        const engine::Vec3 d = car->GetTransform().Position() - at;
        // The comparison includes equality: a car at exactly 30 m still counts, and of two equally
        // distant cars the later in the list is taken.
        if (glm::dot(d, d) <= best) best = glm::dot(d, d), target = car;
    }
    // A chosen car that has no DamageReceiver ends in the same refusal as finding no car at all.
    game::DamageReceiver* receiver = target ? target->GetComponent<game::DamageReceiver>() : nullptr;
    if (!receiver) return engine::Console::Refuse("cardamage", "no car within 30 m");
    game::DamageInfo info;
    info.amount = *amount;
    info.type = game::DamageType::Collision;
    // The command has no real contact to report, so the hit is placed at the car's own position
    // with a normal pointing up.
    info.hitPoint = target->GetTransform().Position();
    info.hitNormal = engine::Vec3(0, 1, 0);
    receiver->ApplyDamage(info);
    const auto* d = target->GetComponent<game::VehicleDestruction>();
    const game::Health* h = receiver->GetHealth();
    // Read after ApplyDamage, so the reply shows the result of the hit. The cast drops the
    // fraction: 0.6 health left prints as 0, as does a receiver without a Health.
    return target->GetObject().Name() + ": health " + std::to_string(static_cast<int>(h ? h->CurrentHealth() : 0.0f)) +
           (d ? std::string(", ") + game::VehicleStateName(d->State()) : std::string());
}

// What a car's damage, effects and sound components show of it.
void DumpCarCondition(engine::DumpValue& p, const game::VehicleController_Wheel& car) {
    // Each group of keys is written only if the car has the component behind it, so an absent key
    // means an absent component, not a value of zero.
    if (const auto* d = car.GetComponent<game::VehicleDestruction>()) {
        p["state"] = game::VehicleStateName(d->State());
        p["damage"] = d->LastDamagePercent();
        p["driveDisabled"] = d->IsDriveDisabled();
    }
    if (const auto* fx = car.GetComponent<game::VehicleEffectsController>()) {
        p["smoking"] = fx->SmokeInstance() != nullptr;
        p["burning"] = fx->FlameInstance() != nullptr;
    }
    if (const auto* horn = car.GetComponent<game::VehicleHorn>()) {
        p["horn"]["mode"] = horn->Mode() == game::VehicleHorn::HornMode::Horn ? "Horn" : "SirenToggle";
        p["horn"]["held"] = horn->IsHornHeld();
        p["horn"]["playing"] = horn->IsHornPlaying();
        p["horn"]["presses"] = horn->HornPresses();
        p["horn"]["siren"] = horn->IsSirenActive();
        p["horn"]["sirenToggles"] = horn->SirenToggles();
    }
    if (const auto* skid = car.GetComponent<game::VehicleSkidEffects>()) p["skidIntensity"] = skid->MaxIntensity();
}

// Adds up the counters that the cars' own components keep and lists the damaged cars. A car that
// is no longer in the given list takes its counts with it, so these totals can go down between two
// dumps.
void DumpWrecks(engine::DumpValue& d, const std::vector<game::VehicleController_Wheel*>& cars) {
    auto& w = d["damage"];
    int burning = 0, exploded = 0, smoking = 0, flames = 0, debris = 0, crashes = 0, crashSounds = 0, thumps = 0,
        hits = 0, propHits = 0, sparks = 0, tyreSmoke = 0, explosions = 0;
    // Made an array from the start, so `wrecks` has that type even with no entries.
    engine::DumpValue list = engine::DumpValue(engine::DumpValue::Array{});
    for (const game::VehicleController_Wheel* car : cars) {
        if (const auto* x = car->GetComponent<game::VehicleDestruction>()) {
            if (x->State() == game::VehicleState::Burning) ++burning;
            if (x->State() == game::VehicleState::Exploded) ++exploded;
            debris += static_cast<int>(x->WheelDebris().size());
            // The list takes every state other than Alive, while the two counters above match
            // Burning and Exploded alone.
            if (x->State() != game::VehicleState::Alive) {
                engine::DumpValue e;
                e["name"] = car->GetObject().Name();
                e["state"] = game::VehicleStateName(x->State());
                const engine::Vec3 p = car->GetTransform().Position();
                e["position"] = engine::DumpValue(engine::DumpValue::Array{});
                e["position"].Append(p.x);
                e["position"].Append(p.y);
                e["position"].Append(p.z);
                e["wheelDebris"] = static_cast<int>(x->WheelDebris().size());
                list.Append(std::move(e));
            }
        }
        if (const auto* fx = car->GetComponent<game::VehicleEffectsController>()) {
            // The comparison adds 1 when the effect instance exists and 0 when it does not, so
            // this counts cars rather than effects.
            smoking += fx->SmokeInstance() != nullptr;
            flames += fx->FlameInstance() != nullptr;
            explosions += fx->ExplosionsPlayed();
        }
        if (const auto* r = car->GetComponent<game::VehicleImpactReporter>()) crashes += r->ReportCount();
        if (const auto* a = car->GetComponent<game::VehicleCrashAudio>()) crashSounds += a->PlayedCount();
        if (const auto* s = car->GetComponent<game::SuspensionImpactReporter>()) thumps += s->ThumpCount();
        if (const auto* h = car->GetComponent<game::VehicleHitboxTrigger>()) hits += h->HitCount(), propHits += h->PropsKnocked();
        if (const auto* v = car->GetComponent<game::VehicleImpactVfx>()) sparks += v->SpawnedCount();
        if (const auto* k = car->GetComponent<game::VehicleSkidEffects>()) tyreSmoke += k->SmokePuffs();
    }
    w["burning"] = burning;
    w["exploded"] = exploded;
    w["smoking"] = smoking;
    w["flames"] = flames;
    w["wheelDebris"] = debris;
    w["wrecks"] = std::move(list);
    w["crashesReported"] = crashes;
    w["crashSounds"] = crashSounds;
    w["suspensionThumps"] = thumps;
    w["hitboxHits"] = hits;
    w["hitboxPropsKnocked"] = propHits;
    w["impactEffects"] = sparks;
    w["tyreSmokePuffs"] = tyreSmoke;
    w["explosionsPlayed"] = explosions;
}

// Walks the knockable props once, sorting them into standing and knocked and counting them by
// object name.
void DumpProps(engine::DumpValue& root) {
    auto& d = root["props"];
    int standing = 0, down = 0;
    auto& kinds = d["byKind"];
    for (const game::KnockableProp* p : engine::SceneManager::Active().FindObjectsOfType<game::KnockableProp>(true)) {
        (p->IsKnocked() ? down : standing) += 1;
        auto& n = kinds[p->GetObject().Name()];
        // A name met for the first time holds no integer yet and starts from 0, so three props of
        // the same name count 1, 2, 3.
        n = (n.AsInteger() ? static_cast<int>(*n.AsInteger()) : 0) + 1;
    }
    d["knockable"] = standing + down;
    d["standing"] = standing;
    d["knockedLying"] = down;
    // Comes from a static counter of KnockableProp and not from the loop above, so it need not
    // equal `knockedLying`.
    d["knocked"] = game::KnockableProp::KnockedCount();
}

// Collects the cars once and uses that same list for the general counts, the damage totals and the
// search for the player's car, whose details fill the rest of the section.
void DumpVehicles(engine::DumpValue& root) {
    std::vector<game::VehicleController_Wheel*> cars =
        engine::SceneManager::Active().FindObjectsOfType<game::VehicleController_Wheel>();
    auto& d = root["vehicles"];
    d["count"] = static_cast<int>(cars.size());
    int awake = 0, occupied = 0;
    const game::VehicleController_Wheel* mine = nullptr;
    for (const game::VehicleController_Wheel* car : cars) {
        // A car without a body is left out of the awake count instead of being dereferenced.
        if (const engine::Rigidbody* rb = car->Body(); rb && !rb->IsSleeping()) ++awake;
        if (car->IsOccupied()) ++occupied;
        if (car->HasActivePlayerDriver()) mine = car;
    }
    d["awake"] = awake;
    d["occupied"] = occupied;
    // Runs before the early return below, so the damage totals are dumped also while the player is
    // on foot.
    DumpWrecks(d, cars);
    if (!mine) {
        // The key is written with an empty value, so a reader finds `player` in the dump whether
        // or not he is driving.
        d["player"] = engine::DumpValue();
        return;
    }
    auto& p = d["player"];
    std::string model = mine->GetObject().Name();
    // rfind with position 0 tests for a prefix only. "Car_Sedan_Parked3" becomes "Sedan_Parked3"
    // here and "Sedan" on the next line; a name without either part stays whole.
    if (model.rfind("Car_", 0) == 0) model = model.substr(4);
    if (auto cut = model.find("_Parked"); cut != std::string::npos) model = model.substr(0, cut);
    p["model"] = model;
    p["name"] = mine->GetObject().Name();
    p["speedKmh"] = mine->SpeedKmh();
    p["gear"] = mine->GearLabel();
    p["throttle"] = mine->Throttle();
    p["steer"] = mine->Steer();
    p["braking"] = mine->IsBraking();
    p["drivingEnabled"] = mine->DrivingEnabled();
    p["grounded"] = mine->IsGrounded();
    const engine::Vec3 pos = mine->GetTransform().Position();
    p["position"]["x"] = pos.x;
    p["position"]["y"] = pos.y;
    p["position"]["z"] = pos.z;
    // The cosine of the tilt: 1 standing level, 0 lying on its side, -1 on the roof.
    p["upright"] = glm::dot(mine->GetTransform().Up(), engine::Vec3(0, 1, 0));
    // Health is read through the condition interface. If the reference is empty or its object does
    // not implement that interface, the cast gives null and both values are dumped as 0.
    const game::IVehicleCondition* condition = dynamic_cast<const game::IVehicleCondition*>(mine->destruction.Get());
    p["health"] = condition ? condition->CurrentHealth() : 0.0f;
    p["maxHealth"] = condition ? condition->MaxHealth() : 0.0f;
    DumpCarCondition(p, *mine);
    // Engine speed as the driven wheels turn.
    float rpm = 0.0f;
    int driven = 0;
    // These names must follow the order of Wheels(), front pair first, because the loop also
    // derives front or rear from the index.
    const char* names[] = {"FL", "FR", "RL", "RR"};
    auto& wheels = p["wheels"];
    const auto all = mine->Wheels();
    for (int i = 0; i < 4; ++i) {
        const engine::WheelCollider* w = all[static_cast<size_t>(i)];
        if (!w) continue;
        const bool front = i < 2;
        // With front drive the inner test is true for front wheels. With any other type except
        // all-wheel drive it is false, so the rear wheels match: wheel 0 gives true == false, not
        // driven, and wheel 2 gives false == false, driven.
        const bool isDriven = mine->driveType == game::VehicleDriveType::AllWheelDrive ||
                              (front == (mine->driveType == game::VehicleDriveType::FrontWheelDrive));
        // The absolute value keeps the figure positive in reverse and stops wheels turning
        // opposite ways from cancelling out. Driven wheels at 300 and 500 average to 400.
        if (isDriven) rpm += std::fabs(w->Rpm()), ++driven;
        auto& e = wheels[names[i]];
        e["grounded"] = w->IsGrounded();
        e["compression"] = w->Compression();
        e["rpm"] = w->Rpm();
        engine::WheelHit hit;
        // The hit is read only when this returns true; a wheel in the air reports zero slip.
        const bool onGround = w->GetGroundHit(hit);
        e["forwardSlip"] = onGround ? hit.forwardSlip : 0.0f;
        e["sidewaysSlip"] = onGround ? hit.sidewaysSlip : 0.0f;
    }
    // Empty wheel slots were skipped, so the average covers the driven wheels that exist, and with
    // none the result is 0 instead of a division by zero.
    p["rpm"] = driven > 0 ? rpm / driven : 0.0f;
}

}  // namespace

void RegisterVehicleCommands() {
    engine::Console::Register("car", "car [hatchback|sedan|van|police]: a drivable car 6 m in front of the player", SpawnCar);
    engine::Console::Register("cardamage", "cardamage <amount>: hurts the player's car, or the nearest car within 30 m",
                              DamageCar);
    // These keep the provider ids between calls, with 0 meaning not registered yet. A repeated
    // call removes the old providers first, so each section keeps a single provider.
    static int provider = 0, props = 0;
    if (provider) engine::StateDump::RemoveProvider(provider);
    if (props) engine::StateDump::RemoveProvider(props);
    provider = engine::StateDump::AddProvider("vehicles", DumpVehicles);
    props = engine::StateDump::AddProvider("props", DumpProps);
}

}  // namespace content
