#pragma once
// Turns the player's input into weapon actions: fire (a press for Semi weapons, held for Auto
// and melee), reload, and switching weapons (wheel, touch next/previous, Q and Tab, the number
// keys 1-5 for fists, bat, pistol, shotgun and tommy gun). A switch is animated: the weapon
// dips out of view by switchDownOffset, the new one is shown and rises back to the rest pose.
// It shows the current weapon through the WeaponView, keeps the HUD's weapon name, icon and
// rounds up to date, registers the console command `give <weapon> [ammo]` and the "weapon"
// section of the state dump.
//
// Invariants: isSwitching is true exactly while a switch routine runs, and every path that
// stops the routines clears it; each transform the switch moves has its own rest pose,
// recorded the first time it is moved and restored whenever a switch is cut short.
// No input is taken while the player cannot use weapons (not on foot) or during a switch.
#include <map>
#include <string>
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/Weapons/WeaponHudLink.h"
#include "game/Weapons/WeaponData.h"
#include "game/Weapons/WeaponRuntimeState.h"

namespace engine {
class AudioSource;
class Camera;
class Object;
}  // namespace engine

namespace game {

class HUDController;
class PlayerState;
class PlayerWeaponInventory;
class RangedWeapon;
class WeaponBase;
class WeaponView;

class PlayerWeaponController : public engine::Component {
public:
    engine::Ref<PlayerWeaponInventory> inventory;
    engine::Ref<WeaponView> view;
    engine::Ref<PlayerState> playerState;
    engine::Ref<engine::Camera> playerCamera;
    // Every weapon the `give` console command can hand out.
    std::vector<WeaponDataPtr> catalog;
    float scrollSwitchCooldown = 0.15f;
    engine::Vec3 switchDownOffset{0.0f, -0.25f, 0.0f};  // in the switch transform's parent space
    float switchDownDuration = 0.15f;
    float switchUpDuration = 0.15f;
    engine::AudioClipPtr switchSfx;
    float switchSfxVolume = 0.8f;

    int CurrentIndex() const { return currentIndex_; }
    bool IsSwitching() const { return isSwitching_; }
    RangedWeapon* CurrentRanged() const { return currentRanged_.Get(); }
    WeaponBase* CurrentMelee() const { return currentMelee_.Get(); }
    const WeaponRuntimeStatePtr& CurrentRuntime() const { return currentRuntime_; }
    float NextScrollTime() const { return nextScrollTime_; }
    // The transform a switch moves now: the view's parent holder, else its holder.
    engine::Object* SwitchTransform() const;
    // The recorded rest position of a transform the switch has moved (false when none).
    bool RestPosition(const engine::Object& target, engine::Vec3& position) const;

    // Owns and equips at once (a faction hands out a weapon).
    void AddAndEquip(const WeaponDataPtr& data);
    // Owns it and switches to it with the animation (pickups, the shop, the console).
    void AddAndEquipAnimated(const WeaponDataPtr& data);
    void RefreshHUD();
    void SetWeaponsActive(bool active);
    void ResetSwitchState();
    // Starts the animated switch towards a weapon (nothing when it is empty or equipped).
    void SwitchTo(const WeaponDataPtr& next);
    void SetHud(HUDController* hud) { hud_.Set(hud); }
    // The console command: gives a weapon by type or display name, with optional spare rounds.
    std::string Give(const std::vector<std::string>& args);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;

private:
    struct RestPose {
        engine::Ref<engine::Object> target;
        engine::Vec3 position{0.0f};
        engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    bool CanUseWeapons() const;
    void HandleCycling();
    void HandleFireAndReload();
    engine::Routine SwitchRoutine(WeaponDataPtr next);
    engine::Routine MoveLocal(engine::Ref<engine::Object> target, engine::Vec3 to, float duration);
    void ApplyCurrentWeapon();
    void SyncIndex();
    void StopSwitching();
    const RestPose& RecordRest(engine::Object& target);
    void ReturnToRest();
    void PlaySwitchSound();
    engine::Camera* ResolveCamera();
    void SendAmmo(int mag, int reserve, bool visible);

    int currentIndex_ = 0;
    engine::Ref<RangedWeapon> currentRanged_;
    engine::Ref<WeaponBase> currentMelee_;
    WeaponRuntimeStatePtr currentRuntime_;
    float nextScrollTime_ = 0.0f;
    bool isSwitching_ = false;
    std::map<std::uint64_t, RestPose> restPoses_;  // by object id
    engine::Ref<engine::AudioSource> switchAudio_;
    WeaponHudLink hud_;
    std::vector<int> consoleIds_;
    int dumpProvider_ = 0;
};

}  // namespace game
