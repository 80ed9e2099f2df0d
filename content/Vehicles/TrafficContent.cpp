#include "content/Vehicles/TrafficContent.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "content/Vehicles/CarBuilder.h"
#include "content/Vehicles/DrivableCar.h"
#include "content/Vehicles/TrafficCarHorn.h"
#include "content/World/CityLayout.h"
#include "content/World/GameLayers.h"
#include "engine/Core/Console.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Template.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/MeshRenderer.h"
#include "game/Vehicles/Traffic/TrafficDriver.h"
#include "game/Vehicles/Traffic/TrafficNode.h"
#include "game/Vehicles/Traffic/TrafficDriverDebugDisplay.h"
#include "game/Vehicles/Traffic/TrafficPath.h"
#include "game/Vehicles/Traffic/TrafficSystem.h"
#include "game/Vehicles/Traffic/TrafficZoneAnchor.h"
#include "game/Vehicles/Traffic/TrafficZoneDefinition.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "game/Vehicles/VehicleDetailLevel.h"
#include "game/Vehicles/VehiclePaintTarget.h"

namespace content {

namespace {

using L = GameLayers;

// A parked car's centre this close (m) to a stretch of lane blocks it.
constexpr float ParkedLaneClearance = 2.4f;

engine::Object* BuildTrafficCar(engine::Scene& scene, CarModel model) {
    engine::Object* car = BuildDrivableCar(scene, model, engine::Color{0.55f, 0.56f, 0.58f, 1}, engine::Vec3(0.0f), 0.0f);
    car->SetName(std::string("TrafficCar_") + CarModelName(model));
    auto* paint = car->AddComponent<game::VehiclePaintTarget>();
    for (engine::MeshRenderer* r : PaintedRenderers(*car)) paint->targets.push_back({r, 0});
    scene.CreateObject("Horn", &car->GetTransform())->AddComponent<TrafficCarHorn>();
    auto* driver = car->AddComponent<game::TrafficDriver>();
    driver->obstacleMask = TrafficSensorMask();
    // Far enough to brake from the avenues' 50 km/h for someone standing in the lane.
    driver->obstacleCheckDistance = 20;
    // Far or out of sight, it drives without its wheels.
    car->AddComponent<game::VehicleDetailLevel>();
    engine::Object* label = scene.CreateObject("DebugLabel", &car->GetTransform());
    label->AddComponent<game::TrafficDriverDebugDisplay>();
    return car;
}

std::vector<game::TrafficZoneDefinition::SpawnEntry> SpawnTable() {
    struct Kind {
        CarModel model;
        int weight;
    };
    std::vector<game::TrafficZoneDefinition::SpawnEntry> out;
    for (const Kind& k : {Kind{CarModel::Sedan, 5}, Kind{CarModel::Hatchback, 4}, Kind{CarModel::Van, 2}}) {
        const CarModel model = k.model;
        const engine::Template& t = engine::TemplateRegistry::Register(
            std::string("TrafficCar_") + CarModelName(model), [model](engine::Scene& s) { return BuildTrafficCar(s, model); });
        out.push_back({&t, k.weight});
    }
    return out;
}

std::vector<std::shared_ptr<engine::Material>> Paints() {
    static constexpr engine::Color Colors[] = {
        {0.72f, 0.1f, 0.1f, 1},  {0.1f, 0.22f, 0.55f, 1}, {0.92f, 0.92f, 0.9f, 1},  {0.12f, 0.12f, 0.13f, 1},
        {0.55f, 0.56f, 0.58f, 1}, {0.15f, 0.4f, 0.22f, 1}, {0.85f, 0.62f, 0.12f, 1}, {0.4f, 0.18f, 0.35f, 1},
        {0.55f, 0.75f, 0.85f, 1}, {0.6f, 0.42f, 0.28f, 1}, {0.9f, 0.45f, 0.1f, 1},   {0.2f, 0.5f, 0.55f, 1},
    };
    std::vector<std::shared_ptr<engine::Material>> out;
    int i = 0;
    for (const engine::Color& c : Colors) {
        auto m = engine::Material::Create(engine::ShaderKind::Lit, c, "TrafficPaint_" + std::to_string(i++));
        m->SetFloat("_Smoothness", 0.55f);
        out.push_back(std::move(m));
    }
    return out;
}

std::string SetDebug(const std::vector<std::string>& args) {
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) {
        return engine::Console::RefuseArguments("traffic", "takes on or off");
    }
    const bool on = args[0] == "on";
    int n = 0;
    for (game::TrafficDriver* d : engine::SceneManager::Active().FindObjectsOfType<game::TrafficDriver>()) {
        d->showDebug = on;
        ++n;
    }
    return engine::Str("traffic debug labels {} on {} cars", on ? "on" : "off", n);
}

}  // namespace

int TrafficSensorMask() {
    return L::Mask({L::Default, L::World, L::Player, L::Character, L::Vehicle, L::Props, L::Ragdoll});
}

std::shared_ptr<const game::TrafficZoneDefinition> CityTrafficZoneDefinition() {
    static const std::shared_ptr<const game::TrafficZoneDefinition> def = [] {
        auto d = std::make_shared<game::TrafficZoneDefinition>();
        // Nine zones of 2 x 2 blocks, 132 m apart: near any street corner four or five zones
        // are within reach, so both directions of the streets around the player carry cars.
        d->maxPopulation = 9;
        d->spawnRadius = 66;
        d->despawnRadius = 150;
        d->updateInterval = 1.5f;
        d->spawnClearance = 8;
        d->spawnTable = SpawnTable();
        d->randomizePaint = true;
        d->paintMaterials = Paints();
        return std::shared_ptr<const game::TrafficZoneDefinition>(d);
    }();
    return def;
}

// Cars parked at the curb stand in the outer lane. Links whose stretch of lane passes one are
// closed (weight 0) wherever the waypoint keeps another way on, so drivers change lanes before
// the parked car instead of stopping behind it for good. Returns the links closed.
int CloseLanesAtParkedCars(engine::Scene& scene) {
    std::vector<engine::Vec3> parked;
    for (game::VehicleController_Wheel* car : scene.FindObjectsOfType<game::VehicleController_Wheel>(true)) {
        if (!car->GetComponent<game::TrafficDriver>()) parked.push_back(car->GetTransform().Position());
    }
    auto passes = [&](const engine::Vec3& a, const engine::Vec3& b) {
        const engine::Vec2 p0(a.x, a.z), p1(b.x, b.z);
        const engine::Vec2 d = p1 - p0;
        const float len2 = glm::dot(d, d);
        for (const engine::Vec3& c : parked) {
            const engine::Vec2 q(c.x, c.z);
            const float t = len2 > 0.0f ? std::clamp(glm::dot(q - p0, d) / len2, 0.0f, 1.0f) : 0.0f;
            const engine::Vec2 gap = q - (p0 + d * t);
            if (glm::dot(gap, gap) < ParkedLaneClearance * ParkedLaneClearance) return true;
        }
        return false;
    };
    int closed = 0;
    for (game::TrafficNode* n : scene.FindObjectsOfType<game::TrafficNode>(true)) {
        const engine::Vec3 from = n->GetTransform().Position();
        for (game::TrafficNode::NextLink& l : n->next) {
            if (!l.node || l.weight <= 0 || !passes(from, l.node->GetTransform().Position())) continue;
            int others = 0;
            for (const game::TrafficNode::NextLink& o : n->next) others += (&o != &l && o.node && o.weight > 0) ? 1 : 0;
            if (others == 0) continue;
            l.weight = 0;
            ++closed;
        }
    }
    return closed;
}

int AddTraffic(engine::Scene& scene, const CityLayout& city) {
    CloseLanesAtParkedCars(scene);
    std::map<std::string, game::TrafficPath*> routes;
    for (game::TrafficPath* p : scene.FindObjectsOfType<game::TrafficPath>(true)) routes[p->GetObject().Name()] = p;
    engine::Object* root = scene.CreateObject("TrafficZones");
    int made = 0;
    for (const TrafficZoneData& z : city.trafficZones) {
        engine::Object* o = scene.CreateObject(z.name, &root->GetTransform());
        o->GetTransform().SetPosition(z.center);
        auto* anchor = o->AddComponent<game::TrafficZoneAnchor>();
        anchor->definition = CityTrafficZoneDefinition();
        for (int r : z.routes) {
            if (r < 0 || static_cast<size_t>(r) >= city.trafficRoutes.size()) continue;
            auto it = routes.find(city.trafficRoutes[static_cast<size_t>(r)].name);
            if (it != routes.end()) anchor->paths.emplace_back(it->second);
        }
        ++made;
    }
    auto* system = scene.CreateObject("TrafficSystem")->AddComponent<game::TrafficSystem>();
    // Cars never pop up in plain view close by: in front of the player they appear beyond
    // the distance where a car is a few pixels tall in the haze.
    system->minVisibleSpawnDistance = 60;
    engine::Console::Register("traffic", "traffic on|off: the traffic drivers' debug labels", SetDebug);
    return made;
}

}  // namespace content
