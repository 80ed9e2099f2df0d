// The whole city at a given population, as `harbor --headless --scene World` runs it (the null
// renderer, the UI renderer, every system), with the player on a fixed route: a walk down the
// sidewalk from the start, a drive along the traffic network in a car taken on the spot, and a
// chase on foot at Eliminate (the player kept alive so that the chase lasts). For every
// population scale asked for it prints the people and cars out in the city, the frame and each
// phase (input, physics, navigation, brains, animation, render preparation, UI) as median, 95th
// percentile and worst over the route, the frame per leg of the route, and the same bodies on
// a bare Bullet world and the same agents on a bare Detour crowd for the ratio.
//
//   taskset -c 2 build/release/bench_CityRouteBench --population 1 --population 4 --runs 3
//   taskset -c 2 build/release/bench_CityRouteBench --population 1 --minutes 10
//   taskset -c 2 build/release/bench_CityRouteBench --population 1 --full-physics-cars   (no car is
//       simplified: the figures before far cars drove kinematically)
//
// Frames are timed in the main thread's CPU time (a shared machine's other processes do not
// count); each figure is the median of the runs. --json FILE writes the figures too.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "content/Scenes.h"
#include "engine/Core/Console.h"
#include "engine/Core/Engine.h"
#include "engine/Core/FrameZones.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Transform.h"
#include "engine/Navigation/CrowdBaseline.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Navigation/NavigationWorld.h"
#include "engine/Physics/PhysicsBaseline.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Rendering/Renderer.h"
#include "engine/UI/UiRenderer.h"
#include "game/Core/PlayerIntent.h"
#include "game/Core/StimulusBus.h"
#include "game/NPC/Cops/CopController.h"
#include "game/NPC/Gangsters/GangsterController.h"
#include "game/NPC/Pedestrians/PedestrianController.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/PopulationScale.h"
#include "game/Systems/Pursuit/PursuitVehicleBrain.h"
#include "game/Vehicles/Traffic/TrafficDriver.h"
#include "game/Vehicles/Traffic/TrafficNode.h"
#include "game/Vehicles/Traffic/TrafficPath.h"
#include "game/Vehicles/VehicleController_Wheel.h"

namespace {

constexpr float Dt = 1.0f / 60.0f;
constexpr float FixedStep = 0.02f;
constexpr int Legs = 3;
const char* const LegNames[Legs] = {"walk", "drive", "chase"};

double ThreadMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

struct Series {
    std::vector<double> ms;
    double At(double p) const {
        if (ms.empty()) return 0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[static_cast<size_t>(p * static_cast<double>(s.size() - 1) + 0.5)];
    }
    double Median() const { return At(0.5); }
    double Worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

double MedianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Census {
    int pedestrians = 0, officers = 0, gang = 0, cars = 0, traffic = 0, police = 0, agents = 0, kinematic = 0, pursuit = 0;
};

// One run's figures.
struct RunFigures {
    Census census, chaseEnd;
    float driven = 0;  // metres the car drove (along its way) on the drive
    Series frame;
    Series phase[engine::FramePhaseCount];
    Series leg[Legs];
    double bareBulletMs = 0, bareCrowdMs = 0;  // medians per frame
    double agentFrames = 0;                    // agents on the navmesh, summed over the frames
    double MeanAgents() const { return frame.ms.empty() ? 0.0 : agentFrames / static_cast<double>(frame.ms.size()); }
    int bareBodies = 0, bareAgents = 0;
};

// What the route's player wants, handed to the game every frame after the game's own sampler
// has read the (idle) keyboard and pad, so it is what the player's components see. Presses last
// one frame.
class RouteIntent : public engine::EngineService {
public:
    game::PlayerIntent wanted;
    void BeginFrame() override {
        game::PlayerIntent::Current() = wanted;
        for (bool& p : wanted.presses) p = false;
    }
};

class City {
public:
    explicit City(float scale) {
        engine::Log::SetEcho(false);
        engine::SceneManager::Reset();
        game::PopulationScale::Set(scale);
        engine_ = std::make_unique<engine::Engine>();
        engine::RendererOptions options;
        options.headless = true;
        options.width = 1280;
        options.height = 720;
        engine::Renderer& renderer = engine_->AddService<engine::Renderer>(options);
        engine_->AddService<engine::UiRenderer>(renderer);
        content::RegisterScenes();
        engine::SceneManager::LoadSceneNow("World");
        // After the scene's readers installed the intent sampler, so it comes after it.
        intent_ = &engine_->AddService<RouteIntent>();
        Frame();
        player_ = Scene().FindObjectOfType<game::PlayerState>();
    }
    ~City() {
        game::PlayerIntent::Current().Clear();
        engine_.reset();
        game::StimulusBus::ResetDomainState();
        game::PopulationScale::ResetDomainState();
    }

    engine::Scene& Scene() const { return engine::SceneManager::Active(); }
    void Frame() { engine_->Frame(Dt); }
    double TimedFrame() {
        const double t0 = ThreadMs();
        Frame();
        return ThreadMs() - t0;
    }
    game::PlayerState* Player() const { return player_; }
    game::PlayerIntent& Intent() { return intent_->wanted; }

    Census Count() const {
        Census c;
        engine::Scene& s = Scene();
        c.pedestrians = static_cast<int>(s.FindObjectsOfType<game::PedestrianController>().size());
        c.officers = static_cast<int>(s.FindObjectsOfType<game::CopController>().size());
        c.gang = static_cast<int>(s.FindObjectsOfType<game::GangsterController>().size());
        for (game::VehicleController_Wheel* car : s.FindObjectsOfType<game::VehicleController_Wheel>()) {
            ++c.cars;
            if (car->IsSimplified()) ++c.kinematic;
            if (car->GetComponent<game::TrafficDriver>()) ++c.traffic;
            if (car->GetComponent<game::PursuitVehicleBrain>()) ++c.pursuit, ++c.police;
            else if (car->GetObject().Name().rfind("Car_PoliceCar", 0) == 0) ++c.police;
        }
        for (engine::NavMeshAgent* a : s.FindObjectsOfType<engine::NavMeshAgent>()) c.agents += a->IsOnNavMesh() ? 1 : 0;
        return c;
    }

    // The player's car for the drive: the traffic car nearest to him, taken from its driver.
    game::VehicleController_Wheel* TakeCar() {
        const engine::Vec3 p = player_->GetTransform().Position();
        game::VehicleController_Wheel* best = nullptr;
        float bestD = 1e9f;
        for (game::TrafficDriver* d : Scene().FindObjectsOfType<game::TrafficDriver>()) {
            auto* car = d->GetComponent<game::VehicleController_Wheel>();
            const float dist = car ? glm::distance(car->GetTransform().Position(), p) : 1e9f;
            if (car && !car->IsOccupied() && dist < bestD) bestD = dist, best = car;
        }
        node_ = nullptr;
        if (!best || !best->TryEnter(&player_->GetObject())) return nullptr;
        return best;
    }

    // Steers the car down the traffic network at a city pace, waypoint by waypoint.
    void Drive(game::VehicleController_Wheel& car, engine::Random& rng) {
        game::PlayerIntent& intent = Intent();
        const engine::Transform& t = car.GetTransform();
        if (!node_ || glm::distance(engine::Vec2(t.Position().x, t.Position().z),
                                    engine::Vec2(node_->GetTransform().Position().x, node_->GetTransform().Position().z)) < 6.0f) {
            node_ = NextNode(t, rng);
        }
        intent.throttle = 0.0f;
        intent.steer = 0.0f;
        intent.brake = false;
        if (!node_) return;
        const engine::Vec3 local = t.InverseTransformPoint(node_->GetTransform().Position());
        const float dist = std::max(std::sqrt(local.x * local.x + local.z * local.z), 0.01f);
        intent.steer = std::clamp(2.0f * local.x / dist, -1.0f, 1.0f);
        const float target = std::abs(intent.steer) > 0.4f ? 18.0f : 38.0f;
        intent.throttle = car.SpeedKmh() < target ? 0.7f : 0.0f;
        intent.brake = car.SpeedKmh() > target + 8.0f;
    }

private:
    game::TrafficNode* NextNode(const engine::Transform& car, engine::Random& rng) {
        if (node_) {
            if (auto* path = node_->GetComponentInParent<game::TrafficPath>()) {
                if (game::TrafficNode* n = path->GetNextNode(node_, rng)) return n;
            }
        }
        // The nearest waypoint ahead of the car.
        game::TrafficNode* best = nullptr;
        float bestD = 1e9f;
        for (game::TrafficNode* n : Scene().FindObjectsOfType<game::TrafficNode>()) {
            const engine::Vec3 local = car.InverseTransformPoint(n->GetTransform().Position());
            if (local.z < 4.0f) continue;
            const float d = glm::length(local);
            if (d < bestD) bestD = d, best = n;
        }
        return best;
    }

    std::unique_ptr<engine::Engine> engine_;
    RouteIntent* intent_ = nullptr;
    game::PlayerState* player_ = nullptr;
    game::TrafficNode* node_ = nullptr;
};

struct RouteOptions {
    float walkSeconds = 15, driveSeconds = 20, chaseSeconds = 25;
    float minutes = 0;  // > 0: the route again and again for this long
    bool baseline = true;
    bool carDetail = true;  // far traffic cars kinematic
};

void Record(City& city, RunFigures& out, int leg) {
    const double ms = city.TimedFrame();
    out.frame.ms.push_back(ms);
    out.leg[leg].ms.push_back(ms);
    for (int p = 0; p < engine::FramePhaseCount; ++p) {
        out.phase[p].ms.push_back(engine::FrameZones::Of(static_cast<engine::FramePhase>(p)).lastMs);
    }
    out.agentFrames += city.Scene().GetOrAddSystem<engine::NavigationWorld>().AgentsOnNavMesh();
}

// The same bodies and agents as the city has now, on bare Bullet and a bare Detour crowd, for
// two seconds each (after a second to settle).
void Baselines(City& city, RunFigures& out) {
    engine::Scene& scene = city.Scene();
    {
        engine::PhysicsBaseline bare(engine::PhysicsWorld::Of(scene));
        out.bareBodies = bare.DynamicBodies();
        for (int i = 0; i < 60; ++i) bare.Advance(Dt, FixedStep);
        Series s;
        for (int i = 0; i < 120; ++i) {
            const double t0 = ThreadMs();
            bare.Advance(Dt, FixedStep);
            s.ms.push_back(ThreadMs() - t0);
        }
        out.bareBulletMs = s.Median();
    }
    engine::NavMeshData* mesh = scene.GetOrAddSystem<engine::NavigationWorld>().Mesh();
    if (!mesh) return;
    std::vector<engine::NavMeshAgent*> agents;
    for (engine::NavMeshAgent* a : scene.FindObjectsOfType<engine::NavMeshAgent>()) {
        if (a->IsOnNavMesh()) agents.push_back(a);
    }
    engine::CrowdBaseline crowd(*mesh, static_cast<int>(agents.size()) + 8);
    std::vector<int> ids;
    engine::Random rng(11);
    auto wander = [&](int id, const engine::Vec3& around) {
        engine::NavMeshHit hit;
        const engine::Vec3 at = around + engine::Vec3(rng.Range(-20.0f, 20.0f), 0, rng.Range(-20.0f, 20.0f));
        if (engine::NavMesh::SamplePosition(at, hit, 4.0f, engine::NavMesh::AllAreas)) crowd.RequestMove(id, hit.position);
    };
    for (engine::NavMeshAgent* a : agents) {
        const int id = crowd.AddAgent(a->GetTransform().Position(), a->Radius(), std::max(a->Speed(), 1.0f));
        if (id < 0) continue;
        ids.push_back(id);
        if (a->HasPath()) crowd.RequestMove(id, a->Destination());
        else wander(id, a->GetTransform().Position());
    }
    out.bareAgents = static_cast<int>(ids.size());
    Series s;
    for (int i = 0; i < 180; ++i) {
        const double t0 = ThreadMs();
        for (int id : ids) {
            if (crowd.Idle(id, 0.5f)) wander(id, crowd.Position(id));
        }
        crowd.Update(Dt);
        if (i >= 60) s.ms.push_back(ThreadMs() - t0);
    }
    out.bareCrowdMs = s.Median();
}

RunFigures RunRoute(float scale, const RouteOptions& o) {
    City city(scale);
    RunFigures out;
    game::PlayerState* player = city.Player();
    if (!player) {
        std::fprintf(stderr, "no player in the World\n");
        std::exit(1);
    }
    auto* controller = player->GetComponent<game::FirstPersonController>();
    engine::Console::Execute(o.carDetail ? "cardetail on" : "cardetail off");
    // Fifteen seconds for the zones to fill around the start (a traffic zone brings in at most
    // four cars a visit).
    for (int i = 0; i < 900; ++i) city.Frame();
    out.census = city.Count();
    engine::FrameZones::Reset();
    engine::Random rng(5);
    game::PlayerIntent& intent = city.Intent();
    const engine::Vec3 start = player->GetTransform().Position();
    const float startYaw = player->GetTransform().EulerAngles().y;
    const double until = o.minutes > 0 ? o.minutes * 60.0 : 0.0;
    double simulated = 0;
    do {
        // The walk: down the sidewalk, looking about now and then.
        intent.Clear();
        if (controller) controller->Teleport(start, startYaw);
        for (int f = 0; f < static_cast<int>(o.walkSeconds * 60); ++f) {
            intent.move = {0.0f, 1.0f};
            intent.look = {std::sin(static_cast<float>(f) * 0.02f) * 2.0f, 0.0f};
            Record(city, out, 0);
        }
        // The drive.
        intent.Clear();
        game::VehicleController_Wheel* car = city.TakeCar();
        engine::Vec3 last = car ? car->GetTransform().Position() : engine::Vec3(0.0f);
        for (int f = 0; f < static_cast<int>(o.driveSeconds * 60); ++f) {
            if (car) city.Drive(*car, rng);
            Record(city, out, 1);
            if (car) {
                out.driven += glm::distance(last, car->GetTransform().Position());
                last = car->GetTransform().Position();
            }
        }
        // The chase: out of the car at two stars, on foot with the police behind.
        intent.Clear();
        intent.brake = true;
        for (int f = 0; f < 60; ++f) city.Frame();
        intent.Clear();
        engine::Console::Execute("wanted 2");
        if (car && car->IsOccupied()) {
            intent.presses[static_cast<int>(game::IntentPress::EnterExit)] = true;
            city.Frame();
        }
        player->SetInvulnerableFor(1e6f);
        for (int f = 0; f < static_cast<int>(o.chaseSeconds * 60); ++f) {
            intent.move = {0.0f, 1.0f};
            intent.sprint = true;
            intent.look = {(f / 240) % 2 == 0 ? 1.5f : -1.5f, 0.0f};
            Record(city, out, 2);
        }
        out.chaseEnd = city.Count();
        intent.Clear();
        engine::Console::Execute("wanted 0");
        simulated += static_cast<double>(o.walkSeconds + o.driveSeconds + o.chaseSeconds);
    } while (simulated < until);
    if (o.baseline) Baselines(city, out);
    return out;
}

struct Options {
    std::vector<float> scales;
    int runs = 3;
    RouteOptions route;
    std::string json;
};

Options Parse(int argc, char** argv) {
    Options o;
    auto number = [&](int& i) -> float {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n", argv[i]);
            std::exit(2);
        }
        char* end = nullptr;
        const float v = std::strtof(argv[++i], &end);
        if (!end || *end != '\0' || !std::isfinite(v) || v < 0) {
            std::fprintf(stderr, "'%s' is not a number\n", argv[i]);
            std::exit(2);
        }
        return v;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--population") o.scales.push_back(std::clamp(number(i), 0.0f, game::PopulationScale::MaxScale));
        else if (a == "--runs") o.runs = std::clamp(static_cast<int>(number(i)), 1, 9);
        else if (a == "--minutes") o.route.minutes = std::min(number(i), 120.0f);
        else if (a == "--walk") o.route.walkSeconds = std::min(number(i), 600.0f);
        else if (a == "--drive") o.route.driveSeconds = std::min(number(i), 600.0f);
        else if (a == "--chase") o.route.chaseSeconds = std::min(number(i), 600.0f);
        else if (a == "--no-baseline") o.route.baseline = false;
        else if (a == "--full-physics-cars") o.route.carDetail = false;
        else if (a == "--json" && i + 1 < argc) o.json = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: %s [--population S]... [--runs N] [--minutes M] [--walk S] [--drive S] [--chase S] "
                         "[--no-baseline] [--full-physics-cars] [--json FILE]\n",
                         argv[0]);
            std::exit(2);
        }
    }
    if (o.scales.empty()) o.scales.push_back(1.0f);
    return o;
}

// The median over the runs of one figure.
template <typename F> double Across(const std::vector<RunFigures>& runs, F figure) {
    std::vector<double> v;
    for (const RunFigures& r : runs) v.push_back(figure(r));
    return MedianOf(v);
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    std::string json = "{\"scales\":[";
    double firstFrame = 0, firstNpcCost = 0;
    int firstPeople = 0;
    for (size_t si = 0; si < o.scales.size(); ++si) {
        const float scale = o.scales[si];
        std::vector<RunFigures> runs;
        for (int r = 0; r < o.runs; ++r) runs.push_back(RunRoute(scale, o.route));
        const Census& c = runs.front().census;
        const int people = c.pedestrians + c.officers + c.gang;
        std::printf("\npopulation %.2f: %d pedestrians, %d officers, %d gang members, %d cars (%d traffic, %d police), "
                    "%d agents; %d runs of %zu frames\n",
                    static_cast<double>(scale), c.pedestrians, c.officers, c.gang, c.cars, c.traffic, c.police,
                    c.agents, o.runs, runs.front().frame.ms.size());
        const RunFigures& first = runs.front();
        std::printf("  the car drove %.0f m; at the chase's end %d officers, %d police cars (%d pursuing); "
                    "kinematic cars %d at the start, %d at the chase's end\n",
                    static_cast<double>(first.driven), first.chaseEnd.officers, first.chaseEnd.police, first.chaseEnd.pursuit, c.kinematic,
                    first.chaseEnd.kinematic);
        std::printf("  %-11s %9s %9s %9s\n", "ms", "median", "p95", "worst");
        auto row = [&](const char* name, auto pick) {
            std::printf("  %-11s %9.3f %9.3f %9.3f\n", name, Across(runs, [&](const RunFigures& f) { return pick(f).Median(); }),
                        Across(runs, [&](const RunFigures& f) { return pick(f).At(0.95); }),
                        Across(runs, [&](const RunFigures& f) { return pick(f).Worst(); }));
        };
        row("frame", [](const RunFigures& f) -> const Series& { return f.frame; });
        for (int p = 0; p < engine::FramePhaseCount; ++p) {
            row(engine::FrameZones::Name(static_cast<engine::FramePhase>(p)),
                [p](const RunFigures& f) -> const Series& { return f.phase[p]; });
        }
        for (int l = 0; l < Legs; ++l) {
            row((std::string("leg ") + LegNames[l]).c_str(), [l](const RunFigures& f) -> const Series& { return f.leg[l]; });
        }
        const double frameMed = Across(runs, [](const RunFigures& f) { return f.frame.Median(); });
        const double worst = Across(runs, [](const RunFigures& f) { return f.frame.Worst(); });
        std::printf("  worst / median %.2f\n", frameMed > 0 ? worst / frameMed : 0.0);
        const double physics = Across(runs, [](const RunFigures& f) { return f.phase[1].Median(); });
        const double nav = Across(runs, [](const RunFigures& f) { return f.phase[2].Median(); });
        const int queries = static_cast<int>(engine::FramePhase::NavQueries);
        const double navQueries = Across(runs, [&](const RunFigures& f) { return f.phase[queries].Median(); });
        const double bareBullet = Across(runs, [](const RunFigures& f) { return f.bareBulletMs; });
        const double bareCrowd = Across(runs, [](const RunFigures& f) { return f.bareCrowdMs; });
        if (o.route.baseline) {
            // The crowd against the bare crowd; the brains' path and sampling queries (which a bare
            // crowd does not make) apart, and with them.
            std::printf("  bare Bullet %.3f ms (%d bodies): physics %.2fx; bare Detour crowd %.3f ms (%d agents): "
                        "navigation %.2fx, with the navigation queries %.2fx\n",
                        bareBullet, runs.front().bareBodies, bareBullet > 0 ? physics / bareBullet : 0.0, bareCrowd,
                        runs.front().bareAgents, bareCrowd > 0 ? nav / bareCrowd : 0.0,
                        bareCrowd > 0 ? (nav + navQueries) / bareCrowd : 0.0);
            // The route's agents come and go (the bare crowd has those of its end): per agent too.
            const double agents = Across(runs, [](const RunFigures& f) { return f.MeanAgents(); });
            const double bareAgents = static_cast<double>(runs.front().bareAgents);
            if (agents > 0 && bareAgents > 0 && bareCrowd > 0) {
                std::printf("  per agent: navigation %.1f us (%.0f agents on average), bare crowd %.1f us: %.2fx\n",
                            nav * 1e3 / agents, agents, bareCrowd * 1e3 / bareAgents,
                            (nav / agents) / (bareCrowd / bareAgents));
            }
        }
        // Everything but input, UI and the renderer's own share scales with the people.
        const double npcCost = Across(runs, [&](const RunFigures& f) {
            return f.phase[2].Median() + f.phase[3].Median() + f.phase[4].Median() + f.phase[queries].Median();
        });
        if (si == 0) {
            firstFrame = frameMed;
            firstNpcCost = npcCost;
            firstPeople = people;
        } else if (firstFrame > 0 && firstPeople > 0) {
            std::printf("  against population %.2f: %.2fx the people, %.2fx the frame, %.2fx navigation+brains+animation\n",
                        static_cast<double>(o.scales[0]), static_cast<double>(people) / firstPeople, frameMed / firstFrame,
                        firstNpcCost > 0 ? npcCost / firstNpcCost : 0.0);
        }
        char buf[512];
        std::snprintf(buf, sizeof buf,
                      "%s{\"scale\":%g,\"pedestrians\":%d,\"officers\":%d,\"gang\":%d,\"cars\":%d,\"police\":%d,"
                      "\"frameMedianMs\":%.4f,\"frameWorstMs\":%.4f,\"physicsMs\":%.4f,\"navigationMs\":%.4f,\"navQueriesMs\":%.4f,"
                      "\"bareBulletMs\":%.4f,\"bareCrowdMs\":%.4f}",
                      si ? "," : "", static_cast<double>(scale), c.pedestrians, c.officers, c.gang, c.cars, c.police,
                      frameMed, worst, physics, nav, navQueries, bareBullet, bareCrowd);
        json += buf;
    }
    json += "]}\n";
    if (!o.json.empty()) {
        std::ofstream f(o.json);
        f << json;
        if (!f) {
            std::fprintf(stderr, "could not write %s\n", o.json.c_str());
            return 1;
        }
    }
    return 0;
}
