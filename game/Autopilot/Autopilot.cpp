/*
 * Plays the game without a human by filling in a PlayerIntent each time AddIntent is called, while
 * counting what happens for the state dump. Sense and its helpers cache nearby targets at
 * intervals, PickActivity draws a weighted random activity from them, and OnFoot or DriveStep
 * turns that activity into looks, moves and presses. The steps share now_, position_ and target_,
 * so AddIntent refreshes the first two before anything else acts. A step says it is done by
 * setting activityEnd_ to now_, and the next call on foot then picks again. BeginFrame stands
 * apart from this: it times frames and samples memory, leaving out the frames around a load or
 * save.
 */
#include "game/Autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"
#include "engine/Platform/Application.h"
#include "engine/Rendering/Camera.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/CameraSystem/FirstPersonView.h"
#include "game/Core/CrimeEvent.h"
#include "game/Core/GameEvents.h"
#include "game/Economy/MoneyPickup.h"
#include "game/Interaction/DoorInteractable.h"
#include "game/Interaction/FactionJoinPoint.h"
#include "game/Interaction/SavePointInteractable.h"
#include "game/Interaction/LootPickup.h"
#include "game/Interaction/VehicleEnterPoint.h"
#include "game/Interaction/WeaponPickup.h"
#include "game/Localization/LocalizationService.h"
#include "game/NPC/Cops/CopController.h"
#include "game/NPC/NpcHealth.h"
#include "game/Player/PlayerInteractor.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/Save/SaveGameService.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/UI/Notifications/UserNotificationRequest.h"
#include "game/UI/Menu/PauseManager.h"
#include "game/Vehicles/VehicleController_Wheel.h"

namespace game {
namespace {

using engine::Vec2;
using engine::Vec3;

// One look (a walk over the scene) every quarter second: every other one for people, so twice
// a second; in between, in turn, for cars, coins and the shop counters, which move less or not
// at all, each every second and a half.
constexpr float SenseInterval = 0.25f;
// Reach in metres for people, officers and coins. Cars have their own, longer reach in Sense, and
// shop items, save points and join points are taken at whatever distance.
constexpr float SightRange = 60.0f;

// Distance on the ground plane, with height ignored, so a target on a slope or a point at chest
// height still counts as reached.
float Horizontal(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// Brings an angle to the range -180 to 180, so that a turn goes the short way round: a yaw of 100
// minus one of -90 gives 190, which becomes -170. The loops suit differences of two yaws, which
// need one pass at most.
float WrapDegrees(float d) {
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d;
}

// Yaw in degrees measured from +z towards +x: (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
float YawOf(const Vec3& dir) { return glm::degrees(std::atan2(dir.x, dir.z)); }
// Positive looks down, as the camera's pitch does.
float PitchOf(const Vec3& dir) {
    // The length test avoids dividing by zero when the point lies on the camera, and the clamp
    // keeps rounding from pushing asin outside its domain, which would give NaN. For (0, -1, 1)
    // the ratio is about -0.707, so the result is 45, looking down.
    const float len = glm::length(dir);
    return len > 1e-4f ? -glm::degrees(std::asin(std::clamp(dir.y / len, -1.0f, 1.0f))) : 0.0f;
}

// Null while there is no main camera. Each caller handles that itself: YawError answers 0, AimAt
// answers 180 and LevelView does nothing.
engine::Transform* CameraTransform() {
    engine::Camera* cam = engine::Camera::Main();
    return cam ? &cam->GetObject().GetTransform() : nullptr;
}

// Compares the positions stored in the items, not those of the objects, so it works even when an
// object has gone since it was seen.
template <typename T>
void SortByDistance(std::vector<T>& items, const Vec3& from) {
    std::sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        return glm::distance(a.position, from) < glm::distance(b.position, from);
    });
}

}  // namespace

// These names are more than log text: they are also the keys of stats_.activities, the activity in
// the state dump and the label given to each timed frame. Renaming one changes all of these
// outputs.
const char* Autopilot::ActivityName(Activity a) {
    switch (a) {
        case Activity::Idle: return "Idle";
        case Activity::Menu: return "Menu";
        case Activity::Wander: return "Wander";
        case Activity::Coins: return "Coins";
        case Activity::Fight: return "Fight";
        case Activity::Brawl: return "Brawl";
        case Activity::StealCar: return "StealCar";
        case Activity::Drive: return "Drive";
        case Activity::Shop: return "Shop";
        case Activity::Surrender: return "Surrender";
        case Activity::Faction: return "Faction";
        case Activity::Save: return "Save";
        case Activity::Pause: return "Pause";
        case Activity::Map: return "Map";
        case Activity::Recover: return "Recover";
        case Activity::Count: break;
    }
    return "Unknown";
}

Autopilot::Autopilot(std::uint64_t seed) : rng_(seed) {
    PlayerIntentSampler::SetExtraSource(this);
    // The handler just raises a counter. BeginFrame and AddIntent each keep their own last seen
    // value of it, so both notice the load, whichever runs first, and a reload of a scene with the
    // same name is noticed too.
    sceneLoadedHandle_ = engine::SceneManager::SceneLoaded().Subscribe([this](engine::Scene&) { ++loads_; });
    // A save is counted when the game says it was made.
    noticeHandle_ = events::Notifications().Subscribe([this](const UserNotificationRequest& r) {
        if (r.Type == UserNotificationType::SaveSuccess) ++stats_.saves;
    });
    // The offender is resolved first, and then only the player's crimes count, in total and by
    // type. A crime without a resolvable offender is ignored.
    crimeHandle_ = events::Crimes().Subscribe([this](const CrimeEvent& crime) {
        engine::Object* offender = WantedSystem::ResolveOffender(crime.offender.Get());
        if (!offender || !WantedSystem::IsPlayer(offender)) return;
        ++stats_.crimeCount;
        ++stats_.crimes[CrimeTypeName(crime.type)];
    });
    dumpProvider_ = engine::StateDump::AddProvider("autopilot", [this](engine::DumpValue& root) {
        auto& d = root["autopilot"];
        d["activity"] = ActivityName(activity_);
        stats_.Dump(d);
        d["clicks"] = static_cast<long long>(pointer_.Clicks());
        monitor_.Dump(d);
    });
}

// The handlers and the dump provider capture this, so each has to be removed before the object
// goes. The extra source is cleared only if it is still this one: a second Autopilot made later
// has taken the slot and must keep it.
Autopilot::~Autopilot() {
    if (PlayerIntentSampler::ExtraSource() == this) PlayerIntentSampler::SetExtraSource(nullptr);
    events::Crimes().Unsubscribe(crimeHandle_);
    engine::SceneManager::SceneLoaded().Unsubscribe(sceneLoadedHandle_);
    events::Notifications().Unsubscribe(noticeHandle_);
    engine::StateDump::RemoveProvider(dumpProvider_);
}

void Autopilot::Press(PlayerIntent& in, IntentPress p, const char* what) {
    in.presses[static_cast<size_t>(p)] = true;
    stats_.Act(what);
}

// Resets whatever belongs to one activity. Since target_ is cleared here, a caller that already
// knows its target has to set it after this call. The far-off pathGoal_ makes GoTo ask for a new
// path at once, and a negative slowSince_ means the car is not slow. stuckStreak_ is left alone on
// purpose of its rule: only progress in GoTo clears it.
void Autopilot::Start(Activity a, float seconds) {
    activity_ = a;
    startedAt_ = now_;
    activityEnd_ = now_ + seconds;
    engine::Log::Info("Autopilot", engine::Str("{} at {} s", ActivityName(a), now_));
    ++stats_.activities[ActivityName(a)];
    target_ = {};
    goalSet_ = false;
    presses_ = 0;
    nextPress_ = now_;
    stuckCount_ = 0;
    stuckCheckAt_ = now_ + 2.0f;
    stuckFrom_ = position_;
    pathGoal_ = Vec3(1e9f);
    leaving_ = false;
    slowSince_ = -1.0f;
}

// ---------------------------------------------------------------------------------------------
// The frame

void Autopilot::BeginFrame() {
    // Example of the holding back: a load noticed at the start of frame 10 marks frame 8, still
    // held, as excluded and reports it. Frame 9 is then held with excludeFrames_ at 2 and frame 10
    // with it at 1, both excluded, and frame 11 counts again. While loading goes on the count is
    // set back to 2 each frame.
    const auto start = std::chrono::steady_clock::now();
    const float seconds = engine::Time::UnscaledTime();
    // A load shows as a new active scene (or one loading) at the start of a frame. The frames
    // around it are not counted: the one before (a load may begin inside it), the one that
    // just ended and the next (the new scene's first, where everything starts). So a frame is
    // held back one frame before it is counted.
    const std::string& scene = engine::SceneManager::Active().Name();
    const bool loading = scene != timedScene_ || loadsSeenByMonitor_ != loads_ || engine::SceneManager::IsLoading();
    if (loading) {
        timedScene_ = scene;
        loadsSeenByMonitor_ = loads_;
        excludeFrames_ = 2;
        heldExcluded_ = true;
    }
    // The first call has no earlier start to measure from, so it merely stores one. The second
    // call holds the first duration, and the third is the first to report to the monitor.
    if (timing_) {
        if (held_) monitor_.Frame(heldMs_, heldExcluded_, heldAt_, heldDoing_);
        held_ = true;
        heldMs_ = std::chrono::duration<double, std::milli>(start - lastFrameStart_).count();
        heldExcluded_ = excludeFrames_ > 0;
        heldAt_ = seconds;
        heldDoing_ = ActivityName(activity_);
        if (excludeFrames_ > 0) --excludeFrames_;
    }
    timing_ = true;
    lastFrameStart_ = start;
    if (seconds >= monitor_.NextSampleAt()) monitor_.Memory(seconds, engine::Application::ResidentMemoryBytes());
}

void Autopilot::AddIntent(PlayerIntent& in) {
    // From here on the first condition that holds owns the frame and returns: a click under way,
    // no player yet, a dialog, the recovery choice, the map, the pause menu, driving, then a
    // player who can't move. Walking comes last. Unscaled time keeps the timers running while the
    // game is paused.
    now_ = engine::Time::UnscaledTime();
    engine::Scene& scene = engine::SceneManager::Active();
    // A new scene, or the same one loaded again (a save loaded from the pause menu).
    if (scene.Name() != sceneName_ || loadsSeenByPilot_ != loads_) {
        sceneName_ = scene.Name();
        loadsSeenByPilot_ = loads_;
        player_ = {};
        interactor_ = {};
        pause_ = {};
        nextPauseLookup_ = 0.0f;
        // What it saw belongs to the scene that went: look again before acting on anything.
        people_.clear();
        cops_.clear();
        freeCar_ = coin_ = shopItem_ = joinPoint_ = savePoint_ = target_ = {};
        senseTurn_ = 0;
        nextSense_ = now_;
        car_ = {};
        activity_ = Activity::Idle;
        menus_.SceneChanged(now_);
    }
    const int language = static_cast<int>(LocalizationService::CurrentLanguage());
    // With a negative languageSeen_ there is nothing to compare with, so the first reading is
    // stored without counting as a switch. This and the scene check stand before the pointer test
    // so that a change during a click is not missed.
    if (languageSeen_ >= 0 && language != languageSeen_) ++stats_.languageSwitches;
    languageSeen_ = language;
    if (pointer_.Busy()) return;  // a click is under way: the hand is on the mouse

    // Looked up again on each call until a player exists. The interactor is searched for only at
    // that moment and may be missing, which is why its users test it for null.
    if (!player_) {
        player_ = scene.FindObjectOfType<PlayerState>();
        if (player_) interactor_ = player_->GetObject().GetComponentInChildren<PlayerInteractor>();
    }
    PlayerState* player = player_.Get();
    if (!player) {
        // The boot logo, or the menu scene.
        if (menus_.MenuShown(scene, now_)) {
            if (activity_ != Activity::Menu) Start(Activity::Menu, 0.0f);
            menus_.VisitStep(scene, false, now_);
        }
        return;
    }
    // Has to come before Sense and the steps, which measure all their distances from position_.
    position_ = player->GetObject().GetTransform().Position();
    Observe(*player);
    if (now_ >= nextSense_) {
        nextSense_ = now_ + SenseInterval;
        Sense(scene);
    }

    if (menus_.ClickDialog(scene, now_)) return;
    if (player->IsWaitingForRecoveryChoice()) {
        if (activity_ != Activity::Recover) {
            Start(Activity::Recover, 0.0f);
            menus_.BeginRecovery(now_);
        }
        menus_.RecoverStep(scene, now_);
        return;
    }
    // While the scene has no PauseManager, the search over it is repeated every two seconds at
    // most instead of every frame.
    if (!pause_ && now_ >= nextPauseLookup_) {
        pause_ = scene.FindObjectOfType<PauseManager>();
        nextPauseLookup_ = now_ + 2.0f;
    }
    const PauseManager* pause = pause_.Get();
    if (pause && pause->IsWorldMapOpen()) {
        // Look at the map a moment, then close it.
        if (activity_ != Activity::Map) Start(Activity::Map, rng_.Range(1.0f, 2.5f));
        // A map the pilot opened itself is already Activity::Map and stays until the 5 seconds
        // from PickActivity are over; one found open otherwise gets 1 to 2.5 seconds. Moving the
        // end by a second repeats the press once a second for as long as the map stays open.
        if (now_ >= activityEnd_) {
            Press(in, IntentPress::MapToggle, "closeMap");
            activityEnd_ = now_ + 1.0f;
        }
        return;
    }
    if (pause && pause->IsPaused()) {
        if (activity_ != Activity::Pause && activity_ != Activity::Menu) Start(Activity::Menu, 0.0f);
        menus_.VisitStep(scene, true, now_);
        return;
    }
    menus_.EndVisit();
    // These three belong to screens handled above. With none of them showing, Idle makes the pick
    // further down run at once instead of waiting for the old end time.
    if (activity_ == Activity::Pause || activity_ == Activity::Map || activity_ == Activity::Recover) {
        activity_ = Activity::Idle;
    }

    // Being at the wheel is what proves a theft: it counts when the activity was StealCar at the
    // moment driving began. Setting nextDriveGoal_ to now_ makes DriveStep choose a goal in this
    // same frame.
    if (player->Mode() == PlayerMode::Driving) {
        if (activity_ != Activity::Drive) {
            if (activity_ == Activity::StealCar) ++stats_.carsStolen;
            Start(Activity::Drive, rng_.Range(8.0f, 25.0f));
            nextDriveGoal_ = now_;
        }
        DriveStep(in);
        return;
    }
    if (!player->CanMove()) return;  // a sequence or a ragdoll moment: hands off
    if (activity_ == Activity::Drive) activity_ = Activity::Idle;
    // The new activity takes its first step in the same frame. Menu counts as idle here because it
    // was started with no duration and ends when the menu closes.
    if (activity_ == Activity::Idle || activity_ == Activity::Menu || now_ >= activityEnd_) PickActivity();
    OnFoot(in);
}

void Autopilot::Observe(PlayerState& player) {
    // A load is counted when the save service applied one (a prepare comes between two).
    const std::string& result = SaveGameService::LastResult();
    if (result != saveResultSeen_) {
        if (result == "LoadApplied") ++stats_.loads;
        saveResultSeen_ = result;
    }
    const int faction = static_cast<int>(player.Faction());
    // Counts changes, not states. A change to Civilian is a loss and a change to another faction a
    // join, so going straight from one faction to another adds one join and no loss.
    if (faction != factionSeen_) {
        if (faction == static_cast<int>(NpcFaction::Civilian)) {
            ++stats_.factionLosses;
        } else {
            ++stats_.factionJoins;
        }
        factionSeen_ = faction;
    }
    const int flow = static_cast<int>(player.PendingRecoveryFlow());
    // Comparing with the last flow counts a death or arrest once, though the flow stays pending
    // for many frames. Its return to another value counts nothing but lets the next one count.
    if (flow != pendingFlow_) {
        if (flow == static_cast<int>(RecoveryFlowType::Death)) ++stats_.deaths;
        if (flow == static_cast<int>(RecoveryFlowType::Arrest)) ++stats_.arrests;
        pendingFlow_ = flow;
    }
}

void Autopilot::Sense(engine::Scene& scene) {
    // Turns 0, 2 and 4 look for people, 1 for cars, 3 for coins and 5 for shops. A new scene
    // starts again at 0, so people are known first.
    const int turn = senseTurn_++ % 6;
    if (turn % 2 == 0) {
        SensePeople(scene);
        return;
    }
    // The nearest within reach, of each kind it goes for.
    auto nearest = [this](Target& slot, float& best, engine::Object& object) {
        // best is both the reach and the distance to beat. With a start of 80, a car at 50 is
        // taken and lowers it to 50, so one at 60 is then passed over. The slot was emptied
        // before, so it stays empty when nothing is within reach.
        const Vec3 p = object.GetTransform().Position();
        const float d = glm::distance(p, position_);
        if (d >= best) return;
        best = d;
        slot = {&object, p};
    };
    if (turn == 1) {
        freeCar_ = {};
        float best = 80.0f;
        for (VehicleController_Wheel* car : scene.FindObjectsOfType<VehicleController_Wheel>()) {
            if (car->IsOccupied()) continue;
            // Measures to each enter point and not to the car, so the target is the nearest place
            // to get in.
            for (VehicleEnterPoint* enter : car->GetObject().GetComponentsInChildren<VehicleEnterPoint>()) {
                nearest(freeCar_, best, enter->GetObject());
            }
        }
    } else if (turn == 3) {
        coin_ = {};
        float best = SightRange;
        for (MoneyPickup* coin : scene.FindObjectsOfType<MoneyPickup>()) {
            if (!coin->IsCollected()) nearest(coin_, best, coin->GetObject());
        }
    } else {
        SenseShops(scene);
    }
}

// Officers land in both lists, so a fight may pick one from people_ as well. Both are sorted
// nearest first, which the uses of front() rely on. The stored positions are snapshots that grow
// old until the next look, and a person may die or vanish in between.
void Autopilot::SensePeople(engine::Scene& scene) {
    people_.clear();
    cops_.clear();
    for (NpcHealth* npc : scene.FindObjectsOfType<NpcHealth>()) {
        if (npc->IsDead()) continue;
        const Vec3 p = npc->GetObject().GetTransform().Position();
        if (glm::distance(p, position_) > SightRange) continue;
        Target t{&npc->GetObject(), p};
        people_.push_back(t);
        if (npc->GetObject().GetComponent<CopController>()) cops_.push_back(t);
    }
    SortByDistance(people_, position_);
    SortByDistance(cops_, position_);
}

void Autopilot::SenseShops(engine::Scene& scene) {
    std::vector<SavePointInteractable*> saves = scene.FindObjectsOfType<SavePointInteractable>();
    // A random save point, not the nearest, so that visits spread over the map. Pick is called
    // only on a list that is not empty; the zero position is a filler replaced on the next line.
    // The join point below is chosen in the same way.
    savePoint_ = saves.empty() ? Target{} : Target{&(*rng_.Pick(saves))->GetObject(), Vec3(0.0f)};
    if (savePoint_.object) savePoint_.position = savePoint_.object->GetTransform().Position();
    std::vector<FactionJoinPoint*> points = scene.FindObjectsOfType<FactionJoinPoint>();
    joinPoint_ = points.empty() ? Target{} : Target{&(*rng_.Pick(points))->GetObject(), Vec3(0.0f)};
    if (joinPoint_.object) joinPoint_.position = joinPoint_.object->GetTransform().Position();
    // A counter item it can pay for when there is one, else any near one (and be refused).
    shopItem_ = {};
    std::vector<Target> affordable, any;
    const int dollars = player_ ? player_->Dollars() : 0;
    for (WeaponPickup* item : scene.FindObjectsOfType<WeaponPickup>()) {
        if (!item->isShopItem) continue;
        const Target t{&item->GetObject(), item->GetObject().GetTransform().Position()};
        any.push_back(t);
        if (item->shopOffer && item->shopOffer->Price() <= dollars) affordable.push_back(t);
    }
    std::vector<Target>& items = affordable.empty() ? any : affordable;
    if (!items.empty()) {
        SortByDistance(items, position_);
        // One of the nearest three. The roll is capped at the last index: with two items a roll of
        // 2 takes index 1. The size minus one can't wrap round because the list was tested for
        // being empty.
        shopItem_ = items[std::min<size_t>(items.size() - 1, rng_.NextBelow(3))];
    }
}

void Autopilot::PickActivity() {
    WantedLevel level = WantedLevel::None;
    // Uses player_ without a test, since AddIntent calls this only with a player present. Without
    // a WantedSystem the level stays None and the choice is an ordinary one.
    if (WantedSystem* wanted = WantedSystem::Instance()) level = wanted->GetWantedLevelFor(&player_->GetObject());

    if (level == WantedLevel::Arrest && !cops_.empty() && rng_.Chance(0.6f)) {
        Start(Activity::Surrender, 40.0f);
        return;
    }
    // With officers in sight this comes to a 30% chance of a fight (0.5 times 0.6), 20% of
    // surrender and 50% of falling through to the ordinary choices below.
    if (IsEliminateLevel(level) && !cops_.empty() && rng_.Chance(0.5f)) {
        // Shoot it out with the police, or stand and take it.
        Start(rng_.Chance(0.6f) ? Activity::Fight : Activity::Surrender, rng_.Range(10.0f, 30.0f));
        if (activity_ == Activity::Fight) target_ = cops_.front();
        return;
    }
    struct Choice {
        Activity activity;
        float weight;
        float seconds;
    };
    const bool money = player_->Dollars() > 0;
    // Weight, then the longest time in seconds. An activity whose target was not seen gets weight
    // 0 and can't be drawn. Wander, Pause and Map always can, so the total is at least 3.5.
    const Choice choices[] = {
        {Activity::Wander, 2.0f, 15.0f},
        {Activity::Coins, coin_.object ? 2.5f : 0.0f, 20.0f},
        {Activity::Fight, people_.empty() ? 0.0f : 3.0f, 20.0f},
        {Activity::Brawl, people_.empty() ? 0.0f : 1.5f, 20.0f},
        {Activity::StealCar, freeCar_.object ? 3.0f : 0.0f, 35.0f},
        {Activity::Shop, shopItem_.object ? (money ? 2.0f : 0.5f) : 0.0f, 45.0f},
        // Join a faction (or, a member, hire a companion there).
        {Activity::Save, savePoint_.object ? 1.2f : 0.0f, 60.0f},
        {Activity::Faction, joinPoint_.object ? (player_->Faction() == NpcFaction::Civilian ? 1.5f : 0.7f) : 0.0f, 60.0f},
        {Activity::Pause, 1.0f, 30.0f},
        {Activity::Map, 0.5f, 5.0f},
    };
    float total = 0.0f;
    for (const Choice& c : choices) total += c.weight;
    // The roll is used up weight by weight until it reaches zero. With just Wander 2, Pause 1 and
    // Map 0.5 to draw from, a roll of 2.6 leaves 0.6 after Wander and -0.4 after Pause, so Pause
    // starts.
    float roll = rng_.Range(0.0f, total);
    for (const Choice& c : choices) {
        if (c.weight <= 0.0f) continue;
        roll -= c.weight;
        if (roll <= 0.0f) {
            Start(c.activity, c.seconds);
            return;
        }
    }
    // Reached only if rounding leaves a trace of the roll after the last weight.
    Start(Activity::Wander, 15.0f);
}

// ---------------------------------------------------------------------------------------------
// On foot

float Autopilot::DegreesPerLookUnit() const {
    float sensitivity = 50.0f;
    if (CameraManager* rig = CameraManager::Instance()) {
        if (FirstPersonView* view = rig->CurrentController()) sensitivity = view->mouseSensitivity;
    }
    // Degrees that one unit of look is taken to turn the view: the fallback sensitivity of 50
    // gives 1, and 100 gives 2. Callers divide by this, so the floor keeps a sensitivity of zero
    // from causing a division by zero.
    return std::max(0.01f, sensitivity * 0.02f);
}

// Signed turn from the camera's heading to the point, positive towards a larger yaw. Without a
// camera it is 0, so GoTo walks straight ahead without turning.
float Autopilot::YawError(const Vec3& point) const {
    engine::Transform* cam = CameraTransform();
    if (!cam) return 0.0f;
    const Vec3 to = point - cam->Position();
    return WrapDegrees(YawOf(to) - YawOf(cam->Forward()));
}

// Turns the view towards the point, a share of the way each frame (the camera smooths, so a
// full step would overshoot). Returns the angle still off, in degrees.
float Autopilot::AimAt(PlayerIntent& in, const Vec3& point) {
    engine::Transform* cam = CameraTransform();
    // 180 is far above the angle at which FightStep fires, so nothing is shot without a camera.
    if (!cam) return 180.0f;
    const Vec3 to = point - cam->Position();
    const float yaw = WrapDegrees(YawOf(to) - YawOf(cam->Forward()));
    const float pitch = PitchOf(to) - PitchOf(cam->Forward());
    const float unit = DegreesPerLookUnit();
    // With the point 20 degrees to the side and one degree per unit, this adds 6 units. Pitch is
    // subtracted because it is positive downwards while look.y is positive upwards. Both are added
    // to what the intent already holds, so a look from GoTo in the same frame stays in.
    in.look.x += yaw * 0.3f / unit;
    in.look.y -= pitch * 0.3f / unit;
    return std::sqrt(yaw * yaw + pitch * pitch);
}

// Brings the view back towards the horizon by a fifth of the pitch, so that walking after aiming
// up or down does not go on with a tilted view.
void Autopilot::LevelView(PlayerIntent& in) {
    if (engine::Transform* cam = CameraTransform()) in.look.y += PitchOf(cam->Forward()) * 0.2f / DegreesPerLookUnit();
}

// Walks towards the target along the navmesh (straight on without one). True once within
// arriveWithin metres. Not moving for two seconds counts as stuck; the way out grows with how
// often that happened in a row, whatever the activity: a jump and a side step, then backing
// off, then turning away (and working any door in view, open or shut).
bool Autopilot::GoTo(PlayerIntent& in, const Vec3& target, float arriveWithin, bool sprint) {
    if (Horizontal(position_, target) <= arriveWithin) return true;
    // The path is asked for once a second, or sooner when the target has moved more than 2 metres
    // from where the path leads. Walking starts at corner 1, past the first. A failed request
    // clears the path, and the code below then heads straight for the target.
    if (now_ >= nextPath_ || glm::distance(pathGoal_, target) > 2.0f) {
        nextPath_ = now_ + 1.0f;
        pathGoal_ = target;
        corner_ = 1;
        if (!engine::NavMesh::CalculatePath(position_, target, engine::NavMesh::AllAreas, path_, 4096)) path_.Clear();
    }
    if (now_ < unstickUntil_) {
        // The escape move replaces steering along the path until its time is up. The turn is in
        // degrees a second, so it is scaled by the frame time: 90 a second over a frame of 0.02 s
        // is 1.8 degrees.
        in.move += unstickMove_;
        in.look.x += unstickTurn_ * engine::Time::UnscaledDeltaTime() / DegreesPerLookUnit();
    } else {
        Vec3 next = target;
        // A corner closer than 0.8 metres counts as passed and the next one is steered for. The
        // last corner is kept however close it is.
        if (path_.status != engine::NavMeshPathStatus::Invalid && corner_ < path_.corners.size()) {
            while (corner_ + 1 < path_.corners.size() && Horizontal(position_, path_.corners[corner_]) < 0.8f) ++corner_;
            next = path_.corners[corner_];
        }
        const float yaw = YawError(next);
        in.look.x += yaw * 0.25f / DegreesPerLookUnit();
        // More than 45 degrees off, it creeps at a fifth of full speed while turning, which avoids
        // a wide arc into walls beside the path.
        in.move.y += std::fabs(yaw) < 45.0f ? 1.0f : 0.2f;
        in.sprint = in.sprint || sprint;
    }
    LevelView(in);

    if (now_ >= stuckCheckAt_) {
        if (Horizontal(position_, stuckFrom_) < 0.5f) {
            ++stats_.stuck;
            // Two counts with different lives: stuckCount_ is cleared by Start and limits one
            // activity, while stuckStreak_ is cleared by moving at least half a metre between
            // checks and decides how strong the next escape is.
            ++stuckCount_;
            ++stuckStreak_;
            const float side = rng_.Chance(0.5f) ? 1.0f : -1.0f;
            unstickTurn_ = 0.0f;
            if (stuckStreak_ == 1) {
                unstickMove_ = Vec2(side, 0.0f);
                unstickUntil_ = now_ + 0.8f;
            } else if (stuckStreak_ == 2) {
                unstickMove_ = Vec2(0.5f * side, -1.0f);
                unstickUntil_ = now_ + 1.2f;
            } else {
                unstickMove_ = Vec2(0.0f, 1.0f);
                unstickTurn_ = side * rng_.Range(60.0f, 120.0f);  // degrees a second for 1.5 s
                unstickUntil_ = now_ + 1.5f;
                if (PlayerInteractor* use = interactor_.Get(); use && dynamic_cast<DoorInteractable*>(use->Current())) {
                    Press(in, IntentPress::Interact, "workDoor");
                }
            }
            Press(in, IntentPress::Jump, "jump");
            nextPath_ = now_ + 1.0f;  // and ask for the way again after it
            if (stuckCount_ >= 4) activityEnd_ = now_;  // give up on this one
        } else {
            stuckStreak_ = 0;
        }
        stuckFrom_ = position_;
        stuckCheckAt_ = now_ + 2.0f;
    }
    // A closed door on the way is opened; a free gun, health or armor in view is taken.
    if (PlayerInteractor* use = interactor_.Get(); use && now_ >= nextPress_) {
        // dynamic_cast of a null pointer gives null, so nothing in view simply matches none of the
        // kinds below.
        IInteractable* seen = use->Current();
        auto* door = dynamic_cast<DoorInteractable*>(seen);
        auto* item = dynamic_cast<WeaponPickup*>(seen);
        if (door && !door->IsOpen()) {
            Press(in, IntentPress::Interact, "openDoor");
            // nextPress_ is shared with firing, buying and the other timed presses, so opening a
            // door or picking something up holds those back for a second too.
            nextPress_ = now_ + 1.0f;
        } else if ((item && !item->isShopItem) || dynamic_cast<LootPickup*>(seen)) {
            Press(in, IntentPress::Interact, "pickUp");
            nextPress_ = now_ + 1.0f;
        }
    }
    return false;
}

void Autopilot::FightStep(PlayerIntent& in, bool melee) {
    engine::Object* t = target_.object.Get();
    // Choosing a target and acting on it take separate frames: without a living target this picks
    // one and returns. A pick that has died or gone since the last look is just replaced on the
    // next call, and an empty people_ ends the activity.
    NpcHealth* health = t ? t->GetComponent<NpcHealth>() : nullptr;
    if (!health || health->IsDead()) {
        // The next one, or done.
        if (people_.empty()) {
            activityEnd_ = now_;
            return;
        }
        const size_t pick = std::min<size_t>(people_.size() - 1, rng_.NextBelow(3));
        target_ = (!melee && !cops_.empty() && rng_.Chance(0.3f)) ? cops_.front() : people_[pick];
        if (melee) {
            in.pickWeapon = 0;  // the fists
            stats_.Act("pickWeapon");
        } else if (rng_.Chance(0.7f)) {
            in.pickWeapon = static_cast<int>(rng_.NextBelow(5));
            stats_.Act("pickWeapon");
        }
        return;
    }
    // Aims 1.2 metres above the object's position, at the body and not the feet.
    const Vec3 chest = t->GetTransform().Position() + Vec3(0.0f, 1.2f, 0.0f);
    const float distance = Horizontal(position_, chest);
    // The arrival distances lie below these limits, so GoTo can't answer true here and its result
    // is not needed. A brawl only runs until it is in arm's reach; a gunfight goes on below and
    // aims and fires while it closes in.
    if (distance > (melee ? 1.4f : 12.0f)) {
        GoTo(in, chest, melee ? 1.2f : 10.0f, true);
        if (melee) return;
    }
    const float off = AimAt(in, chest);
    if (melee && distance > 1.2f) in.move.y += 1.0f;
    // Yaw and pitch errors count together: 4 degrees off in each is about 5.7 and fires. fire is
    // held in every such frame, while the Fire press comes at random gaps of 0.12 to 0.4 seconds.
    if (off < 6.0f) {
        in.fire = true;
        if (now_ >= nextPress_) {
            Press(in, IntentPress::Fire, melee ? "punch" : "shoot");
            nextPress_ = now_ + rng_.Range(0.12f, 0.4f);
        }
    }
    if (!melee && now_ >= nextReload_) {
        Press(in, IntentPress::Reload, "reload");
        nextReload_ = now_ + rng_.Range(3.0f, 7.0f);
    }
}

// Takes `seen` as the target when there is none yet, walks up to it and, once within `reach`
// metres, looks at it: the object then, else nullptr. Without a target the activity ends.
engine::Object* Autopilot::ReachAndLook(PlayerIntent& in, const Target& seen, float reach) {
    // Once taken, the target is kept although Sense may meanwhile fill the slot with another
    // object, so the pilot does not turn back halfway.
    if (!target_.object) target_ = seen;
    engine::Object* object = target_.object.Get();
    if (!object) {
        activityEnd_ = now_;
        return nullptr;
    }
    target_.position = object->GetTransform().Position();
    if (Horizontal(position_, target_.position) > reach) {
        GoTo(in, target_.position, reach, true);
        return nullptr;
    }
    // Looking at it matters as much as being near: Shop, Faction and Save press only once the
    // interactor's Current() is this very object.
    AimAt(in, target_.position);
    return object;
}

void Autopilot::OnFoot(PlayerIntent& in) {
    switch (activity_) {
        case Activity::Wander: {
            if (!goalSet_) {
                // A random point within 30 metres, moved to the navmesh if there is some within 10
                // metres of it. Otherwise the raw point stays, and the stuck count or the end time
                // gets the pilot away from it.
                const Vec2 r = rng_.InsideUnitCircle() * 30.0f;
                engine::NavMeshHit hit;
                goal_ = position_ + Vec3(r.x, 0.0f, r.y);
                if (engine::NavMesh::SamplePosition(goal_, hit, 10.0f, engine::NavMesh::AllAreas)) goal_ = hit.position;
                goalSet_ = true;
            }
            if (GoTo(in, goal_, 1.5f, rng_.Chance(0.02f) || in.sprint)) activityEnd_ = now_;
            // These chances are per frame, so they depend on the frame rate: at 60 frames a second
            // 0.005 means a jump about every 3.3 seconds.
            if (rng_.Chance(0.005f)) Press(in, IntentPress::Jump, "jump");
            if (rng_.Chance(0.003f)) Press(in, IntentPress::Crouch, "crouch");
            if (rng_.Chance(0.004f)) Press(in, IntentPress::WeaponNext, "weaponNext");
            break;
        }
        case Activity::Coins: {
            if (!target_.object) target_ = coin_;
            engine::Object* coin = target_.object.Get();
            MoneyPickup* pickup = coin ? coin->GetComponent<MoneyPickup>() : nullptr;
            if (!pickup || pickup->IsCollected()) {
                activityEnd_ = now_;
                break;
            }
            // Goes to within 0.2 metres so as to walk right over the coin. Arriving does not end
            // the activity: it ends when the coin is collected or gone, or when time runs out.
            GoTo(in, target_.position, 0.2f, true);
            break;
        }
        case Activity::Fight: FightStep(in, false); break;
        case Activity::Brawl: {
            // Fists where an officer can see: the crime that brings an arrest.
            if (!target_.object && !cops_.empty()) {
                for (const Target& p : people_) {
                    const engine::Object* person = p.object.Get();  // gone since the last look?
                    if (person && !person->GetComponent<CopController>() &&
                        glm::distance(p.position, cops_.front().position) < 25.0f) {
                        target_ = p;
                        break;
                    }
                }
                // FightStep chooses the fists only when it picks the target itself, so they are
                // chosen here for a target found above. If nobody suitable is near the officer,
                // FightStep goes on to pick one of the nearest people.
                in.pickWeapon = 0;
            }
            FightStep(in, true);
            break;
        }
        case Activity::Surrender: {
            // Walk up to the nearest officer and wait there, hands empty.
            if (cops_.empty()) {
                // Losing sight of the police does not end this at once: at 60 frames a second a 1%
                // chance gives them about 1.7 seconds on average to come back into view.
                if (rng_.Chance(0.01f)) activityEnd_ = now_;
                break;
            }
            if (GoTo(in, cops_.front().position, 1.8f, false)) AimAt(in, cops_.front().position + Vec3(0.0f, 1.5f, 0.0f));
            break;
        }
        case Activity::StealCar: {
            if (!ReachAndLook(in, freeCar_, 2.0f) || now_ < nextPress_) break;
            Press(in, IntentPress::Interact, "enterCar");
            nextPress_ = now_ + 0.4f;
            // Success needs no test here, since AddIntent switches to Drive once the player is at
            // the wheel. Otherwise the 13th press gives up, about 5 seconds after the first.
            if (++presses_ > 12) activityEnd_ = now_;
            break;
        }
        case Activity::Shop: {
            engine::Object* item = ReachAndLook(in, shopItem_, 1.8f);
            auto* pickup = item ? item->GetComponent<WeaponPickup>() : nullptr;
            PlayerInteractor* use = interactor_.Get();
            if (pickup && use && use->Current() == static_cast<IInteractable*>(pickup) && now_ >= nextPress_) {
                Press(in, IntentPress::Interact, "buy");
                // Counts attempts, whether or not the item could be paid for.
                ++stats_.shopAttempts;
                nextPress_ = now_ + 0.8f;
                if (++presses_ >= rng_.Range(1, 3)) activityEnd_ = now_ + 0.5f;
            }
            break;
        }
        case Activity::Faction: {
            engine::Object* point = ReachAndLook(in, joinPoint_, 1.8f);
            auto* join = point ? point->GetComponent<FactionJoinPoint>() : nullptr;
            PlayerInteractor* use = interactor_.Get();
            if (!join || !use || use->Current() != static_cast<IInteractable*>(join) || now_ < nextPress_) break;
            Press(in, IntentPress::Interact, "joinPoint");
            nextPress_ = now_ + 1.0f;
            if (++presses_ >= 2) activityEnd_ = now_ + 0.5f;
            break;
        }
        case Activity::Save: {
            engine::Object* point = ReachAndLook(in, savePoint_, 1.8f);
            auto* save = point ? point->GetComponent<SavePointInteractable>() : nullptr;
            PlayerInteractor* use = interactor_.Get();
            if (!save || !use || use->Current() != static_cast<IInteractable*>(save) || now_ < nextPress_) break;
            Press(in, IntentPress::Interact, "save");
            excludeFrames_ = 2;  // the frame that saves writes the file: not counted, as a load is not
            nextPress_ = now_ + 1.0f;
            // The activity ends before nextPress_ allows another press, so there is one save press
            // per visit. Whether it worked is counted by the notification handler in the
            // constructor.
            activityEnd_ = now_ + 0.5f;
            break;
        }
        case Activity::Pause:
        case Activity::Map: {
            // One press; the paused or map branch takes over from there. Nothing after two
            // seconds: the press did not take, on with something else.
            const bool pause = activity_ == Activity::Pause;
            if (presses_ == 0) {
                Press(in, pause ? IntentPress::Pause : IntentPress::MapToggle, pause ? "pause" : "openMap");
                ++(pause ? stats_.pauses : stats_.mapOpens);
                ++presses_;
            } else if (now_ > startedAt_ + 2.0f) {
                activityEnd_ = now_;
            }
            break;
        }
        default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Driving: fast, at people and cars, and out again (at speed, sometimes)

void Autopilot::DriveStep(PlayerIntent& in) {
    VehicleController_Wheel* car = car_.Get();
    // The cached car is trusted only while its driver is this player; otherwise the scene is
    // searched again. With no such car yet, the frame passes without input.
    if (!car || car->DriverState() != player_.Get()) {
        car_ = {};
        for (VehicleController_Wheel* c : engine::SceneManager::Active().FindObjectsOfType<VehicleController_Wheel>()) {
            if (c->DriverState() == player_.Get()) car_ = c;
        }
        car = car_.Get();
        if (!car) return;
    }
    const engine::Transform& body = car->GetObject().GetTransform();
    // Stays set until the next Start, so no new goal is chosen once the time is up. The exit press
    // is repeated every 0.6 seconds until AddIntent finds the player no longer driving.
    if (now_ >= activityEnd_) leaving_ = true;
    if (leaving_) {
        if (now_ >= nextPress_) {
            Press(in, IntentPress::EnterExit, "exitCar");
            nextPress_ = now_ + 0.6f;
        }
        in.throttle = rng_.Chance(0.5f) ? 1.0f : 0.0f;
        return;
    }
    if (now_ >= nextDriveGoal_) {
        nextDriveGoal_ = now_ + rng_.Range(4.0f, 8.0f);
        // 35% a person, 20% a free car, 45% a point 60 metres away. With no people in sight a low
        // roll falls through to the car, which then has 55%. The goal is a fixed position: it does
        // not follow a person who walks on.
        const float roll = rng_.NextFloat01();
        if (roll < 0.35f && !people_.empty()) {
            driveGoal_ = people_.front().position;
        } else if (roll < 0.55f && freeCar_.object) {
            driveGoal_ = freeCar_.position;  // into a parked car
        } else {
            const Vec2 r = rng_.OnUnitCircle() * 60.0f;
            driveGoal_ = body.Position() + Vec3(r.x, 0.0f, r.y);
        }
    }
    // Positive when the goal lies towards a larger yaw than the car's nose, the same sense as in
    // YawError.
    const float angle = WrapDegrees(YawOf(driveGoal_ - body.Position()) - YawOf(body.Forward()));
    const float speed = car->SpeedKmh();
    if (std::fabs(speed) < 3.0f) {
        if (slowSince_ < 0.0f) slowSince_ = now_;
    } else {
        slowSince_ = -1.0f;
    }
    // Under 3 km/h for over 1.5 seconds means wedged. The slow time starts anew while reversing,
    // so a car that does not budge at all tries forward for only about 0.3 seconds before it backs
    // out again.
    if (slowSince_ >= 0.0f && now_ - slowSince_ > 1.5f && now_ >= reverseUntil_) {
        reverseUntil_ = now_ + 1.2f;  // wedged: back out
        slowSince_ = -1.0f;
        ++stats_.stuck;
    }
    if (now_ < reverseUntil_) {
        in.throttle = -1.0f;
        // Steers away from the goal because in reverse the nose swings the other way, so the car
        // ends up pointing nearer to it.
        in.steer = angle > 0.0f ? -1.0f : 1.0f;
    } else {
        in.throttle = 1.0f;
        // Full lock from 25 degrees off, less in proportion below that: 10 degrees gives 0.4. This
        // keeps the car from weaving once it is nearly lined up.
        in.steer = std::clamp(angle / 25.0f, -1.0f, 1.0f);
    }
    if (rng_.Chance(0.003f)) Press(in, IntentPress::Horn, "horn");
    in.handbrake = rng_.Chance(0.02f);
}

}  // namespace game
