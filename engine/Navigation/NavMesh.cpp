/*
 * Keeps one process-wide table of area names and default costs, and answers mesh queries by
 * forwarding them to the navmesh of the active scene's NavigationWorld. A changed cost raises the
 * table's version, so a reader can compare one number instead of 32 costs; renaming an area leaves
 * it alone. Queries that fill an output argument clear it before looking for a mesh, so a caller
 * never reads a previous answer when there is none.
 */
#include "engine/Navigation/NavMesh.h"

#include <array>

#include "engine/Core/FrameZones.h"
#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Navigation/NavMeshData.h"
#include "engine/Navigation/NavMeshInternal.h"
#include "engine/Navigation/NavigationWorld.h"

namespace engine {

namespace {

constexpr float MinCost = 1.0f;
constexpr float MaxCost = 1e6f;

// The version starts at 1 and the constructor's Reset takes it to 2, so a reader whose own number
// starts at 0 sees a difference on its first check.
struct AreaTable {
    std::array<std::string, NavAreaCount> names;
    nav_detail::CostTable costs;
    std::uint64_t version = 1;

    AreaTable() { Reset(); }
    void Reset() {
        for (auto& n : names) n.clear();
        costs.fill(1.0f);
        names[NavMesh::WalkableArea] = "Walkable";
        names[NavMesh::NotWalkableArea] = "Not Walkable";
        names[NavMesh::JumpArea] = "Jump";
        costs[NavMesh::JumpArea] = 2.0f;
        // Counts on instead of restarting, so a number noted before a reset can't match the table
        // after it.
        ++version;
    }
};

// Built on the first call, so code that runs during static initialisation finds the table ready.
AreaTable& Areas() {
    static AreaTable table;
    return table;
}

// GetAreaName returns a reference, so its answer for a bad index must be a string that outlives
// the call.
const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}

}  // namespace

float NavMeshPath::Length() const {
    float total = 0.0f;
    // Starting at 1 gives 0 for an empty or one-corner path. Corners (0,0,0), (3,0,0), (3,0,4)
    // give 3 + 4 = 7.
    for (size_t i = 1; i < corners.size(); ++i) total += glm::length(corners[i] - corners[i - 1]);
    return total;
}

void NavMesh::SetAreaName(int area, std::string name) {
    if (!IsValidArea(area)) {
        Log::Warning("NavMesh", Str("SetAreaName: area {} is out of range.", area));
        return;
    }
    Areas().names[static_cast<size_t>(area)] = std::move(name);
}

const std::string& NavMesh::GetAreaName(int area) {
    if (!IsValidArea(area)) return EmptyName();
    return Areas().names[static_cast<size_t>(area)];
}

int NavMesh::GetAreaFromName(std::string_view name) {
    // Unnamed areas hold empty strings; without this test an empty name would match the first of
    // them, area 3 after a reset. When two areas share a name, the lower index wins.
    if (name.empty()) return -1;
    const auto& names = Areas().names;
    for (int i = 0; i < NavAreaCount; ++i) {
        if (names[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

void NavMesh::SetAreaCost(int area, float cost) {
    if (!IsValidArea(area) || !IsFinite(cost)) {
        Log::Warning("NavMesh", Str("SetAreaCost: refused area={} cost={}.", area, cost));
        return;
    }
    float c = Clamp(cost, MinCost, MaxCost);
    auto& table = Areas();
    // Compared after clamping: asking for 0.25 on an area that costs 1 changes nothing and leaves
    // the version alone, which spares readers a refresh.
    if (table.costs[static_cast<size_t>(area)] == c) return;
    table.costs[static_cast<size_t>(area)] = c;
    ++table.version;
}

float NavMesh::GetAreaCost(int area) {
    if (!IsValidArea(area)) return MinCost;
    return Areas().costs[static_cast<size_t>(area)];
}

void NavMesh::ResetAreas() { Areas().Reset(); }

std::uint64_t NavMesh::AreaCostVersion() { return Areas().version; }

// Hands out a copy, which later SetAreaCost calls don't alter; AreaCostVersion tells when it has
// gone stale.
nav_detail::CostTable GlobalAreaCosts() { return Areas().costs; }

// Null both when the scene has no NavigationWorld and when that world holds no mesh.
NavMeshData* NavMesh::Current() {
    auto* world = SceneManager::Active().GetSystem<NavigationWorld>();
    return world ? world->Mesh() : nullptr;
}

bool NavMesh::SamplePosition(const Vec3& source, NavMeshHit& hit, float maxDistance, int areaMask) {
    FrameZone zone(FramePhase::NavQueries);
    hit = NavMeshHit{};
    const NavMeshData* mesh = Current();
    return mesh && mesh->SamplePosition(source, hit, maxDistance, areaMask);
}

bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, int areaMask, NavMeshPath& path, int maxSearchNodes) {
    FrameZone zone(FramePhase::NavQueries);
    path.Clear();
    const NavMeshData* mesh = Current();
    return mesh && mesh->CalculatePath(from, to, areaMask, path, maxSearchNodes);
}

bool NavMesh::Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit, int areaMask) {
    FrameZone zone(FramePhase::NavQueries);
    hit = NavMeshHit{};
    const NavMeshData* mesh = Current();
    return mesh && mesh->Raycast(from, to, hit, areaMask);
}

bool NavMesh::FindClosestEdge(const Vec3& position, NavMeshHit& hit, int areaMask) {
    FrameZone zone(FramePhase::NavQueries);
    hit = NavMeshHit{};
    const NavMeshData* mesh = Current();
    return mesh && mesh->FindClosestEdge(position, hit, areaMask);
}

NavMeshTriangulation NavMesh::CalculateTriangulation() {
    const NavMeshData* mesh = Current();
    return mesh ? mesh->Triangulation() : NavMeshTriangulation{};
}

}  // namespace engine
