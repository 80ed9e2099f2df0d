// The population scale and the level of detail, in the console and the state dump:
//   population [scale]   shows or sets how crowded the city is (0 to 8, 1 as designed); the
//                        factor is stored as the "PopulationScale" setting
//   cardetail [on|off]   shows or sets whether far traffic cars drive kinematically
// The dump's `population` section holds the factor and who is out in the city; `lod` the
// characters per animation tier, the cars on full physics and driving kinematically, and the
// last rendered frame's triangles and draw calls.
#include <string>
#include <vector>

#include "engine/Animation/AnimatorSystem.h"
#include "engine/Core/Console.h"
#include "engine/Core/ConsoleArgs.h"
#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Rendering/Renderer.h"
#include "game/NPC/Cops/CopController.h"
#include "game/NPC/Gangsters/GangsterController.h"
#include "game/NPC/Pedestrians/PedestrianController.h"
#include "game/Systems/PopulationScale.h"
#include "game/Systems/Pursuit/PursuitVehicleBrain.h"
#include "game/Vehicles/Traffic/TrafficDriver.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "game/Vehicles/VehicleDetailLevel.h"

namespace content {

namespace {

std::string Population(const std::vector<std::string>& a) {
    if (a.size() > 1) return engine::Console::RefuseArguments("population", "takes one number");
    if (!a.empty()) {
        auto v = engine::ParseConsoleFloat(a[0], game::PopulationScale::MinScale, game::PopulationScale::MaxScale);
        if (!v) return engine::Console::RefuseArguments("population", "'" + a[0] + "' is not a number from 0 to 8");
        game::PopulationScale::Set(*v);
        game::PopulationScale::Store();
    }
    // The zones fill up to the new caps at their next visits; a lower scale spawns no one new
    // until the city is below it.
    return engine::Str("population scale {}", game::PopulationScale::Get());
}

std::string CarDetail(const std::vector<std::string>& a) {
    if (a.size() > 1 || (a.size() == 1 && a[0] != "on" && a[0] != "off")) {
        return engine::Console::RefuseArguments("cardetail", "takes on or off");
    }
    if (!a.empty()) game::VehicleDetailLevel::SetAllowed(a[0] == "on");
    return engine::Str("far cars kinematic: {}", game::VehicleDetailLevel::Allowed() ? "on" : "off");
}

void DumpPopulation(engine::DumpValue& root) {
    engine::Scene& scene = engine::SceneManager::Active();
    auto& p = root["population"];
    p["scale"] = game::PopulationScale::Get();
    p["pedestrians"] = static_cast<int>(scene.FindObjectsOfType<game::PedestrianController>().size());
    p["officers"] = static_cast<int>(scene.FindObjectsOfType<game::CopController>().size());
    p["gangMembers"] = static_cast<int>(scene.FindObjectsOfType<game::GangsterController>().size());
    int traffic = 0, police = 0, pursuit = 0, cars = 0;
    for (game::VehicleController_Wheel* car : scene.FindObjectsOfType<game::VehicleController_Wheel>()) {
        ++cars;
        if (car->GetComponent<game::TrafficDriver>()) ++traffic;
        const bool pursuing = car->GetComponent<game::PursuitVehicleBrain>() != nullptr;
        if (pursuing || car->GetObject().Name().rfind("Car_PoliceCar", 0) == 0) ++police;
        pursuit += pursuing;
    }
    p["cars"] = cars;
    p["trafficCars"] = traffic;
    p["policeCars"] = police;
    p["pursuitCars"] = pursuit;
}

void DumpDetail(engine::DumpValue& root) {
    engine::Scene& scene = engine::SceneManager::Active();
    auto& l = root["lod"];
    auto& chars = l["characters"];
    const engine::AnimatorSystem::DetailCounts c = scene.GetOrAddSystem<engine::AnimatorSystem>().Counts();
    chars["full"] = c.full;
    chars["reduced"] = c.reduced;
    chars["frozen"] = c.frozen;
    auto& cars = l["cars"];
    int full = 0, kinematic = 0, switches = 0;
    for (const game::VehicleController_Wheel* car : scene.FindObjectsOfType<game::VehicleController_Wheel>()) {
        (car->IsSimplified() ? kinematic : full) += 1;
        if (const auto* d = car->GetComponent<game::VehicleDetailLevel>()) switches += d->Switches();
    }
    cars["full"] = full;
    cars["kinematic"] = kinematic;
    cars["switches"] = switches;
    cars["allowed"] = game::VehicleDetailLevel::Allowed();
    if (engine::Renderer* r = engine::Renderer::Current()) {
        const engine::RenderStats& s = r->Stats();
        l["rendered"] = s.framesRendered > 0;
        l["triangles"] = s.triangles;
        l["drawCalls"] = s.drawCalls;
    }
}

}  // namespace

void RegisterDetailCommands() {
    engine::Console::Register("population", "population [0..8]: show or set how crowded the city is (1 as designed)",
                              Population);
    engine::Console::Register("cardetail", "cardetail [on|off]: show or set whether far traffic cars drive kinematically",
                              CarDetail);
    static int population = 0, detail = 0;
    if (population) engine::StateDump::RemoveProvider(population);
    if (detail) engine::StateDump::RemoveProvider(detail);
    population = engine::StateDump::AddProvider("population", DumpPopulation);
    detail = engine::StateDump::AddProvider("lod", DumpDetail);
}

}  // namespace content
