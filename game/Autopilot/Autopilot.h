#pragma once
// The autopilot (`harbor --autopilot [seconds]`): a reckless player for chaos runs. It plays only
// as a player can, through the per-frame player intent (it is the intent sampler's extra
// source: walking, looking, firing, driving, pausing, the map) and through the pointer the UI
// reads (menu buttons, the settings screen, dialogs, the recovery choice). It never types a
// console command.
//
// It does one activity at a time, picked with its own generator seeded by --seed, and every
// activity has a time limit, so nothing holds it for good: wander, pick up coins, fight people
// and officers, brawl where an officer sees it, steal a car and drive it into things, shop, give
// itself up to the police, pause and change settings and the language, open the map. A death
// or an arrest is answered with the recovery choice, paid or free at random.
//
// Units: unscaled seconds for its timers (they run while the game is paused), metres, degrees.
// Whatever it keeps across frames is a Ref. It looks around (a walk over the scene) four times
// a second at most, one kind of thing at a time, so it costs the frame little.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/Core/Engine.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Random.h"
#include "engine/Core/Ref.h"
#include "engine/Navigation/NavMesh.h"
#include "game/Autopilot/AutopilotMenus.h"
#include "game/Autopilot/AutopilotPointer.h"
#include "game/Autopilot/AutopilotStats.h"
#include "game/Autopilot/RunMonitor.h"
#include "game/Systems/PlayerIntentSampler.h"

namespace engine {
class Object;
class Scene;
}  // namespace engine

namespace game {

class PauseManager;
class PlayerInteractor;
class PlayerState;
class VehicleController_Wheel;
struct CrimeEvent;

class Autopilot final : public engine::EngineService, public IntentSource {
public:
    enum class Activity : std::uint8_t {
        Idle, Menu, Wander, Coins, Fight, Brawl, StealCar, Drive, Shop, Surrender, Faction, Save, Pause, Map,
        Recover, Count
    };
    static const char* ActivityName(Activity a);

    // Registers itself as the intent sampler's extra source and listens to the crimes.
    explicit Autopilot(std::uint64_t seed);
    ~Autopilot() override;
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    // The pointer backend the app's input service polls.
    engine::InputBackend& Pointer() { return pointer_; }
    const AutopilotStats& GetStats() const { return stats_; }
    Activity CurrentActivity() const { return activity_; }

    void AddIntent(PlayerIntent& intent) override;
    // Times the frame that just ended and reads the memory now and then.
    void BeginFrame() override;
    const RunMonitor& Monitor() const { return monitor_; }

private:
    struct Target {
        engine::Ref<engine::Object> object;
        engine::Vec3 position{0.0f};
    };

    void Act(const char* what);
    void Press(PlayerIntent& in, IntentPress p, const char* what);
    void Start(Activity a, float seconds);
    void PickActivity();
    void Observe(PlayerState& player);
    void Sense(engine::Scene& scene);
    void SensePeople(engine::Scene& scene);
    void SenseShops(engine::Scene& scene);

    // Moving and aiming on foot.
    float YawError(const engine::Vec3& point) const;
    float AimAt(PlayerIntent& in, const engine::Vec3& point);
    void LevelView(PlayerIntent& in);
    bool GoTo(PlayerIntent& in, const engine::Vec3& target, float arriveWithin, bool sprint);
    engine::Object* ReachAndLook(PlayerIntent& in, const Target& seen, float reach);
    void OnFoot(PlayerIntent& in);
    void FightStep(PlayerIntent& in, bool melee);
    void DriveStep(PlayerIntent& in);
    float DegreesPerLookUnit() const;

    AutopilotPointer pointer_;
    engine::Random rng_;
    AutopilotStats stats_;
    AutopilotMenus menus_{pointer_, rng_, stats_};
    RunMonitor monitor_;
    std::chrono::steady_clock::time_point lastFrameStart_{};
    bool timing_ = false;
    std::string timedScene_;
    int excludeFrames_ = 0;
    bool held_ = false;  // the last frame's time, counted one frame later
    double heldMs_ = 0.0;
    bool heldExcluded_ = false;
    float heldAt_ = 0.0f;
    const char* heldDoing_ = "";
    engine::EventHandle crimeHandle_ = 0;
    engine::EventHandle sceneLoadedHandle_ = 0;
    engine::EventHandle noticeHandle_ = 0;
    std::string saveResultSeen_;
    long long loads_ = 0;  // scenes loaded since the start (the same one again included)
    long long loadsSeenByPilot_ = 0;
    long long loadsSeenByMonitor_ = 0;
    int dumpProvider_ = 0;

    std::string sceneName_;
    Activity activity_ = Activity::Idle;
    float startedAt_ = 0.0f;
    float activityEnd_ = 0.0f;
    float now_ = 0.0f;
    float nextSense_ = 0.0f;
    int senseTurn_ = 0;
    int languageSeen_ = -1;
    bool waitingRecovery_ = false;
    int pendingFlow_ = 0;  // the recovery flow last seen: 0 none, else death or arrest
    int factionSeen_ = 0;  // the player's faction last seen (NpcFaction)

    engine::Ref<PlayerState> player_;
    engine::Ref<PlayerInteractor> interactor_;
    engine::Ref<PauseManager> pause_;
    float nextPauseLookup_ = 0.0f;
    engine::Vec3 position_{0.0f};

    // What it sees, refreshed by Sense.
    std::vector<Target> people_;  // living NPCs, nearest first
    std::vector<Target> cops_;
    Target freeCar_;              // an unoccupied car's enter point
    Target coin_;
    Target shopItem_;
    Target joinPoint_;            // a faction's join point, either of them
    Target savePoint_;

    // The activity's own state.
    Target target_;
    engine::Vec3 goal_{0.0f};
    bool goalSet_ = false;
    float nextPress_ = 0.0f;
    float nextReload_ = 0.0f;
    int presses_ = 0;

    // Path following and the stuck check.
    engine::NavMeshPath path_;
    engine::Vec3 pathGoal_{1e9f};
    size_t corner_ = 0;
    float nextPath_ = 0.0f;
    engine::Vec3 stuckFrom_{0.0f};
    float stuckCheckAt_ = 0.0f;
    float unstickUntil_ = 0.0f;
    engine::Vec2 unstickMove_{0.0f};
    float unstickTurn_ = 0.0f;  // degrees a second while getting unstuck
    int stuckCount_ = 0;        // in this activity
    int stuckStreak_ = 0;       // checks in a row that found it stuck, across activities

    // Driving.
    engine::Ref<VehicleController_Wheel> car_;
    engine::Vec3 driveGoal_{0.0f};
    float nextDriveGoal_ = 0.0f;
    float slowSince_ = -1.0f;
    float reverseUntil_ = 0.0f;
    bool leaving_ = false;
};

}  // namespace game
