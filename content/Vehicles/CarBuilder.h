#pragma once
// Car models of simple shapes: a painted body and cabin, glass, head and tail lights, bumpers
// and four wheel meshes named "WM_FL", "WM_FR", "WM_RL", "WM_RR" (the driving code finds wheel
// meshes by that prefix and sets each to its wheel collider's pose, so a wheel mesh's origin is
// the wheel centre and its axle is the local x axis). Every painted part shares one material
// instance per car, so "_BaseColor" on that one material repaints the car.
//
// The car stands on its origin (the ground, midway between the axles), facing +z. The police
// car is the sedan in its livery with a light bar ("LightBar" with "LightBar_Red" and
// "LightBar_Blue") on the roof. Dimensions in metres.
#include <memory>
#include <vector>

#include "engine/Core/Math.h"

namespace engine {
class Object;
class Scene;
class Transform;
class Material;
class MeshRenderer;
}  // namespace engine

namespace content {

enum class CarModel { Hatchback, Sedan, Van, Police };

struct CarSpec {
    float length = 4.5f;
    float width = 1.8f;
    float clearance = 0.22f;  // underside of the body above the ground
    float beltLine = 0.95f;   // top of the lower body, bottom of the windows
    float roof = 1.45f;
    float wheelBase = 2.7f;
    float track = 1.6f;  // between the wheel centres, left to right
    float wheelRadius = 0.32f;
    float wheelWidth = 0.22f;
    float cabinFront = 0.7f;  // z of the windscreen foot
    float cabinRear = -1.1f;  // z of the rear window foot
    float windscreenRake = 0.55f;
    float rearRake = 0.4f;
    bool boxBody = false;  // a van: the cabin runs to the back, glass only in front

    // Wheel centres in the car's frame: front left, front right, rear left, rear right.
    engine::Vec3 WheelCenter(int index) const;
};

const CarSpec& GetCarSpec(CarModel model);
const char* CarModelName(CarModel model);

// The car, with the given paint, under `parent` (or at the scene root).
engine::Object* BuildCar(engine::Scene& scene, CarModel model, const engine::Color& paint,
                         engine::Transform* parent = nullptr);

// The renderers drawn with the car's paint, and that paint material (null for other objects).
std::vector<engine::MeshRenderer*> PaintedRenderers(engine::Object& car);
std::shared_ptr<engine::Material> PaintMaterial(engine::Object& car);

}  // namespace content
