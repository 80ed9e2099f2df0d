// The `car` console command and the dump's `vehicles` section:
//   car [hatchback|sedan|van|police]   a drivable car 6 m in front of the player (a sedan by default)
#include <cmath>
#include <string>
#include <vector>

#include "content/Vehicles/DrivableCar.h"
#include "engine/Core/Console.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Physics/WheelCollider.h"
#include "game/Player/PlayerState.h"
#include "game/Vehicles/IVehicleHooks.h"
#include "game/Vehicles/VehicleController_Wheel.h"

namespace content {

namespace {

std::string SpawnCar(const std::vector<std::string>& args) {
    CarModel model = CarModel::Sedan;
    if (args.size() > 1 || (args.size() == 1 && !ParseCarModel(args[0], model))) {
        return engine::Console::RefuseArguments("car", "takes hatchback, sedan, van or police");
    }
    engine::Scene& scene = engine::SceneManager::Active();
    game::PlayerState* player = scene.FindObjectOfType<game::PlayerState>();
    if (!player) return engine::Console::Refuse("car", "there is no player in this scene");
    const engine::Transform& t = player->GetTransform();
    engine::Vec3 forward = t.Forward();
    forward.y = 0.0f;
    forward = glm::dot(forward, forward) > 1e-6f ? glm::normalize(forward) : engine::Vec3(0, 0, 1);
    const engine::Vec3 at = t.Position() + forward * 6.0f + engine::Vec3(0, 0.05f, 0);
    // Side-on to the player, so its door faces him.
    const float yaw = std::atan2(forward.x, forward.z) * engine::Rad2Deg + 90.0f;
    const engine::Color paint = model == CarModel::Police ? engine::Color::White : engine::Color{0.75f, 0.12f, 0.1f, 1.0f};
    engine::Object* car = BuildDrivableCar(scene, model, paint, at, yaw);
    return "A " + std::string(CarModelName(model)) + " at (" + std::to_string(static_cast<int>(std::lround(at.x))) +
           ", " + std::to_string(static_cast<int>(std::lround(at.z))) + "): " + car->Name();
}

void DumpVehicles(engine::DumpValue& root) {
    std::vector<game::VehicleController_Wheel*> cars =
        engine::SceneManager::Active().FindObjectsOfType<game::VehicleController_Wheel>();
    auto& d = root["vehicles"];
    d["count"] = static_cast<int>(cars.size());
    int awake = 0, occupied = 0;
    const game::VehicleController_Wheel* mine = nullptr;
    for (const game::VehicleController_Wheel* car : cars) {
        if (const engine::Rigidbody* rb = car->Body(); rb && !rb->IsSleeping()) ++awake;
        if (car->IsOccupied()) ++occupied;
        if (car->HasActivePlayerDriver()) mine = car;
    }
    d["awake"] = awake;
    d["occupied"] = occupied;
    if (!mine) {
        d["player"] = engine::DumpValue();
        return;
    }
    auto& p = d["player"];
    std::string model = mine->GetObject().Name();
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
    p["upright"] = glm::dot(mine->GetTransform().Up(), engine::Vec3(0, 1, 0));
    const game::IVehicleCondition* condition = dynamic_cast<const game::IVehicleCondition*>(mine->destruction.Get());
    p["health"] = condition ? condition->CurrentHealth() : 0.0f;
    p["maxHealth"] = condition ? condition->MaxHealth() : 0.0f;
    // Engine speed as the driven wheels turn.
    float rpm = 0.0f;
    int driven = 0;
    const char* names[] = {"FL", "FR", "RL", "RR"};
    auto& wheels = p["wheels"];
    const auto all = mine->Wheels();
    for (int i = 0; i < 4; ++i) {
        const engine::WheelCollider* w = all[static_cast<size_t>(i)];
        if (!w) continue;
        const bool front = i < 2;
        const bool isDriven = mine->driveType == game::VehicleDriveType::AllWheelDrive ||
                              (front == (mine->driveType == game::VehicleDriveType::FrontWheelDrive));
        if (isDriven) rpm += std::fabs(w->Rpm()), ++driven;
        auto& e = wheels[names[i]];
        e["grounded"] = w->IsGrounded();
        e["compression"] = w->Compression();
        e["rpm"] = w->Rpm();
        engine::WheelHit hit;
        const bool onGround = w->GetGroundHit(hit);
        e["forwardSlip"] = onGround ? hit.forwardSlip : 0.0f;
        e["sidewaysSlip"] = onGround ? hit.sidewaysSlip : 0.0f;
    }
    p["rpm"] = driven > 0 ? rpm / driven : 0.0f;
}

}  // namespace

void RegisterVehicleCommands() {
    engine::Console::Register("car", "car [hatchback|sedan|van|police]: a drivable car 6 m in front of the player", SpawnCar);
    static int provider = 0;
    if (provider) engine::StateDump::RemoveProvider(provider);
    provider = engine::StateDump::AddProvider("vehicles", DumpVehicles);
}

}  // namespace content
