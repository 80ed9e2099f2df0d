/*
 * Turns a drawn car model into one that can be driven, and sets such cars out along the city's
 * streets and in a police yard. BuildDrivableCar keeps the car inactive while it hangs colliders,
 * wheels, controller, sound, setup and door triggers on it, then wakes it as a whole. Its numbers
 * come from two sources: the CarSpec gives the shape, the per-model tuning gives mass, drive and
 * suspension. AddParkedCars lists the curb slots, picks among them with a generator seeded by the
 * city, and has BuildDrivableCar make each pick. Tunings and sound clips are built once and
 * shared.
 */
#include "content/Vehicles/DrivableCar.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>

#include "content/Characters/ModelParts.h"
#include "content/Vehicles/CarWreckContent.h"
#include "content/World/CityLayout.h"
#include "content/World/GameLayers.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Audio/Synth.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Physics/WheelCollider.h"
#include "game/Interaction/VehicleEnterPoint.h"
#include "game/Vehicles/VehicleFactionMarker.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "game/Vehicles/VehicleSetup.h"
#include "game/Vehicles/VehicleWheelSet.h"

namespace content {

using engine::Vec3;

namespace {

// Both halves point to const data, so cars of one model share a single pair of configs and cannot
// retune each other through it.
struct ModelTuning {
    std::shared_ptr<const game::VehicleConfig> config;
    std::shared_ptr<const game::VehicleWheelConfig> wheels;
};

// Per model: a light front-driven hatchback, a sedan, a heavy slow van and a quick police car.
// Top speeds are those of city cars (about 100 to 135 km/h), 0 to 100 km/h takes 8 to 11 s
// (the police car about 7); the tyres grip about one g, which the low centre of mass and the
// anti-roll bars turn into skids rather than rolls.
const ModelTuning& TuningFor(CarModel model) {
    // Only what differs between models is a parameter. Fields not set here keep the config types'
    // defaults, among them targetPosition, which BuildDrivableCar reads to place the wheel mounts.
    auto make = [](float mass, float motor, float maxKmh, game::VehicleDriveType drive, float spring, float damper) {
        auto c = std::make_shared<game::VehicleConfig>();
        c->mass = mass;
        c->motorTorque = motor;
        c->maxSpeedKmh = maxKmh;
        c->driveType = drive;
        c->downforce = 40.0f;
        auto w = std::make_shared<game::VehicleWheelConfig>();
        w->suspensionDistance = 0.22f;
        w->spring = spring;
        w->damper = damper;
        w->forceAppPointDistance = 0.2f;
        w->forwardStiffness = 1.3f;
        // A spinning tyre keeps enough grip to come back under the motor's torque.
        w->forwardAsymptoteValue = 0.7f;
        w->sidewaysStiffness = 1.1f;
        return ModelTuning{c, w};
    };
    // Made on the first call and kept until the program ends, so the returned reference stays
    // valid however long a caller holds it.
    static const ModelTuning hatch = make(1100.0f, 450.0f, 105.0f, game::VehicleDriveType::FrontWheelDrive, 30000.0f, 3500.0f);
    static const ModelTuning sedan = make(1400.0f, 650.0f, 115.0f, game::VehicleDriveType::RearWheelDrive, 35000.0f, 4500.0f);
    static const ModelTuning van = make(2200.0f, 1000.0f, 95.0f, game::VehicleDriveType::RearWheelDrive, 52000.0f, 6500.0f);
    static const ModelTuning police = make(1500.0f, 850.0f, 135.0f, game::VehicleDriveType::RearWheelDrive, 38000.0f, 4800.0f);
    switch (model) {
        case CarModel::Hatchback: return hatch;
        case CarModel::Van: return van;
        case CarModel::Police: return police;
        // The sedan shares the final return, so a value outside the enum gets the sedan's tuning
        // too. With no default label, a compiler that checks switches can point out a newly added
        // model.
        case CarModel::Sedan: break;
    }
    return sedan;
}

// A low four-stroke hum with a rough edge, looped without a seam; pitch follows the speed.
engine::AudioClipPtr EngineClip() {
    static const engine::AudioClipPtr clip = [] {
        using engine::Synth;
        // The layers are all one second long. The two tones are an octave apart, and the tremolo's
        // 27.5 is half of 55, so it swells once for every two cycles of the base tone.
        engine::Wave base = Synth::Tone(Synth::Shape::Saw, 55.0f, 1.0f, 0.6f);
        engine::Wave second = Synth::Tone(Synth::Shape::Square, 110.0f, 1.0f, 0.25f);
        engine::Wave rumble = Synth::PinkNoise(1.0f, 0.3f, 4242);
        engine::Wave mix = Synth::Mix(Synth::Mix(base, second), rumble);
        Synth::Tremolo(mix, 27.5f, 0.35f);
        Synth::LowPass(mix, 700.0f);
        // Levelled after the low-pass, because the filter takes away part of the signal and so
        // changes its peak.
        Synth::Normalize(mix, 0.7f);
        Synth::LoopCrossfade(mix, 0.1f);
        return Synth::ToClip(mix, "CarEngine");
    }();
    return clip;
}

// Faded at the ends instead of crossfaded like EngineClip, so it suits a single play and not a
// loop.
engine::AudioClipPtr EngineFailClip() {
    static const engine::AudioClipPtr clip = [] {
        using engine::Synth;
        engine::Wave crank = Synth::Tone(Synth::Shape::Square, 18.0f, 0.7f, 0.5f);
        engine::Wave grind = Synth::WhiteNoise(0.7f, 0.4f, 77);
        engine::Wave mix = Synth::Mix(crank, grind);
        Synth::LowPass(mix, 900.0f);
        Synth::Fade(mix, 0.02f, 0.25f);
        return Synth::ToClip(mix, "CarEngineFail");
    }();
    return clip;
}

}  // namespace

// Leaves model untouched when it returns false, so a caller's preset value survives a bad word.
// The whole text must match: "VAN" is accepted, "van" with a trailing space is not.
bool ParseCarModel(std::string_view text, CarModel& model) {
    std::string s(text);
    // tolower is undefined for negative values other than EOF, and a plain char may be signed, so
    // each character goes in as unsigned char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (s == "hatchback") model = CarModel::Hatchback;
    else if (s == "sedan") model = CarModel::Sedan;
    else if (s == "van") model = CarModel::Van;
    else if (s == "police") model = CarModel::Police;
    else return false;
    return true;
}

// Part heights are measured from the car's origin, so position.y has to be the ground height. The
// order matters: the controller and AddCarDamageAndEffects are handed the wheel colliders, so the
// wheels come before both. The car is returned already active.
engine::Object* BuildDrivableCar(engine::Scene& scene, CarModel model, const engine::Color& paint, const Vec3& position,
                                 float yaw) {
    using L = GameLayers;
    const CarSpec& s = GetCarSpec(model);
    engine::Object* car = BuildCar(scene, model, paint);
    // Everything is in place before the components wake up.
    car->SetActive(false);
    // A NaN or infinite yaw would spoil the rotation and, through it, the place of every child, so
    // it becomes 0. The position is used as given and must already be finite.
    car->GetTransform().SetPositionAndRotation(position, engine::Euler(0.0f, std::isfinite(yaw) ? yaw : 0.0f, 0.0f));
    // Done before the door triggers exist, so it cannot overwrite the Trigger layer they get
    // further down.
    car->SetLayerRecursively(L::Vehicle);

    // The lower box reaches from the clearance to the belt line and the cabin box from there to
    // the roof, so they meet without overlapping. A box is placed by its centre, hence bottom plus
    // half the height: a clearance of 0.2 and a belt line of 0.9 give a height of 0.7 and a centre
    // at 0.55.
    const float lowerH = s.beltLine - s.clearance;
    car->AddComponent<engine::BoxCollider>(Vec3(s.width, lowerH, s.length), Vec3(0, s.clearance + lowerH * 0.5f, 0));
    const float cabinH = s.roof - s.beltLine;
    const float cabinLen = s.cabinFront - s.cabinRear;
    car->AddComponent<engine::BoxCollider>(Vec3(s.width * 0.9f, cabinH, cabinLen),
                                           Vec3(0, s.beltLine + cabinH * 0.5f, (s.cabinFront + s.cabinRear) * 0.5f));
    auto* rb = car->AddComponent<engine::Rigidbody>();
    // Read from the same config that VehicleSetup receives below, so the two masses cannot
    // disagree.
    rb->SetMass(TuningFor(model).config->mass);

    const ModelTuning& tuning = TuningFor(model);
    const float travel = tuning.wheels->suspensionDistance;
    // Sits at the car's origin, so the wheel mounts under it can use car-space offsets unchanged.
    engine::Object* wheels = AddPoint(*car, "Wheels", Vec3(0.0f));
    // Both name lists, WheelCenter, wc and the controller's fields share one order: front left,
    // front right, rear left, rear right. Change it in all of them or in none. The mesh names must
    // also match those of the built model, as the meshes are found by name.
    const char* names[] = {"WC_FL", "WC_FR", "WC_RL", "WC_RR"};
    const char* meshNames[] = {"WM_FL", "WM_FR", "WM_RL", "WM_RR"};
    auto* set = car->AddComponent<game::VehicleWheelSet>();
    engine::WheelCollider* wc[4];
    for (int i = 0; i < 4; ++i) {
        // The mount sits so that the wheel centre rests where the model draws it.
        const Vec3 centre = s.WheelCenter(i);
        // With a targetPosition of 0.5, for example, the travel of 0.22 lifts the mount 0.11 above
        // the drawn wheel centre.
        engine::Object* o = AddPoint(*wheels, names[i], centre + Vec3(0, tuning.wheels->targetPosition * travel, 0));
        wc[i] = o->AddComponent<engine::WheelCollider>();
        wc[i]->radius = s.wheelRadius;
        // Wheels stand on the city, other cars and props; never on people, triggers or pickups.
        wc[i]->layerMask = L::Environment | L::Mask({L::Default, L::Vehicle, L::Props, L::PropsAfterHit});
        set->wheelColliders.emplace_back(wc[i]);
        set->wheelMeshes.emplace_back(car->FindChild(meshNames[i]));
    }

    // The controller names its wheels one by one while the wheel set keeps lists, but both refer
    // to the same colliders and meshes, so a change to one needs the same change in the other.
    auto* controller = car->AddComponent<game::VehicleController_Wheel>();
    controller->wcFL = wc[0];
    controller->wcFR = wc[1];
    controller->wcRL = wc[2];
    controller->wcRR = wc[3];
    controller->wmFL = car->FindChild("WM_FL");
    controller->wmFR = car->FindChild("WM_FR");
    controller->wmRL = car->FindChild("WM_RL");
    controller->wmRR = car->FindChild("WM_RR");
    controller->driverSeat = AddPoint(*car, "DriverSeat", Vec3(-s.track * 0.22f, s.clearance, s.cabinFront - 1.0f));
    // Negative x is the car's left. Half the width plus 0.8 puts the point clear of the body
    // collider: a car 1.8 wide gives x = -1.7.
    controller->exitPoint =
        AddPoint(*car, "ExitPoint", Vec3(-(s.width * 0.5f + 0.8f), 0.05f, s.cabinFront - 0.9f));
    // The height follows the wheel radius and not the body, so a tall van does not get a higher
    // centre of mass for its roof.
    controller->centerOfMass = AddPoint(*car, "CenterOfMass", Vec3(0.0f, s.wheelRadius + 0.12f, 0.05f));
    controller->ownedByPlayer = false;
    controller->engineFailClip = EngineFailClip();
    // Scaled by mass so that light and heavy cars slow down alike: 3000 for the 1400 sedan, about
    // 4714 for the 2200 van.
    controller->brakeTorque = 3000.0f * tuning.config->mass / 1400.0f;
    controller->airStabilize = 2.0f;

    auto* engineSound = car->AddComponent<engine::AudioSource>();
    engineSound->SetClip(EngineClip());
    engineSound->SetLoop(true);
    engineSound->SetVolume(0.55f);
    engineSound->SetSpatialBlend(1.0f);
    engineSound->SetMinDistance(3.0f);
    engineSound->SetMaxDistance(60.0f);
    // Keeps the loop from starting when the car is activated at the end; the controller gets the
    // source instead.
    engineSound->SetPlayOnAwake(false);
    controller->engineAudio = engineSound;

    auto* setup = car->AddComponent<game::VehicleSetup>();
    setup->config = tuning.config;
    setup->wheelConfig = tuning.wheels;

    // Enter points: door-sized triggers just outside both front doors.
    for (float side : {-1.0f, 1.0f}) {
        // From the sill to a little over the roof, so a look at the door or the window finds it.
        const float bottom = s.clearance, top = s.roof + 0.6f;
        // The centre lies 0.15 outside the body and the box is 0.3 thick, so its inner face is
        // flush with the body's side. With a clearance of 0.2 and a roof at 1.5 it spans 0.2 to
        // 2.1, centred at 1.15.
        engine::Object* door = AddPoint(*car, side < 0 ? "EnterPoint_L" : "EnterPoint_R",
                                        Vec3(side * (s.width * 0.5f + 0.15f), (bottom + top) * 0.5f, s.cabinFront - 0.7f));
        door->SetLayer(L::Trigger);
        auto* box = door->AddComponent<engine::BoxCollider>(Vec3(0.3f, top - bottom, 1.4f));
        box->SetTrigger(true);
        door->AddComponent<game::VehicleEnterPoint>();
    }
    AddCarDamageAndEffects(*car, model, wc);
    // Police cars are the Police's: companions, gang members and the combat rewards read it.
    if (model == CarModel::Police) car->AddComponent<game::VehicleFactionMarker>()->faction = game::NpcFaction::Police;
    car->SetActive(true);
    return car;
}

int AddParkedCars(engine::Scene& scene, const CityLayout& city) {
    static constexpr engine::Color Paints[] = {
        {0.72f, 0.1f, 0.1f, 1}, {0.1f, 0.22f, 0.55f, 1}, {0.92f, 0.92f, 0.9f, 1}, {0.12f, 0.12f, 0.13f, 1},
        {0.55f, 0.56f, 0.58f, 1}, {0.15f, 0.4f, 0.22f, 1}, {0.85f, 0.62f, 0.12f, 1}, {0.4f, 0.18f, 0.35f, 1},
        {0.55f, 0.75f, 0.85f, 1}, {0.6f, 0.42f, 0.28f, 1},
    };
    // The sedan is listed twice, so half the draws give one. The bound of 4 in the draw below is
    // this list's length; change them together.
    const CarModel civilians[] = {CarModel::Hatchback, CarModel::Sedan, CarModel::Sedan, CarModel::Van};
    // Seeded from the city, so the same city gets the same cars. Every draw shifts the later ones:
    // a new draw or another slot order changes the cars that follow.
    engine::Random rng(city.seed * 31 + 7);
    const float curb = CityLayout::RoadWidth * 0.5f - 1.15f;  // car centre off the road's centre line
    struct Slot {
        Vec3 position;
        float yaw;
    };
    std::vector<Slot> slots;
    // A row of BlockCount blocks has one more road than blocks, hence the <= here and the < below.
    // RoadCenter serves both x and z, so one pass fills both street directions. Three blocks would
    // give 4 roads x 3 stretches x 2 places x 4 curbs = 96 slots.
    for (int i = 0; i <= CityLayout::BlockCount; ++i) {
        const float road = CityLayout::RoadCenter(i);
        for (int j = 0; j < CityLayout::BlockCount; ++j) {
            const float mid = (CityLayout::RoadCenter(j) + CityLayout::RoadCenter(j + 1)) * 0.5f;
            for (float along : {-8.0f, 8.0f}) {
                // Cars keep to the right: northbound on the east curb, eastbound on the south.
                slots.push_back({{road + curb, 0.0f, mid + along}, 0.0f});
                slots.push_back({{road - curb, 0.0f, mid + along}, 180.0f});
                slots.push_back({{mid + along, 0.0f, road - curb}, 90.0f});
                slots.push_back({{mid + along, 0.0f, road + curb}, -90.0f});
            }
        }
    }
    // One car always waits at the curb nearest the player's start.
    size_t nearest = 0;
    // Without a PlayerStart, nearest stays 0 and the first slot gets the certain car.
    if (const NamedPoint* start = city.FindPoint("PlayerStart")) {
        float best = INFINITY;
        for (size_t k = 0; k < slots.size(); ++k) {
            const Vec3 d = slots[k].position - start->position;
            // Height is ignored, and the square root is not needed because only the order of
            // distances counts.
            const float dist = d.x * d.x + d.z * d.z;
            if (dist < best) best = dist, nearest = k;
        }
    }
    int count = 0;
    for (size_t k = 0; k < slots.size(); ++k) {
        // Of 96 slots about 12 are filled. The nearest slot is tested first and so uses up no draw
        // here.
        if (k != nearest && rng.Range(0.0f, 1.0f) > 0.12f) continue;
        const CarModel model = k == nearest ? CarModel::Sedan : civilians[rng.Range(0, 4)];
        const engine::Color paint = Paints[rng.Range(0, static_cast<int>(std::size(Paints)))];
        engine::Object* car = BuildDrivableCar(scene, model, paint, slots[k].position, slots[k].yaw);
        // Numbered by cars built, not by slot, so the names run from 0 without gaps.
        car->SetName(std::string(car->Name()) + "_Parked_" + std::to_string(count));
        ++count;
    }
    // The police yard: a row of patrol cars.
    for (const Surface& s : city.surfaces) {
        if (s.kind != SurfaceKind::Yard) continue;
        // The row follows the yard's longer side, at -3.2, 0 and 3.2 from its centre, and the cars
        // face across it, side by side. The y of the flat centre point is the world's z.
        const bool wide = s.rect.Width() >= s.rect.Depth();
        const engine::Vec2 c = s.rect.Center();
        for (int n = -1; n <= 1; ++n) {
            const Vec3 p = wide ? Vec3(c.x + n * 3.2f, s.top, c.y) : Vec3(c.x, s.top, c.y + n * 3.2f);
            BuildDrivableCar(scene, CarModel::Police, engine::Color::White, p, wide ? 0.0f : 90.0f);
            ++count;
        }
        // Only the first yard found is filled.
        break;
    }
    return count;
}

}  // namespace content
