/*
 * Builds cars with BuildCar and checks them through the names of their child objects. Each test
 * looks parts up by path, then compares transforms, mesh bounds or materials with the CarSpec of
 * the same model or with another car in the scene. Part names and their grouping are therefore as
 * much under test as the shapes: renaming a child makes the lookup return null and stops the test
 * at an ASSERT.
 */
#include <string>
#include <vector>

#include "content/Vehicles/CarBuilder.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/MeshRenderer.h"
#include "support/SceneFixture.h"

using namespace engine;
using namespace content;

namespace {

class CarTest : public testing_support::SceneFixture {};

const CarModel AllModels[] = {CarModel::Hatchback, CarModel::Sedan, CarModel::Van, CarModel::Police};

// What the driving code collects: mesh renderers below the car named "WM_..." without "Pivot".
std::vector<MeshRenderer*> WheelMeshes(Object& car) {
    std::vector<MeshRenderer*> out;
    for (MeshRenderer* r : car.GetComponentsInChildren<MeshRenderer>(true)) {
        const std::string& n = r->GetObject().Name();
        // rfind with start position 0 can match only at the front, so this is a prefix test:
        // "WM_FL" is kept, "WM_FL_Pivot" and "Old_WM_FL" are not.
        if (n.rfind("WM_", 0) == 0 && n.find("Pivot") == std::string::npos) out.push_back(r);
    }
    return out;
}

TEST_F(CarTest, FourWheelMeshesSitAtTheWheelCentres) {
    for (CarModel model : AllModels) {
        Object* car = BuildCar(GetScene(), model, Color::Red);
        const CarSpec& dims = GetCarSpec(model);
        const std::vector<MeshRenderer*> wheels = WheelMeshes(*car);
        ASSERT_EQ(wheels.size(), 4u) << CarModelName(model);
        // The order must follow the index that WheelCenter takes, because i selects both the name
        // and the expected centre.
        const char* names[] = {"WM_FL", "WM_FR", "WM_RL", "WM_RR"};
        for (int i = 0; i < 4; ++i) {
            Object* w = car->FindChild(names[i]);
            ASSERT_NE(w, nullptr) << names[i];
            EXPECT_LT(glm::length(w->GetTransform().LocalPosition() - dims.WheelCenter(i)), 1e-5f);
            // The mesh is centred on the wheel with its axle along x and the right radius.
            const Bounds b = w->GetComponent<MeshRenderer>()->GetMesh()->LocalBounds();
            EXPECT_LT(glm::length(b.center), 0.02f);
            // Extents are half sizes, so y and z equal the radius, not the diameter. With a radius
            // of 0.3 the x extent must stay below 0.18, which a wheel modelled with its axle along
            // y or z would exceed.
            EXPECT_NEAR(b.extents.y, dims.wheelRadius, 0.01f);
            EXPECT_NEAR(b.extents.z, dims.wheelRadius, 0.01f);
            EXPECT_LT(b.extents.x, dims.wheelRadius * 0.6f);
        }
        // Front wheels ahead, left wheels on the left; tyres touch the ground.
        EXPECT_GT(car->FindChild("WM_FL")->GetTransform().LocalPosition().z, 0.0f);
        EXPECT_LT(car->FindChild("WM_FL")->GetTransform().LocalPosition().x, 0.0f);
        EXPECT_NEAR(dims.WheelCenter(0).y - dims.wheelRadius, 0.0f, 1e-5f);
        // Each tyre's outer face stands proud of the body side, so the wheel shows.
        EXPECT_GT(dims.track * 0.5f + dims.wheelWidth * 0.5f, dims.width * 0.5f);
    }
}

TEST_F(CarTest, PaintIsOneSharedMaterialPerCar) {
    const Color blue{0.1f, 0.3f, 0.9f, 1.0f};
    Object* a = BuildCar(GetScene(), CarModel::Sedan, blue);
    Object* b = BuildCar(GetScene(), CarModel::Sedan, Color::Red);
    auto paintA = PaintMaterial(*a);
    auto paintB = PaintMaterial(*b);
    ASSERT_NE(paintA, nullptr);
    ASSERT_NE(paintB, nullptr);
    EXPECT_NE(paintA, paintB);  // repainting one car leaves the other alone
    EXPECT_EQ(paintA->GetColor("_BaseColor"), blue);
    EXPECT_TRUE(paintA->HasProperty("_BaseColor"));
    const std::vector<MeshRenderer*> painted = PaintedRenderers(*a);
    EXPECT_GE(painted.size(), 4u);  // body, roof, pillars, mirrors
    // One write to the shared material has to show on each renderer collected above; a renderer
    // holding its own copy would still report blue.
    paintA->SetColor("_BaseColor", Color::Green);
    for (MeshRenderer* r : painted) EXPECT_EQ(r->SharedMaterial()->MainColor(), Color::Green);
    EXPECT_EQ(paintB->MainColor(), Color::Red);
    // Glass, lamps and tyres keep their own colours.
    for (const char* name : {"Windows/Geo_Windscreen", "Lights/HeadLight_L", "Lights/TailLight_R", "WM_FL"}) {
        Object* o = a->FindChild(name);
        ASSERT_NE(o, nullptr) << name;
        // Compares material identity, not colour, so a part that shares the paint fails even if
        // its colour looks right.
        EXPECT_NE(o->GetComponent<MeshRenderer>()->SharedMaterial(), paintA) << name;
    }
}

TEST_F(CarTest, ModelsHaveTheirOwnShapesAndThePoliceCarALightBar) {
    Object* hatch = BuildCar(GetScene(), CarModel::Hatchback, Color::White);
    Object* sedan = BuildCar(GetScene(), CarModel::Sedan, Color::White);
    Object* van = BuildCar(GetScene(), CarModel::Van, Color::White);
    Object* police = BuildCar(GetScene(), CarModel::Police, Color::White);
    auto size = [](Object* car) {
        // The box starts from a real part, so the result does not depend on what a default Bounds
        // contains. Meeting the body again in the loop changes nothing.
        Bounds b = car->FindChild("Body/Geo_Body")->GetComponent<MeshRenderer>()->GetBounds();
        for (MeshRenderer* r : car->GetComponentsInChildren<MeshRenderer>()) b.Encapsulate(r->GetBounds());
        return b.Size();
    };
    EXPECT_LT(size(hatch).z, size(sedan).z);
    EXPECT_GT(size(van).y, size(sedan).y + 0.4f);
    EXPECT_GT(size(van).z, size(sedan).z);
    for (Object* car : {hatch, sedan, van}) EXPECT_EQ(car->FindChild("LightBar"), nullptr);
    ASSERT_NE(police->FindChild("LightBar"), nullptr);
    for (const char* lamp : {"LightBar/LightBar_Red", "LightBar/LightBar_Blue"}) {
        Object* o = police->FindChild(lamp);
        ASSERT_NE(o, nullptr) << lamp;
        EXPECT_EQ(o->GetComponent<MeshRenderer>()->SharedMaterial()->Kind(), ShaderKind::Unlit);  // glows
    }
    // The bar stands on the roof.
    EXPECT_NEAR(police->FindChild("LightBar")->GetTransform().LocalPosition().y,
                GetCarSpec(CarModel::Police).roof, 1e-4f);
    for (Object* car : {hatch, sedan, van, police}) {
        for (const char* part : {"Body", "Cabin", "Windows", "Lights"})
            EXPECT_NE(car->FindChild(part), nullptr) << part;
    }
}

}  // namespace
