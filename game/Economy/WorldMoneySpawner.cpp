/*
 * Scatters coins over the navigation-mesh triangles of one area. A spawn resolves the area,
 * gathers its triangles with a running total of their surface, then draws points until enough
 * coins are placed or the attempt budget runs out. The running total is what lets a single random
 * number choose a triangle in proportion to its size. Accepted points are remembered without the
 * height offset and serve as the spacing test for later ones.
 */
#include "game/Economy/WorldMoneySpawner.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Navigation/NavMesh.h"
#include "game/Economy/MoneyPickup.h"

namespace game {

namespace {
constexpr const char* Tag = "WorldMoneySpawner";
constexpr float MinTriangleArea = 0.0001f;

// Height is ignored, so two points on different floors, one above the other, count as touching.
float HorizontalDistanceSq(const engine::Vec3& p, const engine::Vec3& q) {
    const float dx = p.x - q.x, dz = p.z - q.z;
    return dx * dx + dz * dz;
}
}  // namespace

// Triangles of 2, 3 and 5 square metres are stored with running areas 2, 5 and 10. SamplePoint
// relies on these values rising from entry to entry.
float WorldMoneySpawner::CollectAreaTriangles(const engine::NavMeshTriangulation& mesh, int area,
                                              std::vector<TriangleData>& out) {
    out.clear();
    float total = 0.0f;
    const size_t triangles = mesh.indices.size() / 3;
    const int vertexCount = static_cast<int>(mesh.vertices.size());
    for (size_t t = 0; t < triangles && t < mesh.areas.size(); ++t) {
        if (mesh.areas[t] != area) continue;
        const int ia = mesh.indices[t * 3], ib = mesh.indices[t * 3 + 1], ic = mesh.indices[t * 3 + 2];
        // A triangle with an index outside the vertex list is skipped before anything is read
        // through it.
        if (ia < 0 || ib < 0 || ic < 0 || ia >= vertexCount || ib >= vertexCount || ic >= vertexCount) continue;
        TriangleData d;
        d.a = mesh.vertices[static_cast<size_t>(ia)];
        d.b = mesh.vertices[static_cast<size_t>(ib)];
        d.c = mesh.vertices[static_cast<size_t>(ic)];
        const float a = 0.5f * glm::length(glm::cross(d.b - d.a, d.c - d.a));
        // One NaN or infinite area would spoil the running total of every later triangle, so it is
        // dropped before the sum.
        if (!engine::IsFinite(a) || a <= MinTriangleArea) continue;
        total += a;
        d.accumulatedArea = total;
        out.push_back(d);
    }
    return out.empty() ? 0.0f : total;
}

engine::Vec3 WorldMoneySpawner::SamplePoint(const std::vector<TriangleData>& triangles, float totalArea,
                                            engine::Random& rng) {
    if (triangles.empty()) return engine::Vec3(0.0f);
    const float target = rng.NextFloat01() * totalArea;
    // The first triangle whose running area reaches the target.
    size_t lo = 0, hi = triangles.size() - 1;
    // With running areas 2, 5 and 10, a target of 4 ends on the second triangle, which is
    // therefore chosen for 3 of every 10 units of area.
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (triangles[mid].accumulatedArea >= target) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    const TriangleData& t = triangles[std::min(lo, triangles.size() - 1)];
    // The square root keeps points from crowding at corner a. The part of the triangle within
    // fraction s of a holds s squared of its area, so a draw of 0.25 must give s = 0.5.
    const float s = std::sqrt(rng.NextFloat01());
    const float r2 = rng.NextFloat01();
    return t.a * (1.0f - s) + t.b * (s * (1.0f - r2)) + t.c * (s * r2);
}

// An index override of 0 or more wins over the name, which is still filled in because the log
// messages use it.
bool WorldMoneySpawner::ResolveArea(const WorldMoneySpawnConfig& cfg, int& area, std::string& name) const {
    name = cfg.NavMeshAreaName();
    if (cfg.NavMeshAreaIndexOverride() >= 0) {
        area = cfg.NavMeshAreaIndexOverride();
        if (!engine::NavMesh::IsValidArea(area)) {
            engine::Log::Warning(Tag, engine::Str("NavMesh area index {} is out of range.", area));
            return false;
        }
    } else {
        area = engine::NavMesh::GetAreaFromName(name);
        if (area < 0) {
            engine::Log::Warning(Tag, "NavMesh area '" + name + "' was not found.");
            return false;
        }
    }
    // A second check that the index means the intended area: with 45 expected and a tolerance of
    // 0.01, a cost of 45.005 passes and 45.02 is refused.
    if (cfg.RequireAreaCostMatch()) {
        const float actual = engine::NavMesh::GetAreaCost(area);
        const float expected = cfg.ExpectedAreaCost();
        if (std::fabs(actual - expected) > cfg.AreaCostTolerance()) {
            engine::Log::Warning(Tag, engine::Str("Area '{}' cost mismatch. Expected {}, actual {}.", name, expected, actual));
            return false;
        }
    }
    return true;
}

engine::Transform& WorldMoneySpawner::EnsureRoot() {
    // An existing child with the configured name is adopted before a new one is created, so
    // repeated spawns share one container.
    if (!spawnedRoot_) {
        engine::Object* found = GetObject().FindChild(spawnedRootName);
        spawnedRoot_ = found ? found : GetScene().CreateObject(spawnedRootName, &GetTransform());
    }
    return spawnedRoot_->GetTransform();
}

void WorldMoneySpawner::SpawnCoins() {
    if (!config) {
        engine::Log::Warning(Tag, "Config is not assigned.");
        return;
    }
    const WorldMoneySpawnConfig& cfg = *config;
    if (!cfg.CoinPrefab()) {
        engine::Log::Warning(Tag, "Coin prefab is not assigned in config.");
        return;
    }
    // Tested before the clearing below, so a repeated call leaves the coins already placed alone.
    if (spawnOnlyOncePerSession && hasSpawnedThisSession_) return;
    // The old coins go before the area is checked; if a later check refuses, the scene is left
    // without spawned coins.
    if (clearPreviousBeforeSpawn) ClearSpawnedCoins();

    int area = -1;
    std::string name;
    if (!ResolveArea(cfg, area, name)) return;
    areaIndex_ = area;

    const engine::NavMeshTriangulation mesh = engine::NavMesh::CalculateTriangulation();
    if (mesh.indices.size() < 3 || mesh.vertices.size() < 3) {
        engine::Log::Warning(Tag, "NavMesh triangulation is empty. Bake NavMesh first.");
        return;
    }
    // The areas list must hold one entry per triangle, otherwise filtering by area would pair
    // triangles with the wrong entries.
    if (mesh.areas.size() != mesh.indices.size() / 3) {
        engine::Log::Warning(Tag, "NavMesh triangulation has no area data for filtering.");
        return;
    }
    const float total = CollectAreaTriangles(mesh, area, areaTriangles_);
    if (areaTriangles_.empty() || total <= 0.0f) {
        engine::Log::Warning(Tag, "No NavMesh triangles found for area '" + name + "'.");
        return;
    }

    // The seed passes through an unsigned 32-bit value, so -1 becomes 4294967295 instead of being
    // sign-extended to 64 bits.
    engine::Random rng(cfg.DeterministicSeed()
                           ? static_cast<std::uint64_t>(static_cast<std::uint32_t>(cfg.RandomSeed()))
                           : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const int target = cfg.CoinsToSpawn();
    // With 40 coins and 10 attempts each the budget is 400, shared by all coins. The upper clamps
    // keep the product at 10 million, well inside an int.
    const int budget = std::max(target * cfg.AttemptsPerCoin(), target);
    const float spacing = cfg.MinDistanceBetweenCoins();
    const float spacingSq = spacing * spacing;
    const float lift = cfg.SpawnHeightOffset();
    usedPositions_.clear();
    engine::Transform& root = EnsureRoot();

    int placed = 0, attempts = 0;
    // The budget ends the loop when the area is too small for the spacing; fewer coins than the
    // target are then placed.
    while (placed < target && attempts < budget) {
        ++attempts;
        const engine::Vec3 p = SamplePoint(areaTriangles_, total, rng);
        const bool apart = spacing <= 0.0f || std::all_of(usedPositions_.begin(), usedPositions_.end(), [&](const engine::Vec3& q) {
                               return HorizontalDistanceSq(p, q) >= spacingSq;
                           });
        if (!apart) continue;
        engine::Object* coin = engine::Instantiate(*cfg.CoinPrefab(), p + engine::Vec3(0.0f, lift, 0.0f),
                                                   engine::QuatIdentity(), &root);
        // The value is drawn before the coin is checked, so a missing coin or pickup does not
        // shift the random sequence. For 1 to 5 dollars the draw is 0 to 4 added to 1; equal
        // bounds take no draw.
        if (cfg.OverrideCoinValue()) {
            const int lo = cfg.MinDollars(), hi = cfg.MaxDollars();
            const int value = lo == hi ? lo : lo + static_cast<int>(rng.NextBelow(static_cast<std::uint32_t>(hi - lo) + 1u));
            if (MoneyPickup* pickup = coin ? coin->GetComponentInChildren<MoneyPickup>(true) : nullptr) {
                pickup->SetDollars(value);
            }
        }
        // A failed coin uses up its attempt but reserves no position.
        if (!coin) continue;
        spawnedCoins_.emplace_back(coin);
        usedPositions_.push_back(p);
        ++placed;
    }
    attemptsUsed_ = attempts;
    // Set even when no coin found room. The refusals above return earlier and leave it unset, so a
    // later call may try again.
    hasSpawnedThisSession_ = true;
    if (logDetails) {
        engine::Log::Info(Tag, engine::Str("Spawned {}/{} coins on area '{}' (index={}, attempts={}).", placed, target,
                                           name, area, attempts));
    }
}

// The container object and the session flag stay; collected coins that no longer exist are
// skipped.
void WorldMoneySpawner::ClearSpawnedCoins() {
    for (const engine::Ref<engine::Object>& coin : spawnedCoins_) {
        if (engine::Object* o = coin.Get()) engine::Destroy(o);
    }
    spawnedCoins_.clear();
    usedPositions_.clear();
}

// A coin already marked for destruction or switched off is not counted, even while its object
// still exists.
int WorldMoneySpawner::LiveCoins() const {
    return static_cast<int>(std::count_if(spawnedCoins_.begin(), spawnedCoins_.end(), [](const auto& r) {
        return r && !r->IsDestroyRequested() && r->ActiveInHierarchy();
    }));
}

void WorldMoneySpawner::Start() {
    if (spawnOnStart) SpawnCoins();
}

}  // namespace game
