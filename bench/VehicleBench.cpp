// The wheel model's cost: 30 cars circling on a city ground mesh, one fixed step of the whole
// world each iteration, side by side with Bullet's own raycast vehicle on the same bodies and
// ground. Both runs simulate the same 30 bodies, so the difference between them is the wheels.
// The figure to watch is us_per_car (whole step / 30); ours may spend up to 3x Bullet's.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "engine/Core/Engine.h"
#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Detail/WorldImpl.h"
#include "engine/Physics/MeshCollider.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Physics/WheelCollider.h"

namespace {

using engine::Vec3;

constexpr int Cars = 30;
constexpr float Dt = 0.02f;

// A 300 m square of road: a 60 x 60 grid of 5 m cells (7,200 triangles) with low kerb-like
// ridges every 30 m, so wheels meet different triangles and heights.
void BuildGround(std::vector<Vec3>& v, std::vector<int>& idx) {
    const int cells = 60;
    const float size = 300.0f, cell = size / cells, half = size * 0.5f;
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x) {
            const bool ridge = (x % 6 == 0) || (z % 6 == 0);
            v.push_back({-half + x * cell, ridge ? 0.08f : 0.0f, -half + z * cell});
        }
    }
    for (int z = 0; z < cells; ++z) {
        for (int x = 0; x < cells; ++x) {
            const int a = z * (cells + 1) + x;
            idx.insert(idx.end(), {a, a + cells + 1, a + 1, a + 1, a + cells + 1, a + cells + 2});
        }
    }
}

// Bullet's default raycaster sees only rigid bodies and only through the default filter bits;
// our static ground is a plain collision object on our own filters. This one sees whatever the
// ray meets first and stands a fixed body in for static ground, as Bullet's vehicle expects.
class GroundRaycaster : public btVehicleRaycaster {
public:
    explicit GroundRaycaster(btDynamicsWorld& world) : world_(world), fixed_(0.0f, nullptr, nullptr) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Callback : btCollisionWorld::ClosestRayResultCallback {
            using ClosestRayResultCallback::ClosestRayResultCallback;
            bool needsCollision(btBroadphaseProxy*) const override { return true; }
        } cb(from, to);
        world_.rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        btRigidBody* body = const_cast<btRigidBody*>(btRigidBody::upcast(cb.m_collisionObject));
        return body ? static_cast<void*>(body) : static_cast<void*>(&fixed_);
    }

private:
    btDynamicsWorld& world_;
    btRigidBody fixed_;
};

struct CarWorld {
    engine::Engine eng;
    engine::Scene& scene;
    std::vector<engine::Rigidbody*> bodies;
    std::vector<std::unique_ptr<btRaycastVehicle>> bullet;
    std::unique_ptr<GroundRaycaster> raycaster;
    btRaycastVehicle::btVehicleTuning tuning;

    explicit CarWorld(bool ours) : scene(Prepare()) {
        std::vector<Vec3> v;
        std::vector<int> idx;
        BuildGround(v, idx);
        scene.CreateObject("Ground")->AddComponent<engine::MeshCollider>(std::move(v), std::move(idx), false);
        engine::PhysicsWorld& world = engine::PhysicsWorld::Of(scene);
        for (int i = 0; i < Cars; ++i) {
            const Vec3 at((i % 6) * 40.0f - 100.0f, 0.6f, (i / 6) * 40.0f - 80.0f);
            engine::Object* car = scene.CreateObject("Car");
            car->GetTransform().SetPosition(at);
            car->AddComponent<engine::BoxCollider>(Vec3(1.8f, 0.6f, 4.2f), Vec3(0, 0.3f, 0));
            auto* rb = car->AddComponent<engine::Rigidbody>();
            rb->SetMass(1400.0f);
            rb->SetCenterOfMass(Vec3(0, 0.1f, 0));
            bodies.push_back(rb);
            if (!ours) continue;
            for (int w = 0; w < 4; ++w) {
                engine::Object* o = scene.CreateObject("Wheel", &car->GetTransform());
                o->GetTransform().SetLocalPosition(Vec3(w % 2 ? 0.8f : -0.8f, -0.1f, w < 2 ? 1.35f : -1.35f));
                auto* wc = o->AddComponent<engine::WheelCollider>();
                wc->radius = 0.32f;
                wc->suspensionDistance = 0.3f;
            }
        }
        eng.Frame(Dt);  // the bodies exist in Bullet now
        if (ours) return;
        btDiscreteDynamicsWorld& bt = world.Impl().Bt();
        // Springs that carry a 1400 kg car (Bullet's rates are per kilogram of chassis).
        tuning.m_suspensionStiffness = 20.0f;
        tuning.m_suspensionDamping = 2.3f;
        tuning.m_suspensionCompression = 4.4f;
        tuning.m_maxSuspensionForce = 20000.0f;
        raycaster = std::make_unique<GroundRaycaster>(bt);
        for (engine::Rigidbody* rb : bodies) {
            btRigidBody* body = rb->State()->body.get();
            body->setActivationState(DISABLE_DEACTIVATION);
            auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body, raycaster.get());
            vehicle->setCoordinateSystem(0, 1, 2);
            for (int w = 0; w < 4; ++w) {
                const btVector3 point(w % 2 ? 0.8f : -0.8f, -0.1f, w < 2 ? 1.35f : -1.35f);
                vehicle->addWheel(point - engine::detail::ToBt(rb->CenterOfMass()), btVector3(0, -1, 0),
                                  btVector3(-1, 0, 0), 0.3f, 0.32f, tuning, w < 2);
            }
            bt.addAction(vehicle.get());
            bullet.push_back(std::move(vehicle));
        }
    }
    ~CarWorld() {
        if (bullet.empty()) return;
        btDiscreteDynamicsWorld& bt = engine::PhysicsWorld::Of(scene).Impl().Bt();
        for (auto& v : bullet) bt.removeAction(v.get());
    }
    static engine::Scene& Prepare() {
        engine::Log::SetEcho(false);
        engine::SceneManager::Reset();
        return engine::SceneManager::Active();
    }

    // Everyone drives a slow circle: motor on the rear wheels, front wheels turned.
    void Drive() {
        for (auto& v : bullet) {
            v->applyEngineForce(1800.0f, 2);
            v->applyEngineForce(1800.0f, 3);
            v->setSteeringValue(0.2f, 0);
            v->setSteeringValue(0.2f, 1);
        }
        if (!bullet.empty()) return;
        for (engine::Rigidbody* rb : bodies) {
            int i = 0;
            for (engine::WheelCollider* w : rb->GetComponentsInChildren<engine::WheelCollider>()) {
                w->motorTorque = i >= 2 ? 600.0f : 0.0f;
                w->steerAngle = i < 2 ? 11.0f : 0.0f;
                ++i;
            }
        }
    }
};

void RunCars(benchmark::State& state, bool ours) {
    CarWorld world(ours);
    world.Drive();
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world.scene);
    for (int i = 0; i < 100; ++i) physics.FixedStep(Dt);  // settled and rolling
    for (auto _ : state) physics.FixedStep(Dt);
    state.counters["us_per_car"] = benchmark::Counter(static_cast<double>(state.iterations()) * Cars * 1e-6,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    float speed = 0.0f;
    for (engine::Rigidbody* rb : world.bodies) speed += glm::length(rb->Velocity());
    state.counters["mean_speed_mps"] = speed / Cars;
}

void BM_WheelColliderCars(benchmark::State& state) { RunCars(state, true); }
void BM_BulletRaycastVehicleCars(benchmark::State& state) { RunCars(state, false); }

BENCHMARK(BM_WheelColliderCars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletRaycastVehicleCars)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
