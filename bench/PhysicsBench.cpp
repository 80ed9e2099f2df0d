// Physics costs: rays against a 20,000-triangle city mesh, one character capsule move over that
// city, and one fixed step of 500 falling boxes.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Core/Engine.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/MeshCollider.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Physics/Rigidbody.h"

namespace {

using engine::Vec3;

// A 240 m square city in one triangle mesh: a 50 x 50 ground grid (5,000 triangles) and 1,250
// box buildings of 12 triangles each (15,000), 20,000 in all.
void BuildCity(std::vector<Vec3>& v, std::vector<int>& idx) {
    const int cells = 50;
    const float size = 240.0f, cell = size / cells, half = size * 0.5f;
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x) v.push_back({-half + x * cell, 0.0f, -half + z * cell});
    }
    for (int z = 0; z < cells; ++z) {
        for (int x = 0; x < cells; ++x) {
            // Vertices lie in rows of 51, so a + cells + 1 is the neighbour one row further in z.
            // For x = 2, z = 1, a is 53 and the triangles are 53, 104, 54 and 54, 104, 105, wound
            // to face up.
            int a = z * (cells + 1) + x;
            idx.insert(idx.end(), {a, a + cells + 1, a + 1, a + 1, a + cells + 1, a + cells + 2});
        }
    }
    engine::Random rng(7);
    const int rows = 25, cols = 50;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Centres are 4.8 m apart in x and 9.6 m in z. With half sizes of 1.6 and 3 m this
            // leaves 1.6 m gaps between neighbours and 3.6 m streets running along x.
            Vec3 center(-half + (c + 0.5f) * (size / cols), 0.0f, -half + (r + 0.5f) * (size / rows));
            Vec3 h(1.6f, rng.Range(3.0f, 20.0f), 3.0f);
            int base = static_cast<int>(v.size());
            // The bits of i choose the corner: bit 0 is +x, bit 1 the roof, bit 2 +z, so corner 5
            // is +x, ground level, +z. The roof is at twice h.y, 6 to 40 m up.
            for (int i = 0; i < 8; ++i) {
                v.push_back(center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? 2.0f * h.y : 0.0f, (i & 4) ? h.z : -h.z));
            }
            // Each face lists its corners in a loop wound to face outwards; the indices depend on
            // the corner bits above.
            const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
            for (auto& f : faces) {
                idx.insert(idx.end(), {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
            }
        }
    }
}

// City and engine for the ray and capsule benchmarks. scene is a reference, so Prepare has to
// clear the old scenes and fetch the active one in the initializer list; eng, declared first, is
// constructed before that.
struct CityScene {
    engine::Engine eng;
    engine::Scene& scene;
    CityScene() : scene(Prepare()) {
        std::vector<Vec3> v;
        std::vector<int> idx;
        BuildCity(v, idx);
        scene.CreateObject("City")->AddComponent<engine::MeshCollider>(std::move(v), std::move(idx), false);
        eng.Frame(0.02f);
    }
    static engine::Scene& Prepare() {
        engine::Log::SetEcho(false);
        engine::SceneManager::Reset();
        return engine::SceneManager::Active();
    }
};

void BM_RaycastCity(benchmark::State& state) {
    CityScene city;
    engine::Random rng(11);
    const bool down = state.range(0) == 1;
    struct Ray {
        Vec3 origin, dir;
    };
    std::vector<Ray> rays;
    for (int i = 0; i < 1024; ++i) {
        Vec3 o(rng.Range(-110.0f, 110.0f), down ? 2.0f : 1.5f, rng.Range(-110.0f, 110.0f));
        // The angle is drawn for downward rays too, so both arguments use the same x and z
        // origins.
        float a = rng.Range(0.0f, 6.2831853f);
        rays.push_back({o, down ? Vec3(0, -1, 0) : Vec3(std::cos(a), 0.0f, std::sin(a))});
    }
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(city.scene);
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        // The rays are made beforehand to keep random numbers and trigonometry out of the timing.
        // The mask wraps the index, so 1024 goes back to ray 0.
        const Ray& r = rays[i++ & 1023];
        engine::RaycastHit hit;
        hits += world.Raycast(r.origin, r.dir, hit, down ? 5.0f : 100.0f);
        benchmark::DoNotOptimize(hit.distance);
    }
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastCity)->Arg(0)->Arg(1)->ArgName("down")->Unit(benchmark::kNanosecond);

// Arg 0: along a street, weaving so that the capsule brushes the walls now and then.
// Arg 1: in a circle through the blocks, pressing into walls and corners most of the time.
void BM_CharacterMove(benchmark::State& state) {
    CityScene city;
    const bool grind = state.range(0) == 1;
    engine::Object* o = city.scene.CreateObject("Walker");
    o->GetTransform().SetPosition(grind ? Vec3(2.4f, 0.1f, 0.0f) : Vec3(-100.0f, 0.1f, 4.8f));
    auto* cc = o->AddComponent<engine::CharacterController>();
    cc->radius = 0.4f;
    cc->height = 1.8f;
    cc->center = Vec3(0, 0.9f, 0);
    const float dt = 0.02f;
    float t = 0.0f, vy = 0.0f;
    int grounded = 0, blocked = 0;
    for (auto _ : state) {
        t += dt;
        // On the ground the fall speed is reset instead of building up. After gravity it is 2.196
        // m/s, which presses the capsule about 4.4 cm down per move and keeps it in contact.
        if (cc->IsGrounded()) vy = -2.0f;
        vy -= 9.81f * dt;
        // The circle is 5 m/s turning at 0.5 rad/s, a 10 m radius when unobstructed. The weave
        // swings 3 / 1.5 = 2 m sideways, while the street leaves the capsule 1.4 m, so its peaks
        // reach the walls.
        Vec3 v = grind ? Vec3(std::cos(t * 0.5f) * 5.0f, vy, std::sin(t * 0.5f) * 5.0f)
                       : Vec3(5.0f, vy, std::cos(t * 1.5f) * 3.0f);
        // The walker is sent back before the city's edge at x = 120, so the run can have any
        // length.
        if (!grind && o->GetTransform().Position().x > 100.0f) cc->Teleport({-100.0f, 0.1f, 4.8f});
        engine::CollisionFlags f = cc->Move(v * dt);
        grounded += cc->IsGrounded();
        blocked += engine::HasFlag(f, engine::CollisionFlags::Sides);
    }
    state.counters["grounded_share"] = static_cast<double>(grounded) / static_cast<double>(state.iterations());
    state.counters["wall_share"] = static_cast<double>(blocked) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CharacterMove)->Arg(0)->Arg(1)->ArgName("grind")->Unit(benchmark::kMicrosecond);

void BM_Step500FallingBoxes(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::SceneManager::Reset();
    engine::Engine eng;
    engine::Scene& scene = engine::SceneManager::Active();
    engine::Object* ground = scene.CreateObject("Ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>(Vec3(200, 1, 200));
    std::vector<engine::Rigidbody*> boxes;
    std::vector<Vec3> starts;
    for (int i = 0; i < 500; ++i) {
        // Five layers of 10 x 10 boxes, 2 m apart in a layer and 3 m between layers: i = 237 gives
        // x = 5, y = 11, z = -3.
        Vec3 p((i % 10) * 2.0f - 9.0f, 5.0f + (i / 100) * 3.0f, ((i / 10) % 10) * 2.0f - 9.0f);
        engine::Object* b = scene.CreateObject("Box");
        b->GetTransform().SetPosition(p);
        b->AddComponent<engine::BoxCollider>(Vec3(1.0f));
        boxes.push_back(b->AddComponent<engine::Rigidbody>());
        starts.push_back(p);
    }
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(scene);
    int steps = 0;
    for (auto _ : state) {
        if (++steps == 150) {  // start the fall again before they all settle
            state.PauseTiming();
            // Velocities are cleared along with the poses, or the boxes would start with the speed
            // of the last fall.
            for (size_t i = 0; i < boxes.size(); ++i) {
                boxes[i]->GetTransform().SetPositionAndRotation(starts[i], engine::QuatIdentity());
                boxes[i]->SetVelocity(Vec3(0.0f));
                boxes[i]->SetAngularVelocity(Vec3(0.0f));
            }
            steps = 0;
            state.ResumeTiming();
        }
        eng.Frame(0.02f);  // exactly one fixed step
    }
    // Both counters are read once after the loop, so they describe the last step and are not
    // averages.
    state.counters["awake"] = world.AwakeBodyCount();
    state.counters["pairs"] = world.ContactPairCount();
}
BENCHMARK(BM_Step500FallingBoxes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
