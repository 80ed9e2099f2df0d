/*
 * Assembles a car from boxes, cylinders and shared wheel meshes, with nearly all positions derived
 * from the model's CarSpec. BuildCar looks up the spec, creates the root and hangs the body,
 * cabin, windows, lights and wheels under it; the police model also gets its livery and light bar.
 * A new paint material is made for each car, and the painted parts hold that same instance.
 * PaintMaterial finds it again through the path "Body/Geo_Body", and PaintedRenderers compares
 * materials by identity, so renaming that part or giving a painted part its own copy breaks
 * repainting.
 */
#include "content/Vehicles/CarBuilder.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "content/Characters/CharacterBuilder.h"
#include "content/Characters/ModelParts.h"
#include "content/Vehicles/PoliceCar.h"
#include "content/World/Surfaces.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/Mesh.h"
#include "engine/Rendering/MeshRenderer.h"

namespace content {

using namespace engine;

namespace {

constexpr Color Glass{0.10f, 0.14f, 0.19f, 1.0f};
constexpr Color Trim{0.13f, 0.13f, 0.14f, 1.0f};
constexpr Color HeadLamp{1.0f, 0.96f, 0.82f, 1.0f};
constexpr Color TailLamp{0.92f, 0.08f, 0.06f, 1.0f};
constexpr Color Tyre{0.07f, 0.07f, 0.075f, 1.0f};
constexpr Color Rim{0.72f, 0.73f, 0.75f, 1.0f};

// Starts from the defaults in CarSpec, which describe the sedan, and overrides what differs. A
// changed default therefore also reaches the other models wherever they don't set that field. The
// track is computed at the end from width and wheel width, so a value set for it in a case would
// be lost.
CarSpec MakeSpec(CarModel model) {
    CarSpec s;
    switch (model) {
        case CarModel::Hatchback:
            s.length = 3.9f;
            s.width = 1.72f;
            s.beltLine = 0.92f;
            s.roof = 1.48f;
            s.wheelBase = 2.45f;
            s.wheelRadius = 0.3f;
            s.wheelWidth = 0.2f;
            s.cabinFront = 0.55f;
            s.cabinRear = -1.75f;
            s.windscreenRake = 0.6f;
            s.rearRake = 0.15f;
            break;
        case CarModel::Van:
            s.length = 5.0f;
            s.width = 1.96f;
            s.clearance = 0.3f;
            s.beltLine = 1.1f;
            s.roof = 2.15f;
            s.wheelBase = 3.1f;
            s.wheelRadius = 0.36f;
            s.wheelWidth = 0.24f;
            s.cabinFront = 1.55f;
            s.cabinRear = -2.5f;
            s.windscreenRake = 0.45f;
            s.rearRake = 0.0f;
            s.boxBody = true;
            break;
        case CarModel::Sedan:
        case CarModel::Police:
            break;  // the defaults
    }
    // The tyres' outer faces stand just proud of the body sides.
    s.track = s.width - s.wheelWidth + 0.02f;
    // The sedan's track is 1.8 - 0.22 + 0.02 = 1.6 and the van's 1.96 - 0.24 + 0.02 = 1.74, which
    // puts each tyre 1 cm outside the body.
    return s;
}

// GetCarSpec indexes this table with the enum's value, so the order here must match CarModel:
// hatchback 0, sedan 1, van 2, police 3. A new model needs an entry here and a wider range check
// there.
const CarSpec Specs[] = {MakeSpec(CarModel::Hatchback), MakeSpec(CarModel::Sedan), MakeSpec(CarModel::Van),
                         MakeSpec(CarModel::Police)};

// One wheel mesh per size, shared by every car: tyre, rim and two crossed spokes so a turning
// wheel shows it turns. Axle along x, centred on the origin.
std::shared_ptr<const Mesh> WheelMesh(float radius, float width) {
    static std::map<std::pair<int, int>, std::shared_ptr<const Mesh>> cache;
    // The key is the size in whole millimetres, which avoids comparing floats: 0.32 by 0.22
    // becomes {320, 220}, the same key for sedan and police car. Sizes that round to the same
    // millimetre share the mesh built first.
    const std::pair<int, int> key{static_cast<int>(std::lround(radius * 1000.0f)),
                                  static_cast<int>(std::lround(width * 1000.0f))};
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    const Mat4 axleX = TRS(Vec3(0.0f), Euler(0.0f, 0.0f, 90.0f));
    auto build = [&](const char* name, int tyreSides, int rimSides) {
        auto m = Mesh::Create(name);
        m->Append(*Mesh::MakeCylinder(radius, width, tyreSides), axleX, Tyre);
        // The rim is 2 cm wider than the tyre and the spokes 3 cm, so each layer stands a little
        // out of the one below and stays visible from the side. The spokes reach 0.55 of the
        // radius from the centre, just inside the rim's 0.6.
        m->Append(*Mesh::MakeCylinder(radius * 0.6f, width + 0.02f, rimSides), axleX, Rim);
        for (float angle : {0.0f, 90.0f}) {
            m->Append(*Mesh::MakeBox(Vec3(width + 0.03f, radius * 1.1f, 0.07f)),
                      TRS(Vec3(0.0f), Euler(angle, 0.0f, 0.0f)), Trim);
        }
        return m;
    };
    auto mesh = build("Wheel", 20, 16);
    // Far away a wheel is a few pixels across: ten sides and six for the rim.
    mesh->SetLowDetail(build("WheelLow", 10, 6));
    // The low detail mesh is attached before this point, because cars share the mesh as const from
    // here on.
    std::shared_ptr<const Mesh> shared = mesh;
    cache.emplace(key, shared);
    return shared;
}

// A thin plate between two points (y, z) across the car's width: windscreens and rear glass.
void AddSlope(Object& parent, const char* name, float width, float y0, float z0, float y1, float z1,
              float thickness, const std::shared_ptr<Material>& material) {
    // The plate is centred between the two points and as long as their distance. The sedan's
    // windscreen runs from (0.95, 0.7) to (1.41, 0.15): dy is 0.46, dz is -0.55, the length about
    // 0.72 and the pitch about -140 degrees. Swapping the two points gives the same plate, since a
    // box looks alike from both ends.
    const float dy = y1 - y0, dz = z1 - z0;
    const float length = std::sqrt(dy * dy + dz * dz);
    const float pitch =
        -std::atan2(dy, dz) * Rad2Deg;  // turns the plate's z axis from (y0,z0) towards (y1,z1)
    AddPart(parent, name, PartShape::Box, Vec3(0.0f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f),
            Vec3(width, thickness, length), material, Euler(pitch, 0.0f, 0.0f));
}

}  // namespace

// Even indices are on the left (-x), and the first two are at the front. For the sedan, index 2
// gives (-0.8, 0.32, -1.35). The height equals the radius, so the wheel just touches the ground.
// The index isn't checked; callers keep it within 0 to 3.
Vec3 CarSpec::WheelCenter(int index) const {
    const float x = (index % 2 == 0 ? -0.5f : 0.5f) * track;
    const float z = (index < 2 ? 0.5f : -0.5f) * wheelBase;
    return {x, wheelRadius, z};
}

const CarSpec& GetCarSpec(CarModel model) {
    const int i = static_cast<int>(model);
    // A value outside the enum falls back to the sedan instead of reading past the table. The
    // reference stays valid for the whole run, so callers may keep it.
    return Specs[i >= 0 && i < 4 ? i : 1];
}

// The name goes into the root object's name, for example "Car_Van" or "Car_PoliceCar". An unknown
// value is called "Sedan", in line with the fallback in GetCarSpec.
const char* CarModelName(CarModel model) {
    switch (model) {
        case CarModel::Hatchback:
            return "Hatchback";
        case CarModel::Van:
            return "Van";
        case CarModel::Police:
            return "PoliceCar";
        case CarModel::Sedan:
            break;
    }
    return "Sedan";
}

Object* BuildCar(Scene& scene, CarModel model, const Color& paintColor, Transform* parent) {
    const CarSpec& s = GetCarSpec(model);
    Object* root = scene.CreateObject(std::string("Car_") + CarModelName(model), parent);
    MarkSurface(*root, ImpactMaterial::Metal);  // shots and blows strike sheet metal
    // Created afresh on each call. Sharing it between cars would make a repaint of one change the
    // others.
    auto paint = Material::Create(ShaderKind::Lit, paintColor, "Paint");
    paint->SetFloat("_Smoothness", 0.55f);
    auto glass = FlatMaterial(Glass, ShaderKind::Lit, 0.9f);
    const float halfL = s.length * 0.5f, halfW = s.width * 0.5f;

    // Lower body with bumpers, grille and door seams.
    Object* body = AddPoint(*root, "Body", Vec3(0.0f));
    // The lower body fills the space from the clearance to the belt line, 0.95 - 0.22 = 0.73 high
    // for the sedan.
    const float lowerH = s.beltLine - s.clearance;
    AddPart(*body, "Geo_Body", PartShape::Box, Vec3(0, s.clearance + lowerH * 0.5f, 0),
            Vec3(s.width, lowerH, s.length), paint);
    // The bumpers reach 0.1 beyond each end of the body, so the car is 0.2 longer than the spec's
    // length: 4.7 for the sedan. Leave room for that when parking cars closely.
    AddPart(*body, "Geo_BumperFront", PartShape::Box, Vec3(0, s.clearance + 0.1f, halfL + 0.04f),
            Vec3(s.width * 0.98f, 0.2f, 0.12f), Trim);
    AddPart(*body, "Geo_BumperRear", PartShape::Box, Vec3(0, s.clearance + 0.1f, -halfL - 0.04f),
            Vec3(s.width * 0.98f, 0.2f, 0.12f), Trim);
    AddPart(*body, "Geo_Grille", PartShape::Box, Vec3(0, s.beltLine - 0.25f, halfL + 0.01f),
            Vec3(s.width * 0.45f, 0.16f, 0.04f), Trim);
    // Fills the upper half of the gap under the body, from 0.11 to 0.22 above the ground for the
    // sedan.
    AddPart(*body, "Geo_Underside", PartShape::Box, Vec3(0, s.clearance * 0.75f, 0),
            Vec3(s.width * 0.9f, s.clearance * 0.5f, s.length * 0.9f), Trim);
    for (float side : {-1.0f, 1.0f}) {
        for (float z : {s.cabinFront - 0.15f, (s.cabinFront + s.cabinRear) * 0.5f}) {
            // A van has a front seam only: its second one would sit in the middle of the cabin at
            // z = -0.475, behind the limit of 1.55 - 0.5 = 1.05, on the side of the load box.
            if (s.boxBody && z < s.cabinFront - 0.5f) continue;
            AddPart(*body, "Geo_DoorSeam", PartShape::Box,
                    Vec3(side * (halfW + 0.003f), s.clearance + lowerH * 0.5f, z),
                    Vec3(0.01f, lowerH * 0.8f, 0.02f), Trim);
        }
        // Wheel arches: dark recesses above each wheel.
        for (float z : {s.wheelBase * 0.5f, -s.wheelBase * 0.5f}) {
            AddPart(*body, "Geo_Arch", PartShape::Cylinder, Vec3(side * (halfW - 0.06f), s.wheelRadius, z),
                    Vec3(s.wheelRadius * 2.3f, 0.1f, s.wheelRadius * 2.3f), Trim, Euler(0.0f, 0.0f, 90.0f));
        }
    }
    if (model == CarModel::Police) {
        for (float side : {-1.0f, 1.0f}) {
            // The stripe's outer face is 10 mm outside the body and the door seams' 8 mm, so the
            // stripe covers the seams where they cross. Equal depths would flicker.
            AddPart(*body, "Geo_Livery", PartShape::Box,
                    Vec3(side * (halfW + 0.004f), s.clearance + lowerH * 0.55f, 0.0f),
                    Vec3(0.012f, lowerH * 0.35f, s.length * 0.72f), PoliceBlue);
        }
    }

    // Cabin: painted roof and pillars around the glass.
    Object* cabin = AddPoint(*root, "Cabin", Vec3(0.0f));
    Object* windows = AddPoint(*root, "Windows", Vec3(0.0f));
    const float cabinH = s.roof - s.beltLine;
    // The rakes pull the roof's edges in from the feet of the windows. For the sedan the roof runs
    // from 0.7 - 0.55 = 0.15 back to -1.1 + 0.4 = -0.7, so it is 0.85 long. The rakes together
    // must stay shorter than the cabin, or the roof's length turns negative.
    const float roofFront = s.cabinFront - s.windscreenRake;
    const float roofRear = s.cabinRear + s.rearRake;
    const float roofLen = roofFront - roofRear;
    const float glassW = s.width * 0.88f;
    // The slab hangs below the roof line: centred 0.03 under it and 0.06 thick, its top is exactly
    // at the spec's roof height.
    AddPart(*cabin, "Geo_Roof", PartShape::Box, Vec3(0, s.roof - 0.03f, (roofFront + roofRear) * 0.5f),
            Vec3(s.width * 0.9f, 0.06f, roofLen + 0.04f), paint);
    if (s.boxBody) {
        // A van's load box behind the front seats: painted, no glass.
        const float boxFront = roofFront - 0.35f;
        AddPart(*cabin, "Geo_LoadBox", PartShape::Box,
                Vec3(0, s.beltLine + cabinH * 0.5f, (boxFront + s.cabinRear) * 0.5f),
                Vec3(s.width * 0.96f, cabinH, boxFront - s.cabinRear), paint);
        // The van's cab glass fills the 0.35 between the roof's front edge (1.1) and the load box
        // (0.75). The extra 0.02 of length overlaps the box so that no gap shows.
        AddPart(*windows, "Geo_SideWindows", PartShape::Box,
                Vec3(0, s.beltLine + cabinH * 0.5f, (roofFront + boxFront) * 0.5f),
                Vec3(glassW, cabinH - 0.06f, roofFront - boxFront + 0.02f), glass);
    } else {
        // One box across the car serves as the glass on both sides. It reaches from the belt line
        // to 0.04 below the roof line, where it ends inside the roof slab.
        AddPart(*windows, "Geo_SideWindows", PartShape::Box,
                Vec3(0, s.beltLine + cabinH * 0.5f - 0.02f, (roofFront + roofRear) * 0.5f),
                Vec3(glassW, cabinH - 0.04f, roofLen), glass);
        AddSlope(*windows, "Geo_RearWindow", glassW, s.roof - 0.04f, roofRear, s.beltLine, s.cabinRear, 0.04f,
                 glass);
        // The pillars are centred on the glass box's side faces, so half of their 5 cm width
        // stands outside the glass and can be seen.
        const float pillarZ = (roofFront + roofRear) * 0.5f;
        for (float side : {-1.0f, 1.0f}) {
            AddPart(*cabin, "Geo_Pillar", PartShape::Box,
                    Vec3(side * glassW * 0.5f, s.beltLine + cabinH * 0.5f, pillarZ),
                    Vec3(0.05f, cabinH, 0.07f), paint);
            AddPart(*cabin, "Geo_PillarRear", PartShape::Box,
                    Vec3(side * glassW * 0.5f, s.beltLine + cabinH * 0.5f, roofRear + 0.03f),
                    Vec3(0.05f, cabinH, 0.08f), paint);
        }
    }
    AddSlope(*windows, "Geo_Windscreen", glassW, s.beltLine, s.cabinFront, s.roof - 0.04f, roofFront, 0.04f,
             glass);
    // The mirrors are the widest part of the car: they end 0.15 outside the body, 1.05 from the
    // centre line for the sedan.
    for (float side : {-1.0f, 1.0f}) {
        AddPart(*cabin, "Geo_Mirror", PartShape::Box,
                Vec3(side * (halfW + 0.08f), s.beltLine + 0.08f, s.cabinFront - 0.1f),
                Vec3(0.14f, 0.09f, 0.06f), paint);
    }

    // Lamps glow by themselves (unlit), so they read in shade and at night.
    Object* lights = AddPoint(*root, "Lights", Vec3(0.0f));
    auto head = FlatMaterial(HeadLamp, ShaderKind::Unlit);
    auto tail = FlatMaterial(TailLamp, ShaderKind::Unlit);
    for (float side : {-1.0f, 1.0f}) {
        // Negative x is the left side, as in WheelCenter.
        const char* sideName = side < 0 ? "L" : "R";
        AddPart(*lights, std::string("HeadLight_") + sideName, PartShape::Box,
                Vec3(side * (halfW - 0.22f), s.beltLine - 0.15f, halfL + 0.012f), Vec3(0.3f, 0.13f, 0.03f),
                head);
        AddPart(*lights, std::string("TailLight_") + sideName, PartShape::Box,
                Vec3(side * (halfW - 0.16f), s.beltLine - 0.13f, -halfL - 0.012f), Vec3(0.22f, 0.14f, 0.03f),
                tail);
    }

    if (model == CarModel::Police) AddPoliceLightBar(*root, s);

    // Wheels last: one mesh renderer per wheel, named for the driving code.
    const char* wheelNames[] = {"WM_FL", "WM_FR", "WM_RL", "WM_RR"};
    auto wheelMesh = WheelMesh(s.wheelRadius, s.wheelWidth);
    // The names follow the index order of WheelCenter; reorder one and the driving code moves the
    // wrong wheel. The white material leaves the tyre, rim and spoke colours stored in the shared
    // mesh as they are.
    for (int i = 0; i < 4; ++i) {
        Object* wheel = AddPoint(*root, wheelNames[i], s.WheelCenter(i));
        wheel->AddComponent<MeshRenderer>(wheelMesh, FlatMaterial(Color::White, ShaderKind::Lit, 0.1f));
    }
    return root;
}

std::shared_ptr<Material> PaintMaterial(Object& car) {
    // The lookup relies on the names given in BuildCar. An object without this part, or a part
    // without a renderer, yields null.
    Object* body = car.FindChild("Body/Geo_Body");
    if (!body) return nullptr;
    auto* r = body->GetComponent<MeshRenderer>();
    return r ? r->SharedMaterial() : nullptr;
}

std::vector<MeshRenderer*> PaintedRenderers(Object& car) {
    std::vector<MeshRenderer*> out;
    auto paint = PaintMaterial(car);
    if (!paint) return out;
    for (MeshRenderer* r : car.GetComponentsInChildren<MeshRenderer>(true)) {
        // Compares the material instance, not its colour: trim that happens to have the paint's
        // colour is not matched. Without a paint material the list is empty.
        if (r->SharedMaterial() == paint) out.push_back(r);
    }
    return out;
}

}  // namespace content
