#pragma once
// Small navmesh layouts for the navigation tests, and a fixture that installs one in the
// active scene's NavigationWorld.
#include <memory>

#include "engine/Core/Object.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Navigation/NavMeshBuilder.h"
#include "engine/Navigation/NavMeshData.h"
#include "engine/Navigation/NavigationWorld.h"
#include "support/SceneFixture.h"

namespace navtest {

using engine::Vec3;

inline constexpr int Sidewalk = 3;
inline constexpr int Road = 4;
inline constexpr int Crosswalk = 5;
inline constexpr int Park = 6;
inline constexpr int User4Block = 7;

// Small tiles so every layout spans several of them.
inline engine::NavMeshBuildSettings TestSettings() {
    engine::NavMeshBuildSettings s;
    s.tileSize = 8.0f;
    s.threads = 2;
    return s;
}

// A flat square of `size` metres centred on the origin at height 0.
inline void AddGround(engine::NavMeshBuildInput& in, float size, int area) {
    const float h = size * 0.5f;
    in.AddTriangle({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, area);
    in.AddTriangle({-h, 0, -h}, {h, 0, h}, {-h, 0, h}, area);
}

// 30 m ground with a wall (1 x 3 x 16 m) across the middle along z.
inline engine::NavMeshBuildInput WallLayout() {
    engine::NavMeshBuildInput in;
    AddGround(in, 30.0f, engine::NavMesh::WalkableArea);
    in.AddBox({0, 1.5f, 0}, {1, 3, 16}, engine::NavMesh::WalkableArea);
    return in;
}
inline constexpr float WallHalfX = 0.5f;
inline constexpr float WallHalfZ = 8.0f;

// 30 m ground and a 6 x 2 x 6 m platform around (10, 1, 10): its top is too high to climb.
inline engine::NavMeshBuildInput IslandLayout() {
    engine::NavMeshBuildInput in;
    AddGround(in, 30.0f, engine::NavMesh::WalkableArea);
    in.AddBox({10, 1, 10}, {6, 2, 6}, engine::NavMesh::WalkableArea);
    return in;
}
inline const Vec3 IslandTop{10, 2, 10};

// 40 m of sidewalk with a road 6 m wide along z through the middle (|x| < 3) and a crosswalk
// over the road between z = 14 and z = 17.
inline engine::NavMeshBuildInput StreetLayout() {
    engine::NavMeshBuildInput in;
    AddGround(in, 40.0f, Sidewalk);
    in.AddVolume(engine::NavMeshAreaVolume::Box({0, 0, 0}, {6, 1, 40}, Road));
    in.AddVolume(engine::NavMeshAreaVolume::Box({0, 0, 15.5f}, {6, 1, 3}, Crosswalk));
    return in;
}
inline bool OnRoad(const Vec3& p, float tolerance = 0.05f) {
    bool inStrip = std::abs(p.x) < 3.0f - tolerance;
    bool onCrossing = p.z > 14.0f - tolerance && p.z < 17.0f + tolerance;
    return inStrip && !onCrossing;
}
inline int Bit(int area) { return 1 << area; }

inline void NameAreas() {
    engine::NavMesh::SetAreaName(Sidewalk, "Sidewalk");
    engine::NavMesh::SetAreaName(Road, "Road");
    engine::NavMesh::SetAreaName(Crosswalk, "Crosswalk");
    engine::NavMesh::SetAreaName(Park, "Park");
    engine::NavMesh::SetAreaName(User4Block, "User 4 Block");
}

class NavFixture : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::NavMesh::ResetAreas();
        NameAreas();
    }
    void TearDown() override {
        SceneFixture::TearDown();
        engine::NavMesh::ResetAreas();
    }
    engine::NavigationWorld& World() { return GetScene().GetOrAddSystem<engine::NavigationWorld>(); }
    engine::NavMeshData* Install(const engine::NavMeshBuildInput& in) {
        auto mesh = engine::NavMeshBuilder::Build(in, TestSettings());
        engine::NavMeshData* raw = mesh.get();
        World().SetNavMesh(std::move(mesh));
        return raw;
    }
    engine::NavMeshAgent* MakeAgent(const Vec3& at, const char* name = "Agent") {
        engine::Object* o = Create(name);
        o->GetTransform().SetPosition(at);
        return o->AddComponent<engine::NavMeshAgent>();
    }
    // Steps until the predicate holds or the time runs out; returns whether it held.
    template <typename F> bool StepUntil(float seconds, F&& done) {
        int frames = static_cast<int>(seconds / FrameTime);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
};

}  // namespace navtest
