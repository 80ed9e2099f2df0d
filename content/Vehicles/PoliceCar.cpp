/*
 * Makes the police version of the drivable car and ties it into the pursuit system.
 * BuildPursuitPoliceCar adds a brain and a debug label to a finished drivable car;
 * PoliceCarTemplate registers that builder, the spawn profile joins the template to the driving
 * profile, and AddPursuitVehicles hands the result to the system it creates in the scene. The
 * template and both profiles are made once, on first use, and shared from then on. The light bar
 * is a separate part that can be put on a car from its CarSpec alone.
 */
#include "content/Vehicles/PoliceCar.h"

#include <string>
#include <vector>

#include "content/Characters/ModelParts.h"
#include "content/Vehicles/DrivableCar.h"
#include "engine/Core/Console.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Template.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/MeshRenderer.h"
#include "game/Systems/Pursuit/PursuitTrafficNodeGraph.h"
#include "game/Systems/Pursuit/PursuitVehicleBrain.h"
#include "game/Systems/Pursuit/PursuitVehicleDebugDisplay.h"
#include "game/Systems/Pursuit/PursuitVehicleSpawnProfile.h"
#include "game/Systems/Pursuit/PursuitVehicleSystem.h"
#include "game/Interaction/VehicleEnterPoint.h"
#include "game/Vehicles/PoliceLightBar.h"

namespace content {

namespace {

constexpr engine::Color BarRed{0.95f, 0.05f, 0.05f, 1};
constexpr engine::Color BarBlue{0.1f, 0.25f, 1.0f, 1};
constexpr engine::Color BarTrim{0.13f, 0.13f, 0.14f, 1};

// Filled through a writable pointer but handed out as const, so no car can alter the driving that
// the others share.
std::shared_ptr<const game::PursuitVehicleBrainProfile> PoliceDriving() {
    static const std::shared_ptr<const game::PursuitVehicleBrainProfile> p = [] {
        auto b = std::make_shared<game::PursuitVehicleBrainProfile>();
        // The city's waypoints are about 15 m apart: one counts as reached 4 m off, so a car
        // at chase speed does not circle a waypoint it passed wide. The street corners are
        // tight: bends are taken at 20 km/h, or the car climbs the curb into the lamp posts;
        // above the wanted speed it coasts.
        b->desiredSpeedKmh = 55;
        b->stopDistance = 4;
        b->brakeDistance = 0;
        b->throttleAtMaxSpeed = 0;
        b->cornerSpeedKmh = 20;
        b->cornerAngle = 30;
        return std::shared_ptr<const game::PursuitVehicleBrainProfile>(b);
    }();
    return p;
}

// The system is looked up before the arguments are read, so in a scene without one even a badly
// written command gets the "no police cars" answer.
std::string PoliceCarsCommand(const std::vector<std::string>& args) {
    engine::Scene& scene = engine::SceneManager::Active();
    auto* system = scene.FindObjectOfType<game::PursuitVehicleSystem>();
    if (!system) return engine::Console::Refuse("policecars", "there are no police cars in this scene");
    if (args.empty()) {
        return engine::Str("{} police cars live, {} spawned, {} rams", system->LiveCount(), system->SpawnedTotal(),
                           system->RamsTotal());
    }
    // The count is tested first, so args[0] and args[1] are read only when both exist.
    if (args.size() != 2 || args[0] != "debug" || (args[1] != "on" && args[1] != "off")) {
        return engine::Console::RefuseArguments("policecars", "takes nothing, or debug on|off");
    }
    const bool on = args[1] == "on";
    // The system's flag is for cars still to come, the loop below for those already in the scene.
    // Setting just one would leave old and new cars showing different things.
    system->showDebug = on;
    int n = 0;
    for (game::PursuitVehicleBrain* b : scene.FindObjectsOfType<game::PursuitVehicleBrain>()) {
        b->showDebug = on;
        ++n;
    }
    return engine::Str("police car debug labels {} ({} cars now, and those to come)", on ? "on" : "off", n);
}

}  // namespace

// The flat roof is shorter than the cabin by the rake at each end, and the bar stands 0.1 ahead of
// its middle. A cabin from -1.4 to 0.8 with a windscreen rake of 0.6 and a rear rake of 0.4 has
// its roof from -1.0 to 0.2, so the bar goes to z = -0.3.
void AddPoliceLightBar(engine::Object& car, const CarSpec& s) {
    const float roofFront = s.cabinFront - s.windscreenRake;
    const float roofRear = s.cabinRear + s.rearRake;
    engine::Object* bar = AddPoint(car, "LightBar", engine::Vec3(0.0f, s.roof, (roofFront + roofRear) * 0.5f + 0.1f));
    // Centred at half its height, so its underside rests on the roof.
    AddPart(*bar, "Geo_LightBarBase", PartShape::Box, engine::Vec3(0, 0.04f, 0), engine::Vec3(1.2f, 0.08f, 0.26f), BarTrim);
    auto* lights = bar->AddComponent<game::PoliceLightBar>();
    // Lamps glow by themselves (unlit); a dark lamp is the same colour dimmed.
    lights->redOn = FlatMaterial(BarRed, engine::ShaderKind::Unlit);
    lights->blueOn = FlatMaterial(BarBlue, engine::ShaderKind::Unlit);
    lights->redOff = FlatMaterial(Shade(BarRed, 0.3f), engine::ShaderKind::Unlit);
    lights->blueOff = FlatMaterial(Shade(BarBlue, 0.3f), engine::ShaderKind::Unlit);
    // The lamp spans 0.06 to 0.16 in height while the base ends at 0.08, so it sinks in a little
    // and shows no gap. At 0.3 to either side, the two lamps leave 0.1 between them and stay
    // within the base's width.
    lights->red = AddPart(*bar, "LightBar_Red", PartShape::Box, engine::Vec3(-0.3f, 0.11f, 0),
                          engine::Vec3(0.5f, 0.1f, 0.22f), lights->redOn);
    lights->blue = AddPart(*bar, "LightBar_Blue", PartShape::Box, engine::Vec3(0.3f, 0.11f, 0),
                           engine::Vec3(0.5f, 0.1f, 0.22f), lights->blueOn);
}

// Takes only a scene because it is registered as the template's builder, so model, paint and place
// are fixed here.
engine::Object* BuildPursuitPoliceCar(engine::Scene& scene) {
    engine::Object* car = BuildDrivableCar(scene, CarModel::Police, engine::Color::White, engine::Vec3(0.0f), 0.0f);
    car->SetName("PoliceCar_Pursuit");
    // The enter points under one object, which the spawner takes away.
    engine::Object* boxes = scene.CreateObject("EntryBoxes", &car->GetTransform());
    // The doors are collected first and moved afterwards, so the hierarchy does not change while
    // it is being walked.
    std::vector<engine::Object*> doors;
    for (game::VehicleEnterPoint* e : car->GetComponentsInChildren<game::VehicleEnterPoint>(true)) {
        doors.push_back(&e->GetObject());
    }
    for (engine::Object* d : doors) d->GetTransform().SetParent(&boxes->GetTransform(), true);
    car->AddComponent<game::PursuitVehicleBrain>();
    engine::Object* label = scene.CreateObject("DebugLabel", &car->GetTransform());
    label->AddComponent<game::PursuitVehicleDebugDisplay>();
    return car;
}

const engine::Template& PoliceCarTemplate() {
    // The static keeps later calls from registering the same name again.
    static const engine::Template& t = engine::TemplateRegistry::Register("Vehicle.PoliceCar", BuildPursuitPoliceCar);
    return t;
}

std::shared_ptr<const game::PursuitVehicleSpawnProfile> PoliceCarSpawnProfile() {
    static const std::shared_ptr<const game::PursuitVehicleSpawnProfile> p = [] {
        auto s = std::make_shared<game::PursuitVehicleSpawnProfile>();
        auto vehicle = std::make_shared<game::PursuitVehicleProfile>();
        // Stores the template's address, so the registered template has to live as long as this
        // profile, which is kept until the program ends.
        vehicle->vehiclePrefab = &PoliceCarTemplate();
        s->vehicleProfile = vehicle;
        s->brainProfile = PoliceDriving();
        return std::shared_ptr<const game::PursuitVehicleSpawnProfile>(s);
    }();
    return p;
}

// Each call creates another graph and another system, so call it once per scene; the policecars
// command works with just the one system it finds.
void AddPursuitVehicles(engine::Scene& scene) {
    auto* graph = scene.CreateObject("PursuitTrafficNodeGraph")->AddComponent<game::PursuitTrafficNodeGraph>();
    // The lanes closed at parked cars are closed to the police too: they have no sensors to
    // steer round a car standing in the lane.
    graph->skipClosedLinks = true;
    auto* system = scene.CreateObject("PursuitVehicleSystem")->AddComponent<game::PursuitVehicleSystem>();
    system->profile = PoliceCarSpawnProfile();
    system->logSpawns = true;
    // The command keeps no pointer to this scene or system. It asks for the active scene on each
    // run, so it can stay registered after this scene is gone.
    engine::Console::Register("policecars", "policecars [debug on|off]: the police cars, or their debug labels",
                              PoliceCarsCommand);
}

}  // namespace content
