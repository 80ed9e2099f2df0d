#pragma once
// A long flat road of the game's layers with real cars on it, for the damage, hitbox and effects
// tests: cars are built as the World builds them; time runs at 60 frames a second.
#include <vector>

#include "content/Vehicles/DrivableCar.h"
#include "content/World/GameLayers.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Rigidbody.h"
#include "game/Core/CrimeEvent.h"
#include "game/Core/GameEvents.h"
#include "game/Core/StimulusBus.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "support/GameDomainReset.h"
#include "support/SceneFixture.h"

namespace car_test {

class CarTestWorld : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        content::GameLayers::Apply();
        game::events::ResetAll();
        crimeSub_ = game::events::Crimes().Subscribe([this](const game::CrimeEvent& c) { crimes.push_back(c); });
        stimulusSub_ = game::StimulusBus::Subscribe([this](const game::StimulusEvent& e) { stimuli.push_back(e.Type); });
        for (int i = 0; i < 6; ++i) {
            engine::Object* ground = Create("Ground");
            ground->SetLayer(content::GameLayers::Ground);
            ground->GetTransform().SetPosition({0.0f, -0.5f, -500.0f + 200.0f * i});
            ground->AddComponent<engine::BoxCollider>(engine::Vec3(200, 1, 200));
        }
    }
    void TearDown() override {
        game::events::Crimes().Unsubscribe(crimeSub_);
        game::StimulusBus::Unsubscribe(stimulusSub_);
        SceneFixture::TearDown();
        testing_support::ResetGameDomainState();
    }

    game::VehicleController_Wheel* MakeCar(const engine::Vec3& at, float yaw = 0.0f,
                                           content::CarModel model = content::CarModel::Sedan) {
        engine::Object* o = content::BuildDrivableCar(GetScene(), model, engine::Color::Red, at, yaw);
        return o->GetComponent<game::VehicleController_Wheel>();
    }
    // Rolls the car straight ahead at this speed (the physics sees it from the next step).
    static void Launch(game::VehicleController_Wheel& car, float metresPerSecond) {
        engine::Rigidbody* body = car.Body();
        body->WakeUp();
        body->SetVelocity(car.GetTransform().Forward() * metresPerSecond);
        body->SetAngularVelocity(engine::Vec3(0.0f));
    }
    int CrimesOf(game::CrimeType type) const {
        int n = 0;
        for (const game::CrimeEvent& c : crimes) n += c.type == type;
        return n;
    }
    int StimuliOf(game::StimulusType type) const {
        int n = 0;
        for (game::StimulusType t : stimuli) n += t == type;
        return n;
    }

    std::vector<game::CrimeEvent> crimes;
    std::vector<game::StimulusType> stimuli;

private:
    engine::EventHandle crimeSub_ = 0;
    engine::EventHandle stimulusSub_ = 0;
};

}  // namespace car_test
