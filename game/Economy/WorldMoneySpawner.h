#pragma once
// Scatters coins over one area of the navigation mesh when the scene starts (by default the
// courtyards, alleys and open lots, "User 4 Block"): points chosen uniformly by surface area,
// each at least a minimum horizontal distance from the others, following a
// WorldMoneySpawnConfig. The coins are children of one container object below the spawner and
// are collected like any placed MoneyPickup; they do not come back in this scene.
//
// Every refusal (no config, no coin template, an unknown area, a cost that does not match, an
// empty triangulation) is a warning and spawns nothing. With a fixed seed the layout repeats
// from run to run: per attempt the draws are the triangle, r1, r2, then the value of an
// accepted coin.
#include <optional>
#include <string>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Random.h"
#include "engine/Core/Ref.h"
#include "game/Economy/WorldMoneySpawnConfig.h"

namespace engine {
struct NavMeshTriangulation;
class Object;
}  // namespace engine

namespace game {

class WorldMoneySpawner : public engine::Component {
public:
    struct TriangleData {
        engine::Vec3 a{0.0f}, b{0.0f}, c{0.0f};
        float accumulatedArea = 0.0f;  // this triangle's area plus all before it
    };

    std::optional<WorldMoneySpawnConfig> config;
    bool spawnOnStart = true;
    bool spawnOnlyOncePerSession = true;
    bool clearPreviousBeforeSpawn = true;
    bool logDetails = false;
    std::string spawnedRootName = "WorldMoneySpawnedCoins";

    void SpawnCoins();
    void ClearSpawnedCoins();

    bool HasSpawnedThisSession() const { return hasSpawnedThisSession_; }
    // Placed coins still in the scene (collected ones are gone).
    int LiveCoins() const;
    int PlacedCoins() const { return static_cast<int>(spawnedCoins_.size()); }
    int AttemptsUsed() const { return attemptsUsed_; }
    int AreaIndex() const { return areaIndex_; }
    const std::vector<engine::Vec3>& UsedPositions() const { return usedPositions_; }
    engine::Object* SpawnedRoot() const { return spawnedRoot_.Get(); }

    // The triangles of `area` in triangulation order with their running area (slivers of
    // 0.0001 m² or less left out); returns the total area, 0 when none.
    static float CollectAreaTriangles(const engine::NavMeshTriangulation& mesh, int area, std::vector<TriangleData>& out);
    // A point uniform over the triangles' surface: the triangle by bisection over the running
    // areas, then a point uniform inside it (draws: u, r1, r2).
    static engine::Vec3 SamplePoint(const std::vector<TriangleData>& triangles, float totalArea, engine::Random& rng);

    void Start() override;

private:
    bool ResolveArea(const WorldMoneySpawnConfig& cfg, int& area, std::string& name) const;
    engine::Transform& EnsureRoot();

    bool hasSpawnedThisSession_ = false;
    engine::Ref<engine::Object> spawnedRoot_;
    std::vector<engine::Ref<engine::Object>> spawnedCoins_;
    std::vector<engine::Vec3> usedPositions_;
    std::vector<TriangleData> areaTriangles_;
    int attemptsUsed_ = 0;
    int areaIndex_ = -1;
};

}  // namespace game
