// Far traffic cars on the real engine: out of the camera's sight a car drives its route
// kinematically (through a bend, at its speed), and back near the camera it is a simulated car
// again with the same speed and heading, its wheels on the ground, no jump and no thump; a car
// its AI has let go of, or with the detail switched off, stays simulated.
#include <cmath>
#include <string>
#include <vector>

#include "content/Vehicles/DrivableCar.h"
#include "content/Vehicles/TrafficContent.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Rendering/Camera.h"
#include "game/Vehicles/SuspensionImpactReporter.h"
#include "game/Vehicles/Traffic/TrafficDriver.h"
#include "game/Vehicles/Traffic/TrafficNode.h"
#include "game/Vehicles/Traffic/TrafficPath.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "game/Vehicles/VehicleDetailLevel.h"
#include "TrafficFixture.h"

namespace {

using engine::Vec3;
using game::TrafficNode;
using game::TrafficPath;

class CarDetailTest : public testing_support::TrafficFixture {
protected:
    void SetUp() override {
        TrafficFixture::SetUp();
        Ground(0, 0, 3, 3);
        engine::Object* cam = Create("MainCamera");
        camera = cam->AddComponent<engine::Camera>();
        camera->isMain = true;
        // Far behind the car's start, looking away from it.
        Look(Vec3(0, 3, -150), Vec3(0, 0, -1));
    }
    void Look(const Vec3& from, const Vec3& dir) {
        camera->GetTransform().SetPositionAndRotation(from, engine::LookRotation(dir));
    }
    // North along x = 0 for 150 m, a right-hand bend of 20 m radius, then east along z = 170.
    TrafficPath* BendRoute() {
        engine::Object* r = Create("Route");
        auto* p = r->AddComponent<TrafficPath>();
        p->loop = false;
        auto node = [&](Vec3 at) {
            engine::Object* o = Create(("N" + std::to_string(p->nodes.size())).c_str(), &r->GetTransform());
            o->GetTransform().SetPosition(at);
            auto* n = o->AddComponent<TrafficNode>();
            n->speedLimitKmh = 40.0f;
            p->nodes.emplace_back(n);
        };
        for (int i = 0; i <= 10; ++i) node({0, 0, 15.0f * static_cast<float>(i)});
        for (float deg : {30.0f, 60.0f}) {
            const float a = deg * engine::Deg2Rad;
            node({20.0f - 20.0f * std::cos(a), 0, 150.0f + 20.0f * std::sin(a)});
        }
        for (int j = 0; j <= 18; ++j) node({20.0f + 15.0f * static_cast<float>(j), 0, 170.0f});
        return p;
    }
    game::VehicleController_Wheel* TrafficCar(TrafficPath* route) {
        engine::Object* o = content::BuildDrivableCar(GetScene(), content::CarModel::Sedan, engine::Color::Red, {0, 0, 0}, 0.0f);
        auto* d = o->AddComponent<game::TrafficDriver>();
        d->obstacleMask = content::TrafficSensorMask();
        d->Initialize(route, route->Nodes()[1].Get(), nullptr);
        o->AddComponent<game::VehicleDetailLevel>();
        return o->GetComponent<game::VehicleController_Wheel>();
    }

    engine::Camera* camera = nullptr;
};

TEST_F(CarDetailTest, AFarCarDrivesItsRouteKinematicallyAndComesBackWithItsSpeed) {
    TrafficPath* route = BendRoute();
    game::VehicleController_Wheel* car = TrafficCar(route);
    auto* thumps = car->GetComponent<game::SuspensionImpactReporter>();
    engine::Rigidbody* body = car->Body();
    StepSeconds(0.8f);
    EXPECT_FALSE(car->IsSimplified()) << "it settles on full physics first";
    StepSeconds(1.5f);
    ASSERT_TRUE(car->IsSimplified());
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_EQ(thumps->ThumpCount(), 0) << "driving off";

    // Round the bend and on along the east leg, on its own.
    StepSeconds(22.0f);
    ASSERT_TRUE(car->IsSimplified());
    const Vec3 p = car->GetTransform().Position();
    EXPECT_NEAR(p.z, 170.0f, 1.5f) << "on the east leg";
    EXPECT_GT(p.x, 40.0f);
    EXPECT_GT(car->GetTransform().Forward().x, 0.98f);
    const float speed = car->SpeedKmh();
    EXPECT_GT(speed, 30.0f);
    EXPECT_LE(speed, 41.0f);

    // The camera comes round to look at it from 20 m ahead.
    const Vec3 fwd = car->GetTransform().Forward();
    Look(p + fwd * 22.0f + Vec3(0, 3, 0), -fwd);
    Step();
    ASSERT_FALSE(car->IsSimplified());
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_EQ(thumps->ThumpCount(), 0) << "kinematic";
    EXPECT_NEAR(glm::length(body->Velocity()) * 3.6f, speed, 1.5f);
    EXPECT_GT(glm::dot(glm::normalize(body->Velocity()), fwd), 0.99f);
    const float y0 = car->GetTransform().Position().y;
    float maxRise = 0.0f, maxDrop = 0.0f, maxVy = 0.0f, minSpeed = 1e9f;
    for (int i = 0; i < 60; ++i) {
        Look(car->GetTransform().Position() + car->GetTransform().Forward() * 22.0f + Vec3(0, 3, 0), -car->GetTransform().Forward());
        Step();
        const float y = car->GetTransform().Position().y;
        maxRise = std::max(maxRise, y - y0);
        maxDrop = std::max(maxDrop, y0 - y);
        maxVy = std::max(maxVy, std::fabs(body->Velocity().y));
        minSpeed = std::min(minSpeed, car->SpeedKmh());
    }
    EXPECT_FALSE(car->IsSimplified());
    EXPECT_LT(maxRise, 0.03f) << "no jump";
    EXPECT_LT(maxDrop, 0.03f) << "no drop";
    EXPECT_LT(maxVy, 0.2f);
    EXPECT_GT(minSpeed, speed - 4.0f) << "it kept its speed";
    EXPECT_TRUE(car->IsGrounded());
    EXPECT_EQ(thumps->ThumpCount(), 0);
}

// Each switch rebuilds a body: cars that became far together go simplified two a frame.
TEST_F(CarDetailTest, CarsFarTogetherGoSimplifiedTwoAFrame) {
    std::vector<game::VehicleController_Wheel*> cars;
    for (int i = 0; i < 5; ++i) {
        game::VehicleController_Wheel* car = TrafficCar(BendRoute());
        car->GetTransform().SetPosition(Vec3(-30.0f + 15.0f * static_cast<float>(i), 0, 0));
        cars.push_back(car);
    }
    auto simplified = [&] {
        int n = 0;
        for (auto* c : cars) n += c->IsSimplified();
        return n;
    };
    // Held on full physics until every one of them is settled and far.
    game::VehicleDetailLevel::SetAllowed(false);
    StepSeconds(2.5f);
    ASSERT_EQ(simplified(), 0);
    game::VehicleDetailLevel::SetAllowed(true);
    Step();
    EXPECT_EQ(simplified(), 2);
    Step();
    EXPECT_EQ(simplified(), 4);
    Step();
    EXPECT_EQ(simplified(), 5);
}

TEST_F(CarDetailTest, ACarItsAiLetGoOfOrWithTheDetailOffStaysSimulated) {
    struct Case {
        const char* what;
        bool aiOff, detailOff;
    } cases[] = {{"the AI let go", true, false}, {"the detail switched off", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::VehicleController_Wheel* car = TrafficCar(BendRoute());
        StepSeconds(2.5f);
        ASSERT_TRUE(car->IsSimplified());
        if (c.aiOff) car->GetComponent<game::TrafficDriver>()->SetEnabled(false);
        if (c.detailOff) game::VehicleDetailLevel::SetAllowed(false);
        Step();
        EXPECT_FALSE(car->IsSimplified());
        EXPECT_FALSE(car->Body()->IsKinematic());
        StepSeconds(2.0f);
        EXPECT_FALSE(car->IsSimplified());
        game::VehicleDetailLevel::SetAllowed(true);
        engine::Destroy(&car->GetObject());
        Step();
    }
}

}  // namespace
