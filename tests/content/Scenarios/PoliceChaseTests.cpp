// Police cars in the real city, headless: from the first eliminate star a police car comes in on
// the road network with its siren on; a burning police car lets one officer out while the player
// is wanted at an eliminate level (none at Arrest), a patrol car of the yard and a pursuit car
// alike; clearing the level takes the police cars away.
#include <gtest/gtest.h>

#include <string>

#include "engine/Core/SceneManager.h"
#include "game/NPC/Cops/CopController.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/Pursuit/PursuitTrafficNodeGraph.h"
#include "game/Systems/Pursuit/PursuitVehicleBrain.h"
#include "game/Systems/Pursuit/PursuitVehicleSystem.h"
#include "game/Systems/Pursuit/WantedPursuit.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "game/Vehicles/VehicleDestruction.h"
#include "game/Vehicles/VehicleHorn.h"
#include "support/WorldFixture.h"

using namespace game;
using engine::Vec3;

namespace {

class PoliceChase : public testing_support::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        if (HasFatalFailure()) return;
        scene = &engine::SceneManager::Active();
        player = scene->FindObjectOfType<PlayerState>();
        wanted = WantedSystem::Instance();
        pursuit = scene->FindObjectOfType<WantedPursuit>();
        cars = scene->FindObjectOfType<PursuitVehicleSystem>();
        ASSERT_TRUE(player && wanted && pursuit && cars);
        player->SetInvulnerableFor(1e6f);
    }
    VehicleController_Wheel* YardCar() {
        for (VehicleController_Wheel* c : scene->FindObjectsOfType<VehicleController_Wheel>()) {
            if (c->GetObject().Name() == "Car_PoliceCar") return c;
        }
        return nullptr;
    }
    // Sets the car on fire and says how many officers it let out.
    int OfficersOutOfBurning(VehicleController_Wheel& car) {
        const int before = static_cast<int>(pursuit->PursuitCops().size());
        car.GetComponent<VehicleDestruction>()->BeginBurning();
        const int released = static_cast<int>(pursuit->PursuitCops().size()) - before;
        if (released > 0) {
            const CopController* cop = pursuit->PursuitCops().back().cop.Get();
            EXPECT_NE(cop, nullptr);
            if (cop) {
                EXPECT_LT(glm::length(cop->GetTransform().Position() - car.GetTransform().Position()), 6.0f)
                    << "the officer steps out beside his car";
            }
        }
        return released;
    }

    engine::Scene* scene = nullptr;
    PlayerState* player = nullptr;
    WantedSystem* wanted = nullptr;
    WantedPursuit* pursuit = nullptr;
    PursuitVehicleSystem* cars = nullptr;
};

TEST_F(PoliceChase, ABurningPoliceCarLetsOneOfficerOutOnlyAtTheEliminateLevels) {
    VehicleController_Wheel* yard = YardCar();
    ASSERT_NE(yard, nullptr);
    wanted->SetPlayerLevelForDebug(WantedLevel::Arrest);
    EXPECT_EQ(OfficersOutOfBurning(*yard), 0) << "at Arrest nobody escapes";
    EXPECT_TRUE(yard->GetComponent<VehicleDestruction>()->EscapeCopRequested());

    wanted->SetPlayerLevelForDebug(WantedLevel::Eliminate);
    Step();
    VehicleController_Wheel* second = nullptr;
    for (VehicleController_Wheel* c : scene->FindObjectsOfType<VehicleController_Wheel>()) {
        if (c != yard && c->GetObject().Name() == "Car_PoliceCar") second = c;
    }
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(OfficersOutOfBurning(*second), 1);
    // A civilian car burning lets nobody out.
    for (VehicleController_Wheel* c : scene->FindObjectsOfType<VehicleController_Wheel>()) {
        if (c->GetObject().Name().find("Parked") != std::string::npos) {
            EXPECT_EQ(OfficersOutOfBurning(*c), 0);
            break;
        }
    }
}

TEST_F(PoliceChase, PoliceCarsComeInOnTheRoadsAndGoWhenTheLevelIsCleared) {
    auto* graph = PursuitTrafficNodeGraph::Instance();
    ASSERT_NE(graph, nullptr);
    EXPECT_GT(graph->Nodes().size(), 1000u) << "the whole city's network";
    wanted->SetPlayerLevelForDebug(WantedLevel::Eliminate2);
    StepSeconds(1.0f);
    ASSERT_EQ(cars->LiveCount(), 1);
    PursuitVehicleBrain* b = cars->ActiveVehicles()[0].brain.Get();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetObject().Name(), "PoliceCar_Pursuit");
    EXPECT_TRUE(b->GetObject().GetComponentInChildren<VehicleHorn>(true)->IsSirenActive());
    StepSeconds(3.0f);
    EXPECT_GT(b->DebugPathCount(), 1) << "a route along the waypoints";
    const TrafficNode* near = graph->GetClosestNode(b->GetTransform().Position(), 6.0f);
    EXPECT_NE(near, nullptr) << "on the road";

    // A pursuit car burning lets its officer out too.
    EXPECT_EQ(OfficersOutOfBurning(*b->controller.Get()), 1);

    engine::Ref<engine::Object> car(&b->GetObject());
    wanted->ClearWanted(&player->GetObject());
    Step();
    EXPECT_FALSE(car);
    EXPECT_EQ(cars->LiveCount(), 0);
}

}  // namespace
