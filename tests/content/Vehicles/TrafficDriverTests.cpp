// The traffic network and its drivers on the real engine and the World's own car: the weighted
// successor draw and route order, bend speeds, the three sensors (an obstacle stops a cruising
// car and only cuts the throttle of a fleeing one; a person in front stops it), stuck and
// reverse timing, fleeing from gunfire and crashes, honking (never with a siren), a fork that
// keeps its branch, the end of a route, and the player taking the car.
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/Player/PlayerBuilder.h"
#include "content/UI/WorldHud.h"
#include "content/Vehicles/DrivableCar.h"
#include "content/Vehicles/TrafficContent.h"
#include "content/World/GameLayers.h"
#include "engine/Core/Random.h"
#include "engine/Core/Time.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CapsuleCollider.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/Rigidbody.h"
#include "game/Core/PlayerIntent.h"
#include "game/NPC/Pedestrians/StimulusBus.h"
#include "game/Vehicles/IVehicleHornSwitch.h"
#include "game/Vehicles/Traffic/TrafficDriver.h"
#include "game/Vehicles/Traffic/TrafficNode.h"
#include "game/Vehicles/Traffic/TrafficPath.h"
#include "game/Vehicles/Traffic/TrafficZoneAnchor.h"
#include "game/Vehicles/VehicleController_Wheel.h"
#include "TrafficFixture.h"

namespace {

using engine::Vec3;
using game::StimulusType;
using game::TrafficDriver;
using game::TrafficNode;
using game::TrafficPath;
using L = content::GameLayers;

// A horn that remembers what the driver did with it.
class RecordingHorn : public engine::Component, public game::IVehicleHornSwitch {
public:
    // Starts as a plain horn; the honking test sets this to false to stand for a siren.
    bool hornMode = true;
    bool held = false;
    // Counts changes from released to held, not calls, so a driver that repeats SetHornHeld(true)
    // through one honk adds a single press.
    int presses = 0;
    void SetHornHeld(bool h) override {
        if (h && !held) ++presses;
        held = h;
    }
    bool IsHornMode() const override { return hornMode; }
};

// Shared scene helpers. A test builds a route first, then calls Car, which creates the vehicle,
// attaches the driver and fills in the car pointer that Speed() and most checks read.
class TrafficDriverTest : public testing_support::TrafficFixture {
protected:
    void SetUp() override {
        TrafficFixture::SetUp();
        Ground(0, -100, 1, 4);
    }

    // Position is in world space even when there is a parent. A null parent gives a waypoint that
    // belongs to no route, which the off-route cases rely on.
    TrafficNode* Node(engine::Transform* parent, const std::string& name, Vec3 at, float speed = 40.0f) {
        engine::Object* o = Create(name.c_str(), parent);
        o->GetTransform().SetPosition(at);
        auto* n = o->AddComponent<TrafficNode>();
        n->speedLimitKmh = speed;
        return n;
    }
    // A straight route north along x = 0 with waypoints every `step` metres.
    TrafficPath* StraightRoute(int count, float step, bool loop) {
        engine::Object* r = Create("Route");
        auto* p = r->AddComponent<TrafficPath>();
        p->loop = loop;
        // Each waypoint is both a child of the route object and an explicit entry in nodes, in
        // driving order. StraightRoute(4, 30, false) puts them at z = 0, 30, 60 and 90.
        for (int i = 0; i < count; ++i) p->nodes.emplace_back(Node(&r->GetTransform(), "N" + std::to_string(i), {0, 0, step * i}));
        return p;
    }
    // The World's sedan with a traffic driver, standing at `at` facing north.
    TrafficDriver* Car(Vec3 at, TrafficPath* route, TrafficNode* start) {
        engine::Object* o = content::BuildDrivableCar(GetScene(), content::CarModel::Sedan, engine::Color::Red, at, 0.0f);
        auto* d = o->AddComponent<TrafficDriver>();
        d->obstacleMask = content::TrafficSensorMask();
        d->showDebug = true;
        // The zone is null here; a test that needs one calls Initialize again with it.
        d->Initialize(route, start, nullptr);
        // Holds only the car built last, so a test that calls Car twice loses the first one here.
        car = o->GetComponent<game::VehicleController_Wheel>();
        return d;
    }
    // The centre is the middle of the box, so the face toward a car coming from the south lies
    // half the depth nearer: centre z 5 with depth 1 gives a face at 4.5.
    engine::Object* Wall(Vec3 centre, Vec3 size, int layer = L::Default) {
        engine::Object* o = Create("Wall");
        o->SetLayer(layer);
        o->GetTransform().SetPosition(centre);
        o->AddComponent<engine::BoxCollider>(size);
        return o;
    }
    float Speed() const { return car->SpeedKmh(); }

    // Null until Car has run; Speed() must not be called before that.
    game::VehicleController_Wheel* car = nullptr;
};

// ---- the network ----

TEST_F(TrafficDriverTest, WeightedLinksAreDrawnInProportionAndZeroWeightsFallBackToRouteOrder) {
    engine::Object* r = Create("Route");
    auto* path = r->AddComponent<TrafficPath>();
    TrafficNode* a = Node(&r->GetTransform(), "A", {0, 0, 0});
    TrafficNode* b = Node(&r->GetTransform(), "B", {0, 0, 20});
    TrafficNode* c = Node(&r->GetTransform(), "C", {10, 0, 20});
    path->nodes = {a, b, c};
    a->next = {{b, 3}, {c, 1}};
    // A fixed seed makes the draws repeat on every run, so the tolerance below cannot fail by
    // chance from one run to the next.
    engine::Random rng(1234);
    int toB = 0;
    const int draws = 8000;
    for (int i = 0; i < draws; ++i) toB += path->GetNextNode(a, rng) == b ? 1 : 0;
    // Weights 3 and 1 give B a share of 3 / 4. With 8000 draws the standard deviation is about
    // 0.005, so 0.02 leaves roughly four of them.
    EXPECT_NEAR(static_cast<double>(toB) / draws, 0.75, 0.02);

    // Links that cannot be taken: weight 0, negative, or no waypoint.
    a->next = {{b, 0}, {c, -2}, {{}, 5}};
    struct Case {
        bool loop;
        TrafficNode* from;
        TrafficNode* expected;
    };
    // A has only unusable links while B and C have none, and both kinds must fall back to list
    // order. C wraps to A when the route loops; without looping it returns itself, so a caller
    // sees the end of the route as a successor equal to the current waypoint, not as null.
    for (const Case& k : {Case{true, a, b}, Case{true, b, c}, Case{true, c, a}, Case{false, c, c}}) {
        path->loop = k.loop;
        EXPECT_EQ(path->GetNextNode(k.from, rng), k.expected) << k.from->GetObject().Name() << " loop=" << k.loop;
    }
    // Off the route or none at all: some waypoint of this route.
    TrafficNode* stranger = Node(nullptr, "Elsewhere", {100, 0, 0});
    // Odd rounds ask from the stranger, even ones from null. Which waypoint comes back is left
    // open; only membership of the route is required.
    for (int i = 0; i < 20; ++i) {
        TrafficNode* n = path->GetNextNode(i % 2 ? stranger : nullptr, rng);
        EXPECT_TRUE(n == a || n == b || n == c);
    }
    engine::Object* empty = Create("Empty");
    // Null comes back only because there is no waypoint to offer, so callers have to handle it for
    // an empty route.
    EXPECT_EQ(empty->AddComponent<TrafficPath>()->GetNextNode(nullptr, rng), nullptr);
}

TEST_F(TrafficDriverTest, RouteFillsItselfFromItsWaypointsAndAnswersClosestAndHeading) {
    engine::Object* r = Create("Route");
    // Kept inactive while the children are built. Nothing assigns nodes by hand, so the three
    // entries checked after activation were collected by the route itself.
    r->SetActive(false);
    TrafficNode* a = Node(&r->GetTransform(), "A", {0, 0, 0});
    engine::Object* group = Create("Group", &r->GetTransform());
    TrafficNode* b = Node(&group->GetTransform(), "B", {0, 0, 10});
    // B is nested one level deeper and switched off, yet it must still be collected, and in
    // hierarchy order between A and C.
    b->GetObject().SetActive(false);
    TrafficNode* c = Node(&r->GetTransform(), "C", {10, 0, 10});
    auto* path = r->AddComponent<TrafficPath>();
    r->SetActive(true);
    ASSERT_EQ(path->Nodes().size(), 3u);
    EXPECT_EQ(path->Nodes()[0].Get(), a);
    EXPECT_EQ(path->Nodes()[1].Get(), b);
    EXPECT_EQ(path->Nodes()[2].Get(), c);

    // B is about 1.4 m away and C about 9.1 m.
    EXPECT_EQ(path->GetClosestNode({1, 0, 9}), b);
    EXPECT_EQ(path->GetClosestNode({5, 0, 10}), b) << "a tie goes to the earlier waypoint";
    engine::Random rng(7);
    // A has no links, so the heading uses the list-order successor B, straight north of it.
    const Vec3 ab = path->GetForwardForNode(a, rng);
    EXPECT_NEAR(ab.z, 1.0f, 1e-4f);
    // A successor on top of the waypoint gives the waypoint's own forward.
    c->next = {{Node(nullptr, "OnTop", {10, 0.5f, 10.01f}), 1}};
    // The linked waypoint is only 1 cm away on the ground and half a metre up, so it gives no
    // usable heading. Turning C by 90 degrees makes its own forward point along +x, which tells
    // the fallback apart from the default north.
    c->GetTransform().SetRotation(engine::Euler(0, 90, 0));
    const Vec3 own = path->GetForwardForNode(c, rng);
    EXPECT_NEAR(own.x, 1.0f, 1e-4f);
}

// ---- speeds and steering ----

TEST_F(TrafficDriverTest, BendsAndFleeingSetTheTargetSpeed) {
    TrafficPath* route = StraightRoute(2, 30, true);
    // Starts at the second waypoint, 30 m ahead, since the first lies under the car.
    TrafficDriver* d = Car({0, 0, 0}, route, route->Nodes()[1].Get());
    Step(2);
    struct Case {
        float bendDegrees;
        bool flee;
        float maxSpeed;
        float expected;
    };
    // The waypoints carry the default limit of 40 km/h. A 90 degree bend cuts that to 16 and a 40
    // degree one to 28. Fleeing on a straight raises it to 54, which is 1.35 times the limit,
    // unless the car's own maximum of 45 caps it. In the sharp bend a fleeing driver still gets
    // 35.
    for (const Case& k : {Case{0, false, 120, 40}, Case{90, false, 120, 16}, Case{40, false, 120, 28},
                          Case{0, true, 120, 54}, Case{0, true, 45, 45}, Case{90, true, 120, 35}}) {
        car->maxSpeedKmh = k.maxSpeed;
        const float a = k.bendDegrees * engine::Deg2Rad;
        // Angle 0 is north and 90 is east, always 20 m away, so only the direction varies. This
        // works as a bend angle because the car still faces north after two steps.
        const Vec3 aim = car->GetTransform().Position() + Vec3(std::sin(a), 0, std::cos(a)) * 20.0f;
        // The tuning is passed in directly, so the fleeing cases need no change of driver state.
        const auto& tuning = k.flee ? d->fleeTuning : d->cruiseTuning;
        EXPECT_NEAR(d->GetTargetSpeedKmh(aim, tuning), k.expected, 0.05f)
            << "bend " << k.bendDegrees << " flee " << k.flee << " max " << k.maxSpeed;
    }
    // Steering leans toward the aim point and ignores a tiny offset.
    const Vec3 at = car->GetTransform().Position();
    // Five metres across at ten ahead is about 27 degrees off the nose; the sign must follow the
    // side.
    EXPECT_GT(d->ComputeSteerInput(at + Vec3(5, 0, 10), 1.0f), 0.3f);
    EXPECT_LT(d->ComputeSteerInput(at + Vec3(-5, 0, 10), 1.0f), -0.3f);
    // A 0.1 m offset at 10 m is under 0.6 degrees. It must give exactly zero, so the car does not
    // twitch on a straight.
    EXPECT_EQ(d->ComputeSteerInput(at + Vec3(0.1f, 0, 10), 1.0f), 0.0f);
}

TEST_F(TrafficDriverTest, CarFollowsItsRouteAndStopsAtTheEndOfOneThatDoesNotLoop) {
    TrafficPath* route = StraightRoute(4, 30, false);
    TrafficDriver* d = Car({0, 0, -5}, route, route->Nodes()[0].Get());
    // At 40 km/h the 95 m take under nine seconds, which leaves ample time for pulling away,
    // braking and coming to rest.
    StepSeconds(20.0f);
    TrafficNode* last = route->Nodes()[3].Get();
    EXPECT_EQ(d->currentNode.Get(), last);
    EXPECT_TRUE(d->RouteEnded());
    const Vec3 p = car->GetTransform().Position();
    // The car may halt short of the last waypoint or past it, so only a generous radius is
    // required.
    EXPECT_LT(glm::length(engine::Horizontal(p - last->GetTransform().Position())), 15.0f);
    EXPECT_LT(std::fabs(Speed()), 1.0f);
    // It stays put rather than circling the waypoint.
    StepSeconds(4.0f);
    EXPECT_LT(glm::length(engine::Horizontal(car->GetTransform().Position() - p)), 0.5f);
    EXPECT_LT(std::fabs(p.x), 1.0f) << "it drove straight";
}

TEST_F(TrafficDriverTest, AtAForkTheDrawnBranchServesAimAndRoute) {
    engine::Object* r = Create("Route");
    auto* path = r->AddComponent<TrafficPath>();
    TrafficNode* fork = Node(&r->GetTransform(), "Fork", {0, 0, 20});
    TrafficNode* left = Node(&r->GetTransform(), "Left", {-15, 0, 35});
    TrafficNode* right = Node(&r->GetTransform(), "Right", {15, 0, 35});
    TrafficNode* start = Node(&r->GetTransform(), "Start", {0, 0, 0});
    // The list order differs from the order of creation and would lead from the fork to Left; the
    // links set below are what make Right reachable too.
    path->nodes = {start, fork, left, right};
    start->next = {{fork, 1}};
    // Equal weights make either branch a valid result, so the test records the one drawn instead
    // of expecting a particular one.
    fork->next = {{left, 1}, {right, 1}};
    left->next = {{start, 1}};
    right->next = {{start, 1}};
    TrafficDriver* d = Car({0, 0, -3}, path, start);
    // Drive until the fork is current; from then on the branch it will take never changes.
    TrafficNode* branch = nullptr;
    // The limit of 600 steps keeps a car that never arrives from hanging the test; branch then
    // stays null and the assertion below fails.
    for (int i = 0; i < 600 && !branch; ++i) {
        Step();
        if (d->currentNode.Get() == fork) branch = d->UpcomingNode();
    }
    ASSERT_TRUE(branch == left || branch == right);
    for (int i = 0; i < 600 && d->currentNode.Get() == fork; ++i) {
        // Asked again before every step. If each call drew afresh, the answer would flip about
        // half the time and the car would aim at one branch and then take the other.
        ASSERT_EQ(d->UpcomingNode(), branch);
        Step();
    }
    // Also fails if the loop ran out of steps with the fork still current.
    EXPECT_EQ(d->currentNode.Get(), branch);
}

// ---- sensors ----

TEST_F(TrafficDriverTest, ObstacleStopsACruisingCarButOnlyCutsTheThrottleOfAFleeingOne) {
    TrafficPath* route = StraightRoute(3, 40, true);
    TrafficDriver* d = Car({0, 0, 0}, route, route->Nodes()[1].Get());
    Step(3);
    // Open road: neither the car itself nor the ground is an obstacle.
    EXPECT_FALSE(d->DebugHasObstacle());
    EXPECT_GT(d->DebugThrottle(), 0.3f);
    // A wall whose near face the sensor sphere meets after 3.5 m of travel.
    const float face = 1.2f + 3.5f + 0.8f;
    // The box is 1 m deep, so adding half of that puts its near face at 5.5 m. Taking off 1.2 and
    // 0.8 leaves the 3.5 m the sensor should report.
    Wall({0, 1, face + 0.5f}, {6, 2, 1});
    // The driver's debug values are refreshed by stepping, so the new wall shows only after this.
    Step(1);
    EXPECT_TRUE(d->DebugHasObstacle());
    // The tolerance absorbs the little the car has rolled during the first steps.
    EXPECT_NEAR(d->DebugObstacleDistance(), 3.5f, 0.1f);
    EXPECT_TRUE(d->DebugMustStop());
    EXPECT_TRUE(d->DebugBrake());
    EXPECT_EQ(d->DebugThrottle(), 0.0f);

    // At 3.5 m the same wall is now outside the fleeing stop distance, so the brake is released
    // while the throttle stays shut.
    ASSERT_TRUE(d->TriggerFlee());
    Step(1);
    EXPECT_EQ(d->DebugState(), TrafficDriver::TrafficState::Flee);
    EXPECT_FALSE(d->DebugMustStop()) << "fleeing stops only within 3.2 m";
    EXPECT_FALSE(d->DebugBrake());
    EXPECT_EQ(d->DebugThrottle(), 0.0f) << "nearer than the driver's own stop distance";

    // The throttle fades between the driver's stop and brake distances.
    EXPECT_NEAR(d->ComputeThrottleInput(0, 40, false, 6.0f), 0.5f, 1e-4f);
    // Distance 0 means that nothing was seen, not contact; a caller must not pass it for a
    // touching obstacle.
    EXPECT_NEAR(d->ComputeThrottleInput(0, 40, false, 0.0f), 1.0f, 1e-4f) << "no obstacle";
    EXPECT_EQ(d->ComputeThrottleInput(45, 40, false, 0.0f), 0.0f) << "already fast enough";
}

TEST_F(TrafficDriverTest, SideSensorsSteerAwayFromTheBlockedSide) {
    TrafficPath* route = StraightRoute(3, 40, true);
    TrafficDriver* d = Car({0, 0, 0}, route, route->Nodes()[1].Get());
    // With smoothing off, each single call below shows its own steer, and the first result cannot
    // blend into the second.
    d->avoidSteerSmoothing = 0;
    Step(2);
    // A post ahead on the left: only the left sensor sees it.
    engine::Object* post = Wall({-1.6f, 1, 9}, {0.5f, 2, 0.5f});
    const TrafficDriver::Avoidance left = d->ComputeAvoidance(4, 8, 2.2f, 1.0f / 60);
    EXPECT_GT(left.steer, 0.0f);
    post->GetTransform().SetPosition({1.6f, 1, 9});
    // The post was moved by hand with no step in between. Without this the second query could
    // still find it on the left.
    engine::Physics::SyncTransforms();
    const TrafficDriver::Avoidance right = d->ComputeAvoidance(4, 8, 2.2f, 1.0f / 60);
    EXPECT_LT(right.steer, 0.0f);
    // A post beside the lane asks for steering only, not for a stop.
    EXPECT_FALSE(right.mustStop);
}

TEST_F(TrafficDriverTest, CarStopsForSomeoneStandingInItsLane) {
    // The route runs on to z = 120, far past the person at 40, so its end cannot be what stops the
    // car.
    TrafficPath* route = StraightRoute(5, 30, false);
    TrafficDriver* d = Car({0, 0, -5}, route, route->Nodes()[0].Get());
    engine::Object* person = Create("Pedestrian");
    person->SetLayer(L::Character);
    person->GetTransform().SetPosition({0, 0, 40});
    // Raising the centre by half the height puts the capsule's feet on the ground.
    person->AddComponent<engine::CapsuleCollider>(0.3f, 1.8f, engine::CapsuleCollider::Y, Vec3(0, 0.9f, 0));
    float nearest = 1e9f;
    for (int i = 0; i < 60 * 12; ++i) {
        Step();
        // The 2.3 m reach from the car's origin to its front, so this is the gap from the bumper
        // to the person's middle, not to the capsule's surface.
        const float gap = 40.0f - (car->GetTransform().Position().z + 2.3f);
        // The closest approach is tracked over the whole run because the car backs up at times,
        // and its final gap would hide an earlier touch.
        nearest = std::min(nearest, gap);

    }
    // The capsule's radius is 0.3 m, so this leaves at least 0.2 m of clear space.
    EXPECT_GT(nearest, 0.5f) << "the car never reached the person";
    EXPECT_LT(nearest, 8.0f) << "it drove up to them";
    EXPECT_LT(car->GetTransform().Position().z, 36.0f) << "it stays behind them (backing up now and then)";
    EXPECT_LT(std::fabs(car->GetTransform().Position().x), 0.5f) << "no swerving round a person";
    EXPECT_GT(d->StuckSeconds(), 1.0f) << "waiting for someone counts as stuck";
}

// ---- stuck and reverse ----

TEST_F(TrafficDriverTest, BlockedCarBacksUpOnScheduleAndAFleeingOneNever) {
    TrafficPath* route = StraightRoute(3, 40, true);
    TrafficDriver* d = Car({0, 0, 0}, route, route->Nodes()[1].Get());
    // The near face is at 4.5 m, close enough to block the car from the start.
    Wall({0, 1, 5.0f}, {6, 2, 1});
    Step(2);
    std::vector<std::pair<float, float>> reverses;  // start, end
    float throttleWhileBacking = 0.0f;
    const float t0 = engine::Time::GameTime();
    for (int i = 0; i < 60 * 8; ++i) {
        Step();
        const float t = engine::Time::GameTime() - t0;
        if (d->DebugReversing()) {
            // An end of -1 marks a reverse still under way. A new entry opens only when the last
            // one is closed, so a reverse lasting many frames is recorded once.
            if (reverses.empty() || reverses.back().second >= 0) reverses.push_back({t, -1.0f});
            throttleWhileBacking = d->DebugThrottle();
            EXPECT_EQ(d->DebugSteer(), 0.0f);
            EXPECT_FALSE(d->DebugBrake());
        } else if (!reverses.empty() && reverses.back().second < 0) {
            reverses.back().second = t;
        }
    }
    // An assertion that ends the test, since the checks below index the first two entries. A
    // second entry also proves that the first has an end time.
    ASSERT_GE(reverses.size(), 2u);
    EXPECT_NEAR(reverses[0].first, 1.2f, 0.1f);
    EXPECT_NEAR(reverses[0].second - reverses[0].first, 1.2f, 0.05f);
    EXPECT_NEAR(throttleWhileBacking, -0.6f, 1e-4f);
    // Measured from the end of one reverse to the start of the next; 0.02 s allows for one frame
    // of rounding. The second can start at about 1.2 + 1.2 + 2.0 = 4.4 s, well inside the eight
    // seconds.
    EXPECT_GE(reverses[1].first - reverses[0].second, 2.0f - 0.02f) << "the cooldown holds";

    // A fleeing car holds still instead.
    d->fleeDuration = 100;
    d->nextFleeAllowed = 0;
    ASSERT_TRUE(d->TriggerFlee());
    for (int i = 0; i < 60 * 5; ++i) {
        Step();
        ASSERT_FALSE(d->DebugReversing()) << "frame " << i;
    }
    // The timer must not build up while fleeing; otherwise the car could back up as soon as it
    // calms down.
    EXPECT_EQ(d->stuckTimer, 0.0f);
}

// ---- fleeing ----

TEST_F(TrafficDriverTest, GunfireAndCrashesNearbyMakeTheDriverFlee) {
    TrafficPath* route = StraightRoute(3, 40, true);
    TrafficDriver* d = Car({0, 0, 0}, route, route->Nodes()[1].Get());
    Step(2);
    engine::Transform& self = car->GetTransform();
    // Serves only as the source of the events; where each one happens is given by its own offset
    // from the car.
    engine::Object* shooter = Create("Shooter");
    struct Case {
        const char* what;
        StimulusType type;
        Vec3 offset;
        float radius;
        engine::Transform* source;
        bool flees;
    };
    // Each refused case breaks one condition: the source is the car itself, 30 m exceeds a radius
    // of 25, the type is not one that scares drivers, or the radius is zero. The last two are in
    // range, and the explosion shows that a source is not needed.
    const Case cases[] = {
        {"its own crash", StimulusType::Impact, {0, 0, 2}, 10, &self, false},
        {"out of earshot", StimulusType::Gunshot, {0, 0, 30}, 25, &shooter->GetTransform(), false},
        {"a threat", StimulusType::Threat, {0, 0, 5}, 25, &shooter->GetTransform(), false},
        {"no radius", StimulusType::Gunshot, {0, 0, 5}, 0, &shooter->GetTransform(), false},
        {"gunshot", StimulusType::Gunshot, {0, 0, 20}, 25, &shooter->GetTransform(), true},
        {"explosion", StimulusType::Explosion, {10, 0, 0}, 15, nullptr, true},
    };
    for (const Case& k : cases) {
        // State and cooldown are both reset for each case; otherwise an earlier flee could pass
        // for a reaction, or its cooldown could hide one.
        d->state = TrafficDriver::TrafficState::Cruise;
        d->nextFleeAllowed = 0;
        game::StimulusBus::Raise(game::StimulusEvent(k.type, self.Position() + k.offset, k.radius, k.source));
        // Checked without a step, so the bus must reach the driver within Raise itself.
        EXPECT_EQ(d->state == TrafficDriver::TrafficState::Flee, k.flees) << k.what;
    }
    // Four seconds of fleeing, then back to cruising; a second shot during the cooldown is
    // ignored, one after it extends the flee.
    d->state = TrafficDriver::TrafficState::Cruise;
    d->nextFleeAllowed = 0;
    const float start = engine::Time::GameTime();
    game::StimulusBus::Raise(game::StimulusEvent(StimulusType::Gunshot, self.Position(), 25, &shooter->GetTransform()));
    EXPECT_NEAR(d->fleeUntil - start, 4.0f, 1e-4f);
    StepSeconds(0.5f);
    game::StimulusBus::Raise(game::StimulusEvent(StimulusType::Gunshot, self.Position(), 25, &shooter->GetTransform()));
    // Half a second in, an accepted shot would have moved the end to 4.5 s after the start.
    EXPECT_NEAR(d->fleeUntil - start, 4.0f, 1e-4f);
    StepSeconds(1.0f);
    const float again = engine::Time::GameTime();
    game::StimulusBus::Raise(game::StimulusEvent(StimulusType::Gunshot, self.Position(), 25, &shooter->GetTransform()));
    // At 1.5 s the cooldown is over, so the end moves to about 5.5 s after the first shot: four
    // seconds from the new shot, not added to the time left.
    EXPECT_NEAR(d->fleeUntil - again, 4.0f, 1e-4f);
    // 3.9 s and then 0.3 s more bracket the four second mark from both sides.
    StepSeconds(3.9f);
    EXPECT_EQ(d->state, TrafficDriver::TrafficState::Flee);
    StepSeconds(0.3f);
    EXPECT_EQ(d->state, TrafficDriver::TrafficState::Cruise);
    EXPECT_GT(Speed(), 20.0f) << "fleeing drove it off fast";

    // Crashes: a hard one, not a scrape.
    d->nextFleeAllowed = 0;
    // The cooldown was cleared just before, so this hit is refused for its strength alone. The
    // threshold lies between 5.0 and 6.5.
    d->HandleImpact(5.0f);
    EXPECT_EQ(d->state, TrafficDriver::TrafficState::Cruise);
    d->HandleImpact(6.5f);
    EXPECT_EQ(d->state, TrafficDriver::TrafficState::Flee);
}

TEST_F(TrafficDriverTest, DriverHonksAtObstaclesWithAHornButNeverWithASiren) {
    for (bool siren : {false, true}) {
        TrafficPath* route = StraightRoute(3, 60, true);
        // The first car and its wall are still in the scene, so the second pass runs 40 m to the
        // side, out of their way.
        const float x = siren ? 40.0f : 0.0f;
        // StraightRoute builds along x = 0, so the waypoints are moved over to the car's lane.
        for (const auto& n : route->Nodes()) n->GetTransform().SetPosition(n->GetTransform().Position() + Vec3(x, 0, 0));
        TrafficDriver* d = Car({x, 0, 0}, route, route->Nodes()[1].Get());
        auto* horn = car->GetObject().AddComponent<RecordingHorn>();
        horn->hornMode = !siren;
        // The horn is added after Car has initialised the driver, so it is handed over explicitly.
        d->horn = horn;
        Wall({x, 1, 30}, {6, 2, 1});
        StepSeconds(6.0f);
        if (siren) {
            EXPECT_EQ(horn->presses, 0);
            // The driver's own count must be zero as well: it does not attempt a honk, rather than
            // having one ignored by the siren.
            EXPECT_EQ(d->HonkCount(), 0);
        } else {
            EXPECT_GE(horn->presses, 1);
            EXPECT_LE(horn->presses, 2) << "three seconds between honks";
            EXPECT_FALSE(horn->held) << "each honk is let go";
        }
    }
}

// ---- the player takes the car ----

TEST_F(TrafficDriverTest, PlayerTakingTheCarDetachesItFromTrafficForGood) {
    content::BuildWorldHud(GetScene());
    engine::Object* player = content::BuildPlayer(GetScene(), {4, 0.05f, 0}, 0.0f);
    TrafficPath* route = StraightRoute(3, 40, true);
    engine::Object* zoneObject = Create("Zone");
    auto* zone = zoneObject->AddComponent<game::TrafficZoneAnchor>();
    TrafficDriver* d = Car({0, 0, 0}, route, route->Nodes()[1].Get());
    // Car passed no zone, so the driver is initialised again with one before it is registered
    // there.
    d->Initialize(route, route->Nodes()[1].Get(), zone);
    zone->Register(d);
    Step(10);
    // Shows that traffic really was in control, so the false expected after entry is a change.
    ASSERT_TRUE(car->AIControlEnabled());
    ASSERT_TRUE(car->TryEnter(player));
    EXPECT_TRUE(d->IsDetached());
    EXPECT_FALSE(d->Enabled());
    EXPECT_FALSE(car->AIControlEnabled());
    // A detached car must leave the zone's count, or it would go on taking up a place in traffic.
    EXPECT_EQ(zone->ActiveCount(), 0);
    EXPECT_EQ(d->path.Get(), nullptr);
    EXPECT_EQ(d->currentNode.Get(), nullptr);
    car->ExitVehicle();
    // Getting out and then switching the driver on by hand are both tried, and neither may return
    // the car to traffic.
    d->SetEnabled(true);
    // The steps give the driver the chance to switch itself off again.
    Step(5);
    EXPECT_FALSE(d->Enabled()) << "a detached driver stays off";
    EXPECT_FALSE(car->AIControlEnabled());
}

}  // namespace
