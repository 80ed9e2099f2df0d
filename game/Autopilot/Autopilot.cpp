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
#include "engine/UI/Button.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Slider.h"
#include "engine/UI/Toggle.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/CameraSystem/FirstPersonView.h"
#include "game/Core/CrimeEvent.h"
#include "game/Core/GameEvents.h"
#include "game/Economy/MoneyPickup.h"
#include "game/Interaction/DoorInteractable.h"
#include "game/Interaction/LootPickup.h"
#include "game/Interaction/VehicleEnterPoint.h"
#include "game/Interaction/WeaponPickup.h"
#include "game/Localization/LocalizationService.h"
#include "game/NPC/Cops/CopController.h"
#include "game/NPC/NpcHealth.h"
#include "game/Player/PlayerInteractor.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/UI/Common/ModalDialog.h"
#include "game/UI/Menu/MenuManager.h"
#include "game/UI/Menu/PauseManager.h"
#include "game/Vehicles/VehicleController_Wheel.h"

namespace game {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr float SenseInterval = 0.25f;
constexpr float SightRange = 60.0f;
constexpr float MenuWatchdogSeconds = 25.0f;

float Horizontal(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

float WrapDegrees(float d) {
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d;
}

float YawOf(const Vec3& dir) { return glm::degrees(std::atan2(dir.x, dir.z)); }
// Positive looks down, as the camera's pitch does.
float PitchOf(const Vec3& dir) {
    const float len = glm::length(dir);
    return len > 1e-4f ? -glm::degrees(std::asin(std::clamp(dir.y / len, -1.0f, 1.0f))) : 0.0f;
}

engine::Transform* CameraTransform() {
    engine::Camera* cam = engine::Camera::Main();
    return cam ? &cam->GetObject().GetTransform() : nullptr;
}

// The menu on screen: the menu scene's own, else the pause overlay's copy.
MenuManager* ShownMenu(engine::Scene& scene) {
    for (MenuManager* m : scene.FindObjectsOfType<MenuManager>(true)) {
        if (m->GetObject().ActiveInHierarchy()) return m;
    }
    return nullptr;
}

ModalDialog* VisibleDialog(engine::Scene& scene) {
    for (ModalDialog* d : scene.FindObjectsOfType<ModalDialog>(true)) {
        if (d->IsVisible()) return d;
    }
    return nullptr;
}

bool Clickable(const engine::Selectable& s) {
    return s.GetObject().ActiveInHierarchy() && s.IsInteractable() && s.GetObject().GetComponent<engine::RectTransform>();
}

Vec2 Centre(engine::Object& object) {
    auto* rt = object.GetComponent<engine::RectTransform>();
    if (!rt) return Vec2(0.0f);
    const auto c = rt->WorldCorners();
    return Vec2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
}

template <typename T>
void SortByDistance(std::vector<T>& items, const Vec3& from) {
    std::sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        return glm::distance(a.position, from) < glm::distance(b.position, from);
    });
}

}  // namespace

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
        case Activity::Pause: return "Pause";
        case Activity::Map: return "Map";
        case Activity::Recover: return "Recover";
        case Activity::Count: break;
    }
    return "Unknown";
}

Autopilot::Autopilot(std::uint64_t seed) : rng_(seed) {
    PlayerIntentSampler::SetExtraSource(this);
    crimeHandle_ = events::Crimes().Subscribe([this](const CrimeEvent& crime) {
        engine::Object* offender = WantedSystem::ResolveOffender(crime.offender.Get());
        if (!offender || !WantedSystem::IsPlayer(offender)) return;
        ++stats_.crimeCount;
        ++stats_.crimes[CrimeTypeName(crime.type)];
    });
    dumpProvider_ = engine::StateDump::AddProvider("autopilot", [this](engine::DumpValue& root) {
        auto& d = root["autopilot"];
        d["activity"] = ActivityName(activity_);
        d["actions"] = stats_.actions;
        for (const auto& [name, n] : stats_.byAction) d["byAction"][name] = n;
        for (int i = 0; i < static_cast<int>(Activity::Count); ++i) {
            if (stats_.activities[static_cast<size_t>(i)]) {
                d["activities"][ActivityName(static_cast<Activity>(i))] = stats_.activities[static_cast<size_t>(i)];
            }
        }
        d["crimes"] = stats_.crimeCount;
        for (const auto& [name, n] : stats_.crimes) d["crimesByType"][name] = n;
        d["deaths"] = stats_.deaths;
        d["arrests"] = stats_.arrests;
        d["recoveriesPaid"] = stats_.recoveriesPaid;
        d["recoveriesFree"] = stats_.recoveriesFree;
        d["carsStolen"] = stats_.carsStolen;
        d["shopAttempts"] = stats_.shopAttempts;
        d["settingsChanges"] = stats_.settingsChanges;
        d["languageSwitches"] = stats_.languageSwitches;
        d["pauses"] = stats_.pauses;
        d["mapOpens"] = stats_.mapOpens;
        d["stuck"] = stats_.stuck;
        d["saves"] = stats_.saves;
        d["loads"] = stats_.loads;
        d["clicks"] = static_cast<long long>(pointer_.Clicks());
        monitor_.Dump(d);
    });
}

Autopilot::~Autopilot() {
    if (PlayerIntentSampler::ExtraSource() == this) PlayerIntentSampler::SetExtraSource(nullptr);
    events::Crimes().Unsubscribe(crimeHandle_);
    engine::StateDump::RemoveProvider(dumpProvider_);
}

void Autopilot::Act(const char* what) {
    ++stats_.actions;
    ++stats_.byAction[what];
}

void Autopilot::Press(PlayerIntent& in, IntentPress p, const char* what) {
    in.presses[static_cast<size_t>(p)] = true;
    Act(what);
}

void Autopilot::Start(Activity a, float seconds) {
    activity_ = a;
    activityEnd_ = now_ + seconds;
    engine::Log::Info("Autopilot", engine::Str("{} at {} s", ActivityName(a), now_));
    ++stats_.activities[static_cast<size_t>(a)];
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
    const auto start = std::chrono::steady_clock::now();
    const float seconds = engine::Time::UnscaledTime();
    // A load shows as a new active scene (or one loading) at the start of a frame. The frames
    // around it are not counted: the one before (a load may begin inside it), the one that
    // just ended and the next (the new scene's first, where everything starts). So a frame is
    // held back one frame before it is counted.
    const std::string& scene = engine::SceneManager::Active().Name();
    const bool loading = scene != timedScene_ || engine::SceneManager::IsLoading();
    if (loading) {
        timedScene_ = scene;
        excludeFrames_ = 2;
        heldExcluded_ = true;
    }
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
    now_ = engine::Time::UnscaledTime();
    engine::Scene& scene = engine::SceneManager::Active();
    if (scene.Name() != sceneName_) {
        sceneName_ = scene.Name();
        player_ = {};
        interactor_ = {};
        car_ = {};
        activity_ = Activity::Idle;
        menuSince_ = -1.0f;
        nextClick_ = now_ + 1.0f;  // let the scene settle before the first click
    }
    const int language = static_cast<int>(LocalizationService::CurrentLanguage());
    if (languageSeen_ >= 0 && language != languageSeen_) ++stats_.languageSwitches;
    languageSeen_ = language;
    if (pointer_.Busy()) return;  // a click is under way: the hand is on the mouse

    if (!player_) {
        player_ = scene.FindObjectOfType<PlayerState>();
        if (player_) interactor_ = player_->GetObject().GetComponentInChildren<PlayerInteractor>();
    }
    PlayerState* player = player_.Get();
    if (!player) {
        // The boot logo, or the menu scene.
        if (ShownMenu(scene)) MenuStep(scene, false);
        return;
    }
    position_ = player->GetObject().GetTransform().Position();
    Observe(*player);
    if (now_ >= nextSense_) {
        nextSense_ = now_ + SenseInterval;
        Sense(scene);
    }

    if (ClickDialog(scene)) return;
    if (player->IsWaitingForRecoveryChoice()) {
        Recover(scene, *player);
        return;
    }
    const PauseManager* pause = scene.FindObjectOfType<PauseManager>();
    if (pause && pause->IsWorldMapOpen()) {
        // Look at the map a moment, then close it.
        if (activity_ != Activity::Map) Start(Activity::Map, rng_.Range(1.0f, 2.5f));
        if (now_ >= activityEnd_) {
            Press(in, IntentPress::MapToggle, "closeMap");
            activityEnd_ = now_ + 1.0f;
        }
        return;
    }
    if (pause && pause->IsPaused()) {
        MenuStep(scene, true);
        return;
    }
    menuSince_ = -1.0f;
    if (activity_ == Activity::Pause || activity_ == Activity::Map || activity_ == Activity::Recover) {
        activity_ = Activity::Idle;
    }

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
    if (activity_ == Activity::Idle || activity_ == Activity::Menu || now_ >= activityEnd_) PickActivity();
    OnFoot(in);
}

void Autopilot::Observe(PlayerState& player) {
    const int flow = static_cast<int>(player.PendingRecoveryFlow());
    if (flow != pendingFlow_) {
        if (flow == static_cast<int>(RecoveryFlowType::Death)) ++stats_.deaths;
        if (flow == static_cast<int>(RecoveryFlowType::Arrest)) ++stats_.arrests;
        pendingFlow_ = flow;
    }
}

void Autopilot::Sense(engine::Scene& scene) {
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

    freeCar_ = {};
    float best = 80.0f;
    for (VehicleController_Wheel* car : scene.FindObjectsOfType<VehicleController_Wheel>()) {
        if (car->IsOccupied()) continue;
        for (VehicleEnterPoint* enter : car->GetObject().GetComponentsInChildren<VehicleEnterPoint>()) {
            const Vec3 p = enter->GetObject().GetTransform().Position();
            const float d = glm::distance(p, position_);
            if (d < best) {
                best = d;
                freeCar_ = {&enter->GetObject(), p};
            }
        }
    }

    coin_ = {};
    best = SightRange;
    for (MoneyPickup* coin : scene.FindObjectsOfType<MoneyPickup>()) {
        if (coin->IsCollected()) continue;
        const Vec3 p = coin->GetObject().GetTransform().Position();
        const float d = glm::distance(p, position_);
        if (d < best) {
            best = d;
            coin_ = {&coin->GetObject(), p};
        }
    }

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
        shopItem_ = items[std::min<size_t>(items.size() - 1, rng_.NextBelow(3))];
    }
}

void Autopilot::PickActivity() {
    WantedLevel level = WantedLevel::None;
    if (WantedSystem* wanted = WantedSystem::Instance()) level = wanted->GetWantedLevelFor(&player_->GetObject());

    if (level == WantedLevel::Arrest && !cops_.empty() && rng_.Chance(0.6f)) {
        Start(Activity::Surrender, 40.0f);
        return;
    }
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
    const Choice choices[] = {
        {Activity::Wander, 2.0f, 15.0f},
        {Activity::Coins, coin_.object ? 2.5f : 0.0f, 20.0f},
        {Activity::Fight, people_.empty() ? 0.0f : 3.0f, 20.0f},
        {Activity::Brawl, people_.empty() ? 0.0f : 1.5f, 20.0f},
        {Activity::StealCar, freeCar_.object ? 3.0f : 0.0f, 35.0f},
        {Activity::Shop, shopItem_.object ? (money ? 2.0f : 0.5f) : 0.0f, 45.0f},
        {Activity::Pause, 1.0f, 30.0f},
        {Activity::Map, 0.5f, 5.0f},
    };
    float total = 0.0f;
    for (const Choice& c : choices) total += c.weight;
    float roll = rng_.Range(0.0f, total);
    for (const Choice& c : choices) {
        if (c.weight <= 0.0f) continue;
        roll -= c.weight;
        if (roll <= 0.0f) {
            Start(c.activity, c.seconds);
            return;
        }
    }
    Start(Activity::Wander, 15.0f);
}

// ---------------------------------------------------------------------------------------------
// Menus, dialogs and the recovery choice: the pointer

void Autopilot::ClickObject(engine::Object& object, const char* what) {
    pointer_.Click(Centre(object));
    Act(what);
}

bool Autopilot::ClickNamed(engine::Scene& scene, const char* name, const char* what) {
    engine::Object* object = scene.FindObject(name);
    if (!object) return false;
    auto* selectable = object->GetComponent<engine::Selectable>();
    if (!selectable || !Clickable(*selectable)) return false;
    ClickObject(*object, what);
    return true;
}

bool Autopilot::ClickDialog(engine::Scene& scene) {
    ModalDialog* dialog = VisibleDialog(scene);
    if (!dialog) return false;
    if (now_ < nextClick_) return true;
    nextClick_ = now_ + rng_.Range(0.5f, 1.5f);
    std::vector<engine::Button*> buttons;
    for (engine::Button* b : dialog->GetObject().GetComponentsInChildren<engine::Button>()) {
        if (Clickable(*b)) buttons.push_back(b);
    }
    if (buttons.empty()) return true;
    ClickObject((*rng_.Pick(buttons))->GetObject(), "dialogButton");
    return true;
}

void Autopilot::MenuStep(engine::Scene& scene, bool inWorld) {
    if (activity_ != Activity::Menu && activity_ != Activity::Pause) Start(Activity::Menu, 0.0f);
    if (menuSince_ < 0.0f) {
        menuSince_ = now_;
        menuClicksLeft_ = rng_.Range(1, 7);
    }
    if (ClickDialog(scene)) return;
    if (now_ < nextClick_) return;
    nextClick_ = now_ + rng_.Range(0.4f, 1.2f);
    MenuManager* menu = ShownMenu(scene);
    if (!menu) return;
    // Never stay in the menu for good: a watchdog leaves by the play (or resume) button.
    const bool leave = menuClicksLeft_ <= 0 || now_ - menuSince_ > MenuWatchdogSeconds;

    if (menu->settingsPanel && menu->settingsPanel->ActiveSelf()) {
        if (leave || rng_.Chance(0.15f)) {
            if (ClickNamed(scene, "CloseSettingsButton", "closeSettings")) return;
        }
        SettingsStep(*menu->settingsPanel);
        --menuClicksLeft_;
        return;
    }
    if (menu->controlsPanel && menu->controlsPanel->ActiveSelf()) {
        ClickNamed(scene, "CloseControlsButton", "closeControls");
        return;
    }
    if (leave) {
        ClickNamed(scene, "PlayButton", inWorld ? "resume" : "play");
        return;
    }
    struct Choice {
        const char* name;
        const char* what;
        float weight;
    };
    const Choice choices[] = {
        {"SettingsButton", "openSettings", 5.0f}, {"PlayButton", inWorld ? "resume" : "play", 1.0f},
        {"ShowGuide", "guide", 0.7f},             {"Load Last Save", "loadLastSave", 0.6f},
        {"ControlsButton", "openControls", 0.4f}, {"ResetProgress", "resetProgress", 0.3f},
    };
    float total = 0.0f;
    for (const Choice& c : choices) total += c.weight;
    float roll = rng_.Range(0.0f, total);
    for (const Choice& c : choices) {
        roll -= c.weight;
        if (roll <= 0.0f) {
            if (ClickNamed(scene, c.name, c.what)) --menuClicksLeft_;
            return;
        }
    }
}

void Autopilot::SettingsStep(engine::Object& panel) {
    struct Widget {
        engine::Selectable* selectable;
        float weight;
    };
    std::vector<Widget> widgets;
    float total = 0.0f;
    for (engine::Toggle* t : panel.GetComponentsInChildren<engine::Toggle>()) {
        if (!Clickable(*t)) continue;
        const std::string& name = t->GetObject().Name();
        const float w = (name == "EnglishToggle" || name == "RussianToggle") ? 3.0f : 1.0f;
        widgets.push_back({t, w});
        total += w;
    }
    for (engine::Slider* s : panel.GetComponentsInChildren<engine::Slider>()) {
        if (!Clickable(*s)) continue;
        widgets.push_back({s, 1.5f});
        total += 1.5f;
    }
    if (widgets.empty()) return;
    float roll = rng_.Range(0.0f, total);
    for (const Widget& w : widgets) {
        roll -= w.weight;
        if (roll > 0.0f) continue;
        engine::Object& object = w.selectable->GetObject();
        ++stats_.settingsChanges;
        if (dynamic_cast<engine::Slider*>(w.selectable)) {
            // Drag along the slider from one point of it to another.
            auto* rt = object.GetComponent<engine::RectTransform>();
            const auto c = rt->WorldCorners();
            const float y = (c[0].y + c[2].y) * 0.5f;
            const float from = rng_.Range(c[0].x, c[2].x), to = rng_.Range(c[0].x, c[2].x);
            pointer_.Drag(Vec2(from, y), Vec2(to, y));
            Act("slider");
        } else {
            ClickObject(object, "toggle");
        }
        return;
    }
}

void Autopilot::Recover(engine::Scene& scene, PlayerState& player) {
    if (activity_ != Activity::Recover) {
        Start(Activity::Recover, 0.0f);
        nextClick_ = now_ + rng_.Range(0.8f, 2.0f);  // a moment to read the screen
    }
    if (now_ < nextClick_) return;
    nextClick_ = now_ + 1.5f;
    const bool paid = rng_.Chance(0.5f);
    const char* first = paid ? "RespawnHospitalButton" : "RespawnAdButton";
    const char* second = paid ? "RespawnAdButton" : "RespawnHospitalButton";
    if (ClickNamed(scene, first, paid ? "recoverPaid" : "recoverFree")) {
        ++(paid ? stats_.recoveriesPaid : stats_.recoveriesFree);
    } else if (ClickNamed(scene, second, paid ? "recoverFree" : "recoverPaid")) {
        ++(paid ? stats_.recoveriesFree : stats_.recoveriesPaid);
    }
}

// ---------------------------------------------------------------------------------------------
// On foot

float Autopilot::DegreesPerLookUnit() const {
    float sensitivity = 50.0f;
    if (CameraManager* rig = CameraManager::Instance()) {
        if (FirstPersonView* view = rig->CurrentController()) sensitivity = view->mouseSensitivity;
    }
    return std::max(0.01f, sensitivity * 0.02f);
}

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
    if (!cam) return 180.0f;
    const Vec3 to = point - cam->Position();
    const float yaw = WrapDegrees(YawOf(to) - YawOf(cam->Forward()));
    const float pitch = PitchOf(to) - PitchOf(cam->Forward());
    const float unit = DegreesPerLookUnit();
    in.look.x += yaw * 0.3f / unit;
    in.look.y -= pitch * 0.3f / unit;
    return std::sqrt(yaw * yaw + pitch * pitch);
}

void Autopilot::LevelView(PlayerIntent& in) {
    if (engine::Transform* cam = CameraTransform()) in.look.y += PitchOf(cam->Forward()) * 0.2f / DegreesPerLookUnit();
}

// Walks towards the target along the navmesh (straight on without one). True once within
// arriveWithin metres. Not moving for two seconds counts as stuck: a jump and a side step.
bool Autopilot::GoTo(PlayerIntent& in, const Vec3& target, float arriveWithin, bool sprint) {
    if (Horizontal(position_, target) <= arriveWithin) return true;
    if (now_ >= nextPath_ || glm::distance(pathGoal_, target) > 2.0f) {
        nextPath_ = now_ + 1.0f;
        pathGoal_ = target;
        corner_ = 1;
        if (!engine::NavMesh::CalculatePath(position_, target, engine::NavMesh::AllAreas, path_, 4096)) path_.Clear();
    }
    Vec3 next = target;
    if (path_.status != engine::NavMeshPathStatus::Invalid && corner_ < path_.corners.size()) {
        while (corner_ + 1 < path_.corners.size() && Horizontal(position_, path_.corners[corner_]) < 0.8f) ++corner_;
        next = path_.corners[corner_];
    }
    const float yaw = YawError(next);
    in.look.x += yaw * 0.25f / DegreesPerLookUnit();
    LevelView(in);
    in.move.y += std::fabs(yaw) < 45.0f ? 1.0f : 0.2f;
    in.sprint = in.sprint || sprint;

    if (now_ < unstickUntil_) in.move.x += unstickSide_;
    if (now_ >= stuckCheckAt_) {
        if (Horizontal(position_, stuckFrom_) < 0.5f) {
            ++stats_.stuck;
            ++stuckCount_;
            unstickUntil_ = now_ + 0.8f;
            unstickSide_ = rng_.Chance(0.5f) ? 1.0f : -1.0f;
            Press(in, IntentPress::Jump, "jump");
            nextPath_ = now_;  // and ask for the way again
            if (stuckCount_ >= 4) activityEnd_ = now_;  // give up on this one
        }
        stuckFrom_ = position_;
        stuckCheckAt_ = now_ + 2.0f;
    }
    // A closed door on the way is opened; a free gun, health or armor in view is taken.
    if (PlayerInteractor* use = interactor_.Get(); use && now_ >= nextPress_) {
        IInteractable* seen = use->Current();
        auto* door = dynamic_cast<DoorInteractable*>(seen);
        auto* item = dynamic_cast<WeaponPickup*>(seen);
        if (door && !door->IsOpen()) {
            Press(in, IntentPress::Interact, "openDoor");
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
            Act("pickWeapon");
        } else if (rng_.Chance(0.7f)) {
            in.pickWeapon = static_cast<int>(rng_.NextBelow(5));
            Act("pickWeapon");
        }
        return;
    }
    const Vec3 chest = t->GetTransform().Position() + Vec3(0.0f, 1.2f, 0.0f);
    const float distance = Horizontal(position_, chest);
    if (distance > (melee ? 1.4f : 12.0f)) {
        GoTo(in, chest, melee ? 1.2f : 10.0f, true);
        if (melee) return;
    }
    const float off = AimAt(in, chest);
    if (melee && distance > 1.2f) in.move.y += 1.0f;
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

void Autopilot::OnFoot(PlayerIntent& in) {
    switch (activity_) {
        case Activity::Wander: {
            if (!goalSet_) {
                const Vec2 r = rng_.InsideUnitCircle() * 30.0f;
                engine::NavMeshHit hit;
                goal_ = position_ + Vec3(r.x, 0.0f, r.y);
                if (engine::NavMesh::SamplePosition(goal_, hit, 10.0f, engine::NavMesh::AllAreas)) goal_ = hit.position;
                goalSet_ = true;
            }
            if (GoTo(in, goal_, 1.5f, rng_.Chance(0.02f) || in.sprint)) activityEnd_ = now_;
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
            GoTo(in, target_.position, 0.2f, true);
            break;
        }
        case Activity::Fight: FightStep(in, false); break;
        case Activity::Brawl: {
            // Fists where an officer can see: the crime that brings an arrest.
            if (!target_.object && !cops_.empty()) {
                for (const Target& p : people_) {
                    if (!p.object->GetComponent<CopController>() && glm::distance(p.position, cops_.front().position) < 25.0f) {
                        target_ = p;
                        break;
                    }
                }
                in.pickWeapon = 0;
            }
            FightStep(in, true);
            break;
        }
        case Activity::Surrender: {
            // Walk up to the nearest officer and wait there, hands empty.
            if (cops_.empty()) {
                if (rng_.Chance(0.01f)) activityEnd_ = now_;
                break;
            }
            if (GoTo(in, cops_.front().position, 1.8f, false)) AimAt(in, cops_.front().position + Vec3(0.0f, 1.5f, 0.0f));
            break;
        }
        case Activity::StealCar: {
            if (!target_.object) target_ = freeCar_;
            engine::Object* door = target_.object.Get();
            if (!door) {
                activityEnd_ = now_;
                break;
            }
            target_.position = door->GetTransform().Position();
            if (Horizontal(position_, target_.position) > 2.0f) {
                GoTo(in, target_.position, 2.0f, true);
                break;
            }
            AimAt(in, target_.position);
            if (now_ >= nextPress_) {
                Press(in, IntentPress::Interact, "enterCar");
                nextPress_ = now_ + 0.4f;
                if (++presses_ > 12) activityEnd_ = now_;
            }
            break;
        }
        case Activity::Shop: {
            if (!target_.object) target_ = shopItem_;
            engine::Object* item = target_.object.Get();
            if (!item) {
                activityEnd_ = now_;
                break;
            }
            if (Horizontal(position_, target_.position) > 1.8f) {
                GoTo(in, target_.position, 1.8f, true);
                break;
            }
            AimAt(in, target_.position);
            auto* pickup = item->GetComponent<WeaponPickup>();
            PlayerInteractor* use = interactor_.Get();
            if (pickup && use && use->Current() == static_cast<IInteractable*>(pickup) && now_ >= nextPress_) {
                Press(in, IntentPress::Interact, "buy");
                ++stats_.shopAttempts;
                nextPress_ = now_ + 0.8f;
                if (++presses_ >= rng_.Range(1, 3)) activityEnd_ = now_ + 0.5f;
            }
            break;
        }
        case Activity::Pause: {
            if (presses_ == 0) {
                Press(in, IntentPress::Pause, "pause");
                ++stats_.pauses;
                ++presses_;
            } else if (now_ > activityEnd_ - 28.0f) {
                activityEnd_ = now_;  // the pause did not take: on with something else
            }
            break;
        }
        case Activity::Map: {
            if (presses_ == 0) {
                Press(in, IntentPress::MapToggle, "openMap");
                ++stats_.mapOpens;
                ++presses_;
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
    if (!car || car->DriverState() != player_.Get()) {
        car_ = {};
        for (VehicleController_Wheel* c : engine::SceneManager::Active().FindObjectsOfType<VehicleController_Wheel>()) {
            if (c->DriverState() == player_.Get()) car_ = c;
        }
        car = car_.Get();
        if (!car) return;
    }
    const engine::Transform& body = car->GetObject().GetTransform();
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
    const float angle = WrapDegrees(YawOf(driveGoal_ - body.Position()) - YawOf(body.Forward()));
    const float speed = car->SpeedKmh();
    if (std::fabs(speed) < 3.0f) {
        if (slowSince_ < 0.0f) slowSince_ = now_;
    } else {
        slowSince_ = -1.0f;
    }
    if (slowSince_ >= 0.0f && now_ - slowSince_ > 1.5f && now_ >= reverseUntil_) {
        reverseUntil_ = now_ + 1.2f;  // wedged: back out
        slowSince_ = -1.0f;
        ++stats_.stuck;
    }
    if (now_ < reverseUntil_) {
        in.throttle = -1.0f;
        in.steer = angle > 0.0f ? -1.0f : 1.0f;
    } else {
        in.throttle = 1.0f;
        in.steer = std::clamp(angle / 25.0f, -1.0f, 1.0f);
    }
    if (rng_.Chance(0.003f)) Press(in, IntentPress::Horn, "horn");
    in.handbrake = rng_.Chance(0.02f);
}

}  // namespace game
