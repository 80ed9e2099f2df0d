/*
 * Generates a block city from a seed and uses it in two ways: as scene objects from which a
 * navmesh surface is built, and as plain build input without a scene. In the scene, walkers are
 * spawned on the finished mesh and sent from one random point to the next, while counters record
 * arrivals, failed or partial paths and agents that make no headway. The counters go out through a
 * state dump provider. Order matters: areas are set up first, then the mesh is built, then the
 * walkers get their seed and extent and are spawned.
 */
#include "content/TestScenes/NavTestScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Navigation/NavMeshAreaModifier.h"
#include "engine/Navigation/NavMeshData.h"
#include "engine/Navigation/NavMeshSource.h"
#include "engine/Navigation/NavMeshSurface.h"
#include "engine/Navigation/NavigationWorld.h"

namespace content {

using engine::Vec3;

namespace {

constexpr int AgentCount = 100;
constexpr float StuckSeconds = 5.0f;
// Progress: the distance left shrinks by this much, or the agent gets twice as far from where it
// last made progress (a new route can be longer than the old one).
constexpr float Headway = 0.5f;
constexpr float TripRange = 60.0f;  // destinations lie within this many metres along x and z

// A box of static geometry, or a volume that marks an area.
struct Piece {
    // True marks an area on surfaces inside the box and adds no geometry; false is a solid box.
    bool volume;
    Vec3 center;
    Vec3 size;
    int area;
    const char* name;
};

// All randomness comes from one generator seeded by the city, so equal settings give equal pieces
// in equal order. An extra draw anywhere in the loop changes every block after it.
std::vector<Piece> CityPieces(const NavTestCity& c) {
    using A = NavTestAreas;
    const int NotWalkable = engine::NavMesh::NotWalkableArea;
    engine::Random rng(c.seed);
    const float extent = c.Extent();
    const float half = extent * 0.5f;
    // The distance between the centres of neighbouring blocks.
    const float pitch = c.blockSize + c.roadWidth;
    const float inner = c.blockSize - 2.0f * c.sidewalkWidth;
    std::vector<Piece> out;
    // The top of the slab is at height 0; blocks rise from it by the height of the kerb.
    out.push_back({false, {0, -0.1f, 0}, {extent, 0.2f, extent}, A::Road, "Streets"});
    // Starts half a road in from the edge. With 40 m blocks, 10 m roads and half = 100, the first
    // centre is -100 + 5 + 20 = -75 and the next -25.
    auto blockCenter = [&](int i) { return -half + c.roadWidth * 0.5f + pitch * static_cast<float>(i) + c.blockSize * 0.5f; };
    for (int i = 0; i < c.blocks; ++i) {
        for (int j = 0; j < c.blocks; ++j) {
            const float x = blockCenter(i), z = blockCenter(j);
            out.push_back({false, {x, c.kerbHeight * 0.5f, z}, {c.blockSize, c.kerbHeight, c.blockSize}, A::Sidewalk, "Block"});
            const float roll = rng.NextFloat01();
            // Seven blocks in ten on average get a building, and the rest are split evenly between
            // parks and money blocks.
            if (roll < 0.7f) {
                float h = rng.Range(8.0f, 30.0f);
                // It covers the block inside the sidewalk ring. The area keeps its flat roof from
                // becoming walkable ground.
                out.push_back({false, {x, c.kerbHeight + h * 0.5f, z}, {inner, h, inner}, NotWalkable, "Building"});
            } else if (roll < 0.85f) {
                // The volume is 1 m tall and centred on the block's surface, so that surface lies
                // well inside it and takes the park area instead of the sidewalk's.
                out.push_back({true, {x, c.kerbHeight, z}, {inner, 1.0f, inner}, A::Park, "Park"});
                for (int k = 0; k < 3; ++k) {
                    float kx = x + rng.Range(-inner * 0.35f, inner * 0.35f);
                    float kz = z + rng.Range(-inner * 0.35f, inner * 0.35f);
                    out.push_back({false, {kx, c.kerbHeight + 1.0f, kz}, {1.5f, 2.0f, 1.5f}, NotWalkable, "Kiosk"});
                }
            } else {
                out.push_back({true, {x, c.kerbHeight, z}, {inner, 1.0f, inner}, A::MoneyBlock, "MoneyBlock"});
            }
        }
    }
    // Crosswalks over every inner road, at both ends of each block side. They stop short of the
    // kerbs and below the sidewalks, so they mark the road surface only.
    const float inset = 1.5f;
    const float span = c.roadWidth - 0.4f;
    // Skips the roads along the city's outer edge. Road k runs midway between blocks k - 1 and k.
    for (int k = 1; k < c.blocks; ++k) {
        const float road = -half + pitch * static_cast<float>(k);
        for (int j = 0; j < c.blocks; ++j) {
            const float b = blockCenter(j);
            // The two ends of the block's side, 1.5 m in. The crossings are 3 m wide, so each
            // begins flush with the block's corner.
            for (float z : {b - c.blockSize * 0.5f + inset, b + c.blockSize * 0.5f - inset}) {
                out.push_back({true, {road, 0, z}, {span, 0.2f, 3.0f}, A::Crosswalk, "Crosswalk"});
                // The same crossing with the axes swapped, for the roads that run the other way;
                // here z serves as an x position.
                out.push_back({true, {z, 0, road}, {3.0f, 0.2f, span}, A::Crosswalk, "Crosswalk"});
            }
        }
    }
    return out;
}

// Keeps 100 agents walking to random points and records how they fare.
class NavTestWalkers : public engine::Component {
public:
    // This and extent have to be set before Spawn, which seeds the generator and picks the
    // starting points from them.
    std::uint64_t seed = 1;
    float extent = 240.0f;

    void Spawn(engine::Scene& scene, const engine::NavMeshData& mesh) {
        rng_.Seed(seed);
        for (int i = 0; i < AgentCount; ++i) {
            Vec3 at;
            // A walker without a starting point is left out, so there can be fewer than
            // AgentCount.
            if (!RandomPoint(mesh, Vec3(0.0f), extent * 0.5f, at)) continue;
            engine::Object* o = scene.CreateObject("Walker " + std::to_string(i), &GetTransform());
            // Placed before the agent is added, so the agent begins at a point taken from the
            // mesh.
            o->GetTransform().SetPosition(at);
            auto* agent = o->AddComponent<engine::NavMeshAgent>();
            agent->SetSpeed(rng_.Range(1.2f, 2.2f));
            agent->SetStoppingDistance(0.3f);
            walkers_.push_back({agent, {}});
        }
    }

    void OnEnable() override {
        // The provider holds a pointer to this component, which is why OnDisable has to remove it.
        provider_ = engine::StateDump::AddProvider("navTest", [this](engine::DumpValue& root) { Report(root["navTest"]); });
    }
    void OnDisable() override { engine::StateDump::RemoveProvider(provider_); }

    void Update() override {
        auto* world = GetScene().GetSystem<engine::NavigationWorld>();
        // Fetched every frame, not kept, so the walkers go by the mesh that the world holds at the
        // moment.
        const engine::NavMeshData* mesh = world ? world->Mesh() : nullptr;
        if (!mesh) return;
        const float now = engine::Time::GameTime();
        // Counted afresh each frame, unlike the other totals, which grow over the whole run.
        currentlyStuck_ = 0;
        for (Walker& w : walkers_) {
            engine::NavMeshAgent* a = w.agent.Get();
            if (!a || !a->IsOnNavMesh()) continue;
            Track& t = w.track;
            if (!t.walking) {
                if (now < t.nextPickAt) continue;
                Vec3 target;
                // If no point is found or the destination is refused, the track stays as it was
                // and the agent tries again next frame.
                if (RandomPoint(*mesh, a->GetTransform().Position(), TripRange, target) && a->SetDestination(target)) {
                    // Clears what the last trip left behind: its best distance, the partial and
                    // counted marks and the rest time.
                    t = Track{};
                    t.walking = true;
                    t.lastProgress = now;
                    t.progressFrom = a->GetTransform().Position();
                    ++destinations_;
                }
                continue;
            }
            if (a->PathPending()) continue;
            // The rest time is still 0 from the start of the trip, so a new target is picked on
            // the next frame.
            if (!a->HasPath()) {
                ++failedPaths_;
                t.walking = false;
                continue;
            }
            // The mark limits this to one count per trip, as the status is seen again every frame.
            if (a->PathStatus() == engine::NavMeshPathStatus::Partial && !t.partial) {
                t.partial = true;
                ++partialPaths_;
            }
            const float left = a->RemainingDistance();
            // A slack of 0.1 m on the stopping distance: with 0.3 the trip ends within 0.4 m of
            // the goal.
            if (left <= a->StoppingDistance() + 0.1f) {
                ++arrivals_;
                t.walking = false;
                t.nextPickAt = now + rng_.Range(0.0f, 1.0f);
                continue;
            }
            const Vec3 at = a->GetTransform().Position();
            // With a best of 20 m, 19.6 m left is no headway but 19.4 m is; so is being more than
            // 1 m from the last progress point. The first finite distance of a trip counts too,
            // because best starts at infinity, so waiting for the first route is not held against
            // the agent.
            if (left < t.best - Headway || glm::length(engine::Horizontal(at - t.progressFrom)) > 2.0f * Headway) {
                // May be larger than before: after a detour the longer distance becomes the new
                // mark to beat.
                t.best = left;
                t.lastProgress = now;
                t.progressFrom = at;
            }
            const float stuck = now - t.lastProgress;
            // The longest pause of any walker over the whole run, including those below the stuck
            // limit.
            maxStuck_ = std::max(maxStuck_, stuck);
            if (stuck > StuckSeconds) {
                ++currentlyStuck_;
                // One count per trip. An agent that gets stuck again on a later trip is counted
                // again, so this total is not a number of distinct agents.
                if (!t.counted) {
                    t.counted = true;
                    ++stuckAgents_;
                }
            }
        }
    }

private:
    struct Track {
        bool walking = false;
        bool partial = false;
        bool counted = false;
        float best = engine::Infinity;
        float lastProgress = 0.0f;
        float nextPickAt = 0.0f;
        Vec3 progressFrom{0.0f};
    };
    struct Walker {
        engine::Ref<engine::NavMeshAgent> agent;
        Track track;
    };

    // A mesh point within `range` of `around` (along x and z), inside the city.
    bool RandomPoint(const engine::NavMeshData& mesh, const Vec3& around, float range, Vec3& out) {
        const float h = extent * 0.5f;
        // A point can fall where no mesh is within 2 m, inside a large building for instance,
        // hence the repeated tries. After 16 misses it gives up and leaves out untouched.
        for (int attempt = 0; attempt < 16; ++attempt) {
            // Draws past the city's edge are pulled back onto it: from x = 100 with a range of 60
            // and h = 120, a draw of 150 becomes 120.
            Vec3 p(engine::Clamp(around.x + rng_.Range(-range, range), -h, h), 0.2f,
                   engine::Clamp(around.z + rng_.Range(-range, range), -h, h));
            engine::NavMeshHit hit;
            if (mesh.SamplePosition(p, hit, 2.0f, engine::NavMesh::AllAreas)) {
                out = hit.position;
                return true;
            }
        }
        return false;
    }

    void Report(engine::DumpValue& v) const {
        auto* world = GetScene().GetSystem<engine::NavigationWorld>();
        const engine::NavMeshData* mesh = world ? world->Mesh() : nullptr;
        int alive = 0;
        // Counts the agents that still exist; walkers_ keeps entries for those that have gone.
        for (const Walker& w : walkers_) alive += w.agent ? 1 : 0;
        v["agents"] = alive;
        v["onNavMesh"] = world ? world->AgentsOnNavMesh() : 0;
        v["destinations"] = destinations_;
        v["arrivals"] = arrivals_;
        v["failedPaths"] = failedPaths_;
        v["partialPaths"] = partialPaths_;
        v["stuckOver5s"] = stuckAgents_;
        v["stuckNow"] = currentlyStuck_;
        v["maxStuckSeconds"] = maxStuck_;
        // Mesh figures are reported as 0 while there is no mesh, so the dump keeps the same keys.
        v["navMeshPolygons"] = mesh ? mesh->Stats().polygons : 0;
        v["navMeshTiles"] = mesh ? mesh->Stats().tiles : 0;
        v["buildMs"] = buildMs;
    }

    engine::Random rng_;
    std::vector<Walker> walkers_;
    int provider_ = 0;
    int destinations_ = 0, arrivals_ = 0, failedPaths_ = 0, partialPaths_ = 0, stuckAgents_ = 0, currentlyStuck_ = 0;
    float maxStuck_ = 0.0f;

public:
    double buildMs = 0.0;
};

void BuildNavTestScene(engine::Scene& scene) {
    // Gives the areas their names and costs before any geometry refers to them.
    SetUpNavTestAreas();
    NavTestCity city;
    // This and the walkers' seed are drawn from the global generator, in that order, so its state
    // decides both the city and the walks.
    city.seed = engine::Random::Global().NextU32();
    engine::Object* root = scene.CreateObject("City");
    for (const Piece& p : CityPieces(city)) {
        engine::Object* o = scene.CreateObject(p.name, &root->GetTransform());
        o->GetTransform().SetPosition(p.center);
        if (p.volume) {
            // The object already stands at the piece's centre, so the box is centred on its local
            // origin; adding the centre here would shift it twice.
            o->AddComponent<engine::NavMeshAreaModifier>()->SetBox(Vec3(0.0f), p.size, p.area);
        } else {
            o->AddComponent<engine::NavMeshSource>()->SetBox(Vec3(0.0f), p.size, p.area);
        }
    }
    auto* surface = scene.CreateObject("NavMesh")->AddComponent<engine::NavMeshSurface>();
    // Built by the call below instead, because Spawn needs a mesh before this function returns.
    surface->buildOnStart = false;
    if (!surface->BuildNavMesh()) {
        engine::Log::Error("NavTestScene", "The city's navmesh could not be built.");
        // The city objects stay in the scene, but no walkers are made, as there is nothing for
        // them to stand on.
        return;
    }
    auto* walkers = scene.CreateObject("Walkers")->AddComponent<NavTestWalkers>();
    walkers->seed = engine::Random::Global().NextU32();
    walkers->extent = city.Extent();
    walkers->buildMs = surface->LastReport().milliseconds;
    // Comes last: it relies on the build having succeeded and on the seed and extent set above.
    walkers->Spawn(scene, *scene.GetSystem<engine::NavigationWorld>()->Mesh());
}

}  // namespace

void SetUpNavTestAreas() {
    using A = NavTestAreas;
    engine::NavMesh::SetAreaName(A::Sidewalk, "Sidewalk");
    engine::NavMesh::SetAreaName(A::Road, "Road");
    engine::NavMesh::SetAreaName(A::Crosswalk, "Crosswalk");
    engine::NavMesh::SetAreaName(A::Park, "Park");
    engine::NavMesh::SetAreaName(A::MoneyBlock, "User 4 Block");
    engine::NavMesh::SetAreaCost(A::Sidewalk, 1.0f);
    // A metre of road costs as much as three of sidewalk or crosswalk, so routes go round to a
    // crossing unless the way there is too long.
    engine::NavMesh::SetAreaCost(A::Road, 3.0f);
    engine::NavMesh::SetAreaCost(A::Crosswalk, 1.0f);
    engine::NavMesh::SetAreaCost(A::Park, 1.5f);
    // High enough that a route enters such a block mainly when its goal lies there: 10 m across
    // weighs as much as 450 m of sidewalk.
    engine::NavMesh::SetAreaCost(A::MoneyBlock, 45.0f);
}

// Uses the same piece list as the scene, with world centres passed directly since there are no
// objects to carry them.
engine::NavMeshBuildInput MakeNavTestCityInput(const NavTestCity& city) {
    engine::NavMeshBuildInput in;
    for (const Piece& p : CityPieces(city)) {
        if (p.volume) {
            in.AddVolume(engine::NavMeshAreaVolume::Box(p.center, p.size, p.area));
        } else {
            in.AddBox(p.center, p.size, p.area);
        }
    }
    return in;
}

void RegisterNavTestScene() { engine::SceneManager::Register("NavTest", BuildNavTestScene); }

}  // namespace content
