/*
 * Turns the player's weapon intents into switches, shots and reloads, and keeps the weapon view
 * and the HUD in line with the inventory's current weapon. Each frame a cycle or pick request may
 * start a switch routine, which dips the holder, changes the current weapon at the bottom and
 * raises it again; fire and reload then go to the weapon instance in hand. The inventory owns the
 * choice, while the index and the ranged, melee and runtime references here are copies that
 * SyncIndex and ApplyCurrentWeapon must renew after the current weapon changes. A flag blocks
 * input during a switch, and recorded rest poses let an interrupted one be undone. A console
 * command hands out weapons by the same route, and a state dump reports the result.
 */
#include "game/Player/PlayerWeaponController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Console.h"
#include "engine/Core/ConsoleArgs.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"
#include "engine/Rendering/Camera.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "game/Core/PlayerIntent.h"
#include "game/Systems/PlayerIntentSampler.h"
#include "game/UI/HUDController.h"
#include "game/Weapons/MeleeWeapon.h"
#include "game/Weapons/WeaponEffectPools.h"
#include "game/Weapons/WeaponSwing.h"
#include "game/Weapons/RangedWeapon.h"
#include "game/Weapons/WeaponBase.h"
#include "game/Weapons/WeaponView.h"

namespace game {

namespace {

// The cast to unsigned char is required: std::tolower is undefined for negative values other than
// EOF, which a plain char above 127 can be.
std::string Lower(std::string_view s) {
    std::string out;
    for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

void PlayerWeaponController::Awake() {
    PlayerIntentSampler::Install();
    // The command lives as long as the controller, so while weapons are off (the death and
    // arrest sequences disable the controller) it says why instead of vanishing.
    engine::Ref<PlayerWeaponController> self(this);
    consoleIds_.push_back(engine::Console::Register(
        "give", "give <fists|bat|pistol|shotgun|tommygun> [ammo]: give the player a weapon and spare rounds",
        [self](const std::vector<std::string>& args) -> std::string {
            PlayerWeaponController* c = self.Get();
            return c ? c->Give(args) : engine::Console::Refuse("give", "no player in this scene");
        }));
    // References set beforehand are kept; only the empty ones are looked up on the player.
    if (!inventory) inventory = GetComponent<PlayerWeaponInventory>();
    if (!view) view = GetComponent<WeaponView>();
    if (!playerState) playerState = GetComponent<PlayerState>();
    ResolveCamera();
}

void PlayerWeaponController::Start() {
    // The rest pose has to be taken before the first switch moves the holder, because RecordRest
    // keeps the first pose it sees.
    if (engine::Object* t = SwitchTransform()) RecordRest(*t);
    SyncIndex();
    ApplyCurrentWeapon();
}

void PlayerWeaponController::OnEnable() {
    engine::Ref<PlayerWeaponController> self(this);
    // The provider id is kept so that OnDisable can remove exactly this provider. The callback
    // fetches the controller and its parts anew on each dump and writes zero, false or empty
    // values for a missing weapon, so the keys stay the same.
    dumpProvider_ = engine::StateDump::AddProvider("weapon", [self](engine::DumpValue& root) {
        const PlayerWeaponController* c = self.Get();
        if (!c) return;
        auto& w = root["weapon"];
        const PlayerWeaponInventory* inv = c->inventory.Get();
        const WeaponDataPtr current = inv ? inv->Current() : nullptr;
        w["current"] = current ? current->displayName : std::string();
        w["type"] = current ? WeaponTypeName(current->weaponType) : "";
        w["ranged"] = current ? current->isRanged : false;
        const WeaponRuntimeStatePtr state = inv && current ? inv->GetRuntimeState(current.get()) : nullptr;
        w["magazine"] = state ? state->ammoInMag : 0;
        w["reserve"] = state ? state->ammoReserve : 0;
        const RangedWeapon* ranged = c->CurrentRanged();
        w["reloading"] = ranged ? ranged->IsReloading() : false;
        w["switching"] = c->IsSwitching();
        w["liveShells"] = WeaponEffectPools::TotalActiveShells();
        const WeaponSwing* sway = c->GetComponentInChildren<WeaponSwing>(true);
        w["swayWeight"] = sway ? sway->Weight() : 0.0f;
        w["pooledEffects"] = WeaponEffectPools::TotalPooled();
        w["index"] = c->CurrentIndex();
        auto& owned = w["owned"];
        if (inv) {
            for (const WeaponDataPtr& d : inv->Weapons()) {
                if (d) owned.Append(d->displayName);
            }
        }
        // The player's last blow with a melee weapon (kept across weapon switches).
        auto& m = root["melee"];
        const MeleeBlowRecord& blow = MeleeWeapon::LastPlayerBlow();
        m["armed"] = c->CurrentMelee() != nullptr;
        // "armed" holds for whatever non-ranged weapon is in hand, but the next attack time exists
        // only on a MeleeWeapon, so other kinds report 0.
        const MeleeWeapon* melee = dynamic_cast<const MeleeWeapon*>(c->CurrentMelee());
        m["nextAttackTime"] = melee ? melee->NextAttackTime() : 0.0f;
        m["blows"] = MeleeWeapon::PlayerBlowCount();
        auto& last = m["lastBlow"];
        last["time"] = blow.time;
        last["struck"] = blow.struck;
        last["target"] = blow.target;
        last["damaged"] = blow.damaged;
        last["damage"] = blow.damage;
        last["handledBySurface"] = blow.handledBySurface;
        last["point"].Append(blow.point.x);
        last["point"].Append(blow.point.y);
        last["point"].Append(blow.point.z);
    });
}

void PlayerWeaponController::OnDestroy() {
    // This pairs with Awake, not OnEnable, so the command outlasts a disabled controller.
    for (int id : consoleIds_) engine::Console::Unregister(id);
    consoleIds_.clear();
}

void PlayerWeaponController::OnDisable() {
    // Without this, disabling in mid-switch would leave the holder dipped and isSwitching_ set,
    // and both input handlers would stay blocked after the next enable.
    StopSwitching();
    engine::StateDump::RemoveProvider(dumpProvider_);
    dumpProvider_ = 0;
}

// Tries the cached camera, then the rig's active one, then the main camera. A null result is
// stored too, which simply makes the next call search again.
engine::Camera* PlayerWeaponController::ResolveCamera() {
    if (engine::Camera* c = playerCamera.Get()) return c;
    engine::Camera* c = nullptr;
    if (CameraManager* rig = CameraManager::Instance()) c = rig->ActiveCamera();
    if (!c) c = engine::Camera::Main();
    playerCamera = c;
    return c;
}

// A controller without a PlayerState may always use weapons; with one, the state's mode decides.
bool PlayerWeaponController::CanUseWeapons() const {
    const PlayerState* p = playerState.Get();
    return !p || p->CanUseWeapons();
}

// ---------------------------------------------------------------------------------------------
// Per frame

void PlayerWeaponController::Update() {
    HandleCycling();
    HandleFireAndReload();
}

void PlayerWeaponController::HandleCycling() {
    PlayerWeaponInventory* inv = inventory.Get();
    // These checks come before the presses are consumed, so this method takes no press while
    // weapons are off or a switch is running.
    if (!CanUseWeapons() || !inv || isSwitching_) return;
    if (inv->Count() == 0) return;

    int direction = 0;
    WeaponDataPtr picked;
    PlayerIntent& intent = PlayerIntent::Current();
    const bool next = intent.Consume(IntentPress::WeaponNext);
    const bool prev = intent.Consume(IntentPress::WeaponPrev);
    // If both presses arrive in one frame, next wins. A step in either direction also takes
    // precedence over a direct pick.
    direction = next ? 1 : (prev ? -1 : 0);
    // The range check must precede the cast to WeaponType; a value outside 0 to WeaponTypeCount -
    // 1 counts as no pick. Picking a type the player doesn't own ends here, without starting the
    // cooldown.
    if (direction == 0 && intent.pickWeapon >= 0 && intent.pickWeapon < WeaponTypeCount) {
        picked = inv->FindByType(static_cast<WeaponType>(intent.pickWeapon));
        if (!picked) return;
    }
    if (direction == 0 && !picked) return;

    const float now = engine::Time::GameTime();
    if (now < nextScrollTime_) return;  // too soon: the step is dropped
    if (direction != 0) {
        const int count = inv->Count();
        // Wraps at both ends. The inner + count is needed because % keeps the sign in C++: with 3
        // weapons, stepping back from 0 gives (-1 + 3) % 3 = 2, and stepping on from 2 gives (3 +
        // 3) % 3 = 0.
        currentIndex_ = ((currentIndex_ + direction) % count + count) % count;
        picked = inv->Get(currentIndex_);
    }
    SwitchTo(picked);
    // The cooldown starts even when the picked weapon is already in hand and the routine ends at
    // once. A non-finite setting counts as 0.15 and a negative one as 0.
    nextScrollTime_ = now + std::max(WeaponData::FiniteOr(scrollSwitchCooldown, 0.15f), 0.0f);
}

void PlayerWeaponController::HandleFireAndReload() {
    if (!CanUseWeapons() || isSwitching_) return;
    const WeaponView* v = view.Get();
    if (!v || !v->CurrentInstance()) return;

    PlayerIntent& intent = PlayerIntent::Current();
    // Both presses are consumed before the kind of weapon is known, so a press the weapon has no
    // use for doesn't linger until a later frame.
    const bool firePressed = intent.Consume(IntentPress::Fire);
    const bool fireHeld = intent.fire;
    const bool reloadPressed = intent.Consume(IntentPress::Reload);

    RangedWeapon* ranged = currentRanged_.Get();
    if (ranged) {
        const WeaponData* d = ranged->Data();
        const bool automatic = d && d->fireMode == FireMode::Auto;
        // An automatic weapon is triggered on each frame the button is held, others once per
        // press. A weapon without data counts as not automatic.
        if (automatic ? fireHeld : firePressed) ranged->OnPrimary(true);
    } else if (WeaponBase* melee = currentMelee_.Get(); melee && fireHeld) {
        // Melee goes by the held button, so OnPrimary is called again every frame until release.
        melee->OnPrimary(true);
    }
    if (reloadPressed && ranged) ranged->OnReload();
}

// ---------------------------------------------------------------------------------------------
// Switching

engine::Object* PlayerWeaponController::SwitchTransform() const {
    // The parent holder is moved when there is one, else the holder itself. The answer can change
    // after the view shows another weapon, which is why SwitchRoutine asks twice.
    const WeaponView* v = view.Get();
    if (!v) return nullptr;
    if (engine::Object* p = v->ParentHolder()) return p;
    return v->Holder();
}

// Returns the stored pose if there is one, so a call in the middle of a dip still yields the
// undipped position. The stored reference is compared as well as the id, so a record that no
// longer refers to this very object is replaced. The first call for an object must come while it
// is at rest.
const PlayerWeaponController::RestPose& PlayerWeaponController::RecordRest(engine::Object& target) {
    auto it = restPoses_.find(target.Id());
    if (it != restPoses_.end() && it->second.target.Get() == &target) return it->second;
    RestPose pose;
    pose.target = &target;
    pose.position = target.GetTransform().LocalPosition();
    pose.rotation = target.GetTransform().LocalRotation();
    return restPoses_[target.Id()] = pose;
}

// On false, `position` is left untouched.
bool PlayerWeaponController::RestPosition(const engine::Object& target, engine::Vec3& position) const {
    auto it = restPoses_.find(target.Id());
    if (it == restPoses_.end() || it->second.target.Get() != &target) return false;
    position = it->second.position;
    return true;
}

void PlayerWeaponController::ReturnToRest() {
    for (auto& [id, pose] : restPoses_) {
        if (engine::Object* o = pose.target.Get()) o->GetTransform().SetLocalPose(pose.position, pose.rotation);
    }
}

void PlayerWeaponController::StopSwitching() {
    // The routines stop before the poses are restored, so no movement is left to carry the holder
    // away again. Clearing nextScrollTime_ lets the next cycle step through at once.
    StopAllRoutines();
    isSwitching_ = false;
    nextScrollTime_ = 0.0f;
    ReturnToRest();
}

void PlayerWeaponController::SwitchTo(const WeaponDataPtr& next) { StartRoutine(SwitchRoutine(next)); }

// `next` is taken by value on purpose: the coroutine outlives the call that started it, and a
// reference parameter could dangle after the first co_await.
engine::Routine PlayerWeaponController::SwitchRoutine(WeaponDataPtr next) {
    PlayerWeaponInventory* inv = inventory.Get();
    if (!next || !inv || next == inv->Current()) co_return;
    isSwitching_ = true;
    engine::Object* down = SwitchTransform();
    // With nothing to move, the weapon is changed at once, without sound or animation.
    if (!down) {
        inv->SetCurrent(next);
        SyncIndex();
        ApplyCurrentWeapon();
        isSwitching_ = false;
        co_return;
    }
    // The dip is measured from the recorded rest, not from the present position, so a switch begun
    // during another one doesn't add a second offset.
    const engine::Vec3 downRest = RecordRest(*down).position;
    PlaySwitchSound();
    co_await MoveLocal(engine::Ref<engine::Object>(down), downRest + switchDownOffset, switchDownDuration);

    // Frames have passed since the co_await, so the inventory is looked up again. If it is gone,
    // the change is skipped but the holder still rises.
    if ((inv = inventory.Get())) {
        inv->SetCurrent(next);
        SyncIndex();
        ApplyCurrentWeapon();
    }

    // The new weapon may sit under another transform: the old one goes back to its own rest
    // pose and the new one rises from the dipped position.
    engine::Object* up = SwitchTransform();
    if (up && up != down) {
        ReturnToRest();
        const engine::Vec3 upRest = RecordRest(*up).position;
        up->GetTransform().SetLocalPosition(upRest + switchDownOffset);
    }
    // Runs for a shared holder too: it rises from the dip to the same rest pose it left.
    if (up) {
        const engine::Vec3 rest = RecordRest(*up).position;
        co_await MoveLocal(engine::Ref<engine::Object>(up), rest, switchUpDuration);
    }
    // A routine stopped early never gets here, so whoever stops it has to clear the flag, as
    // StopSwitching and AddAndEquipAnimated do.
    isSwitching_ = false;
}

// Moves the local position in a straight line from wherever the target is now, and leaves rotation
// alone. With a duration of 1 and frames of 0.25 it sets 25%, 50% and 75% of the way, then exactly
// `to` on the fourth pass.
engine::Routine PlayerWeaponController::MoveLocal(engine::Ref<engine::Object> target, engine::Vec3 to, float duration) {
    engine::Object* o = target.Get();
    if (!o) co_return;
    duration = WeaponData::FiniteOr(duration, 0.0f);
    if (duration <= 0.0f) {
        o->GetTransform().SetLocalPosition(to);
        co_return;
    }
    const engine::Vec3 from = o->GetTransform().LocalPosition();
    float elapsed = 0.0f;
    while (true) {
        // The target is fetched again on each pass because it may have gone while the routine
        // waited for the next frame.
        o = target.Get();
        if (!o) co_return;
        elapsed += std::max(engine::Time::DeltaTime(), 0.0f);
        if (elapsed >= duration) {
            o->GetTransform().SetLocalPosition(to);
            co_return;
        }
        o->GetTransform().SetLocalPosition(engine::Lerp(from, to, elapsed / duration));
        co_await engine::NextFrame{};
    }
}

void PlayerWeaponController::PlaySwitchSound() {
    if (!switchSfx) return;
    engine::AudioSource* a = switchAudio_.Get();
    if (!a) {
        // The source is created at the first audible switch and reused afterwards. A spatial blend
        // of 0 plays it flat, independent of position.
        a = GetObject().AddComponent<engine::AudioSource>();
        a->SetPlayOnAwake(false);
        a->SetLoop(false);
        a->SetSpatialBlend(0.0f);
        switchAudio_ = a;
    }
    a->PlayOneShot(switchSfx, engine::Clamp01(WeaponData::FiniteOr(switchSfxVolume, 0.8f)));
}

void PlayerWeaponController::SyncIndex() {
    const PlayerWeaponInventory* inv = inventory.Get();
    if (!inv) return;
    // A negative index, for a current weapon that isn't in the list, becomes 0 so that cycling has
    // a valid starting point.
    currentIndex_ = std::max(inv->IndexOf(inv->Current().get()), 0);
}

// ---------------------------------------------------------------------------------------------
// Equipping

void PlayerWeaponController::ApplyCurrentWeapon() {
    // Brings the view, the cached weapon references and the HUD in line with the inventory's
    // current weapon. It doesn't choose a weapon, so SetCurrent has to come first.
    PlayerWeaponInventory* inv = inventory.Get();
    WeaponView* v = view.Get();
    const WeaponDataPtr current = inv ? inv->Current() : nullptr;
    HUDController* hud = hud_.Get(*this);
    if (!current) {
        if (v) v->Hide();
        currentRanged_.Reset();
        currentMelee_.Reset();
        currentRuntime_.reset();
        if (hud) {
            hud->SetWeaponName("");
            hud->SetWeaponIcon(nullptr);
            hud->SetAmmo(0, 0, false);
        }
        return;
    }
    currentRuntime_ = inv->GetRuntimeState(current.get());
    // Cleared before the view is asked, so a missing view or instance leaves no reference to the
    // previous weapon.
    currentRanged_.Reset();
    currentMelee_.Reset();
    if (v) {
        engine::Ref<PlayerWeaponController> self(this);
        v->Show(current, ResolveCamera(), currentRuntime_, &GetTransform(), true, [self](int mag, int reserve) {
            if (PlayerWeaponController* c = self.Get()) c->SendAmmo(mag, reserve, true);
        });
        if (engine::Object* instance = v->CurrentInstance()) {
            currentRanged_ = instance->GetComponentInChildren<RangedWeapon>(true);
            // At most one of the two references is set: a ranged weapon wins, and the general
            // WeaponBase lookup serves as melee only when none is found. HandleFireAndReload
            // relies on this.
            if (!currentRanged_) currentMelee_ = instance->GetComponentInChildren<WeaponBase>(true);
        }
    }
    if (hud) {
        hud->SetWeaponName(current->displayName);
        hud->SetWeaponIcon(current->hudIcon);
    }
    if (currentRanged_ && currentRuntime_) {
        SendAmmo(currentRuntime_->ammoInMag, currentRuntime_->ammoReserve, true);
    } else {
        SendAmmo(0, 0, false);
    }
}

void PlayerWeaponController::SendAmmo(int mag, int reserve, bool visible) {
    if (HUDController* hud = hud_.Get(*this)) hud->SetAmmo(mag, reserve, visible);
}

// Rewrites the HUD without rebuilding the weapon instance. It goes by the weapon's data and not by
// currentRanged_, so it also works while the view is hidden.
void PlayerWeaponController::RefreshHUD() {
    const PlayerWeaponInventory* inv = inventory.Get();
    const WeaponDataPtr current = inv ? inv->Current() : nullptr;
    HUDController* hud = hud_.Get(*this);
    if (!hud) return;
    if (!current) {
        hud->SetWeaponName("");
        hud->SetWeaponIcon(nullptr);
        hud->SetAmmo(0, 0, false);
        return;
    }
    hud->SetWeaponName(current->displayName);
    hud->SetWeaponIcon(current->hudIcon);
    const WeaponRuntimeStatePtr state = inv->GetRuntimeState(current.get());
    if (current->isRanged && state) {
        hud->SetAmmo(state->ammoInMag, state->ammoReserve, true);
    } else {
        hud->SetAmmo(0, 0, false);
    }
}

void PlayerWeaponController::AddAndEquip(const WeaponDataPtr& data) {
    PlayerWeaponInventory* inv = inventory.Get();
    if (!data || !inv) return;
    // A switch still running would equip its own target when it ends.
    if (isSwitching_) StopSwitching();
    // The weapon must be in the inventory before it is made current, and current before the index
    // and view are refreshed.
    inv->AddWithoutEquip(data);
    inv->SetCurrent(data);
    SyncIndex();
    ApplyCurrentWeapon();
}

void PlayerWeaponController::AddAndEquipAnimated(const WeaponDataPtr& data) {
    PlayerWeaponInventory* inv = inventory.Get();
    if (!data || !inv) return;
    inv->AddWithoutEquip(data);
    // The weapon already in hand is only refreshed; SwitchRoutine would return at once for it.
    if (data == inv->Current()) {
        SyncIndex();
        ApplyCurrentWeapon();
        return;
    }
    // Unlike StopSwitching, this leaves the holder where it is, so the new dip carries on from
    // there instead of jumping to rest first.
    if (isSwitching_) {
        StopAllRoutines();
        isSwitching_ = false;
    }
    SwitchTo(data);
}

void PlayerWeaponController::SetWeaponsActive(bool active) {
    if (active) {
        ApplyCurrentWeapon();
        return;
    }
    // Hiding leaves the inventory's current weapon as it is, so a later call with true shows that
    // same weapon again. The switch is stopped first, as its routine would otherwise show a weapon
    // after the hide.
    StopSwitching();
    if (WeaponView* v = view.Get()) v->Hide();
    currentRanged_.Reset();
    currentMelee_.Reset();
}

void PlayerWeaponController::ResetSwitchState() {
    StopSwitching();
    SyncIndex();
}

// ---------------------------------------------------------------------------------------------
// Console

std::string PlayerWeaponController::Give(const std::vector<std::string>& args) {
    // The list of types, in catalog order, is built first because two of the refusals below quote
    // it.
    std::string names;
    for (const WeaponDataPtr& d : catalog) {
        if (d) names += (names.empty() ? "" : ", ") + Lower(WeaponTypeName(d->weaponType));
    }
    if (args.empty() || args.size() > 2) {
        return engine::Console::RefuseArguments("give", (args.empty() ? "which weapon? " : "takes a weapon and rounds; ") +
                                                            std::string("weapons: ") + names);
    }

    WeaponDataPtr data;
    const auto type = ParseWeaponType(args[0]);
    const std::string wanted = Lower(args[0]);
    for (const WeaponDataPtr& d : catalog) {
        // Matches either the weapon type or the display name, ignoring case in the name. The first
        // match in catalog order wins.
        if (d && ((type && d->weaponType == *type) || Lower(d->displayName) == wanted)) {
            data = d;
            break;
        }
    }
    if (!data) return engine::Console::RefuseArguments("give", "unknown weapon '" + args[0] + "'; weapons: " + names);

    long long ammo = 0;
    if (args.size() > 1) {
        // The parser accepts the full range so that a huge number is cut to the reserve limit
        // instead of refused. The minimum is taken before the later cast to int.
        auto rounds = engine::ParseConsoleInt(args[1], 0, std::numeric_limits<long long>::max());
        if (!rounds) return engine::Console::RefuseArguments("give", "rounds are a whole number from 0");
        ammo = std::min<long long>(*rounds, WeaponData::ReserveLimit);  // saturated at the reserve limit
    }

    const PlayerState* state = playerState.Get();
    // Death is tested first because a death sequence also counts as an active recovery flow; what
    // remains for the next test is an arrest.
    if (state && !state->IsAlive()) return engine::Console::Refuse("give", "not while dead");
    if (state && state->IsRecoveryFlowActive()) return engine::Console::Refuse("give", "not while arrested");
    PlayerWeaponInventory* inv = inventory.Get();
    if (!inv) return engine::Console::Refuse("give", "the player has no weapon inventory");
    if (CanUseWeapons() && IsActiveAndEnabled()) {
        AddAndEquipAnimated(data);
    } else {
        inv->AddWithoutEquip(data);  // shown once the player is on foot again
    }
    // Rounds are added after the weapon itself and go by its type. For a weapon that isn't ranged
    // the number is accepted but has no effect.
    if (ammo > 0 && data->isRanged) inv->AddAmmo(data->weaponType, static_cast<int>(ammo));
    // A weapon still waiting for its switch gets its HUD values from ApplyCurrentWeapon at the
    // bottom of the dip.
    if (data == inv->Current()) RefreshHUD();

    const WeaponRuntimeStatePtr runtime = inv->GetRuntimeState(data.get());
    if (!data->isRanged || !runtime) return data->displayName;
    return engine::Str("{}: {} / {}", data->displayName, runtime->ammoInMag, runtime->ammoReserve);
}

}  // namespace game
