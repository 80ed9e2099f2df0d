#pragma once
// The player's vitals and standing: health, armor, money, joined faction and mode. PlayerState
// is the single writer of these values and the player's damage target. Invariants after every
// operation: 0 <= Health <= MaxHealth, 0 <= Armor <= MaxArmor, Dollars >= 0, and Mode is Dead
// exactly while the player is dead. Money is whole dollars in a 32-bit balance that saturates.
// Times are game seconds.
//
// Death and arrest: Die and ArrestAt hand the player to the recovery flow beside the state
// (PlayerRecovery, added at creation), which plays the sequence with "WASTED" or "BUSTED" and
// brings him back; the state keeps its tuning and the calls others make. While a recovery flow
// is active the player takes no damage, a second death or arrest is ignored, the pointer stays
// free and the mode never leaves Dead except through the recovery itself.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Routine.h"
#include "game/Core/DamageInfo.h"
#include "game/Core/IAliveState.h"
#include "game/Core/IDamageable.h"
#include "game/Core/IPlayerCharacter.h"
#include "game/Core/IPlayerStatus.h"
#include "game/Player/PlayerMoneyConfig.h"
#include "game/Core/NpcFaction.h"
#include "game/Player/PlayerMode.h"
#include "game/Player/RecoveryFlowType.h"
#include "game/Player/RecoveryConfig.h"

namespace engine {
class Camera;
class CharacterController;
class Template;
}  // namespace engine

namespace game {

class CameraManager;
class FirstPersonController;
class HUDController;
class PlayerInteractor;
class PlayerRecovery;
class PlayerWeaponController;
class PlayerWeaponInventory;
class RagdollController;

class PlayerState : public engine::Component, public IDamageable, public IAliveState, public IPlayerCharacter, public IPlayerStatus {
public:
    using RecoveryFlowType = game::RecoveryFlowType;

    // Tuning.
    float maxHealth = 100;
    float maxArmor = 50;
    NpcFaction faction = NpcFaction::Civilian;
    std::optional<PlayerMoneyConfig> moneyConfig;
    // Death camera: the choice comes up deathCameraDuration + respawnDelay seconds after the
    // death or arrest. The offset is from the watched body in its own right/forward and world up.
    float respawnDelay = 3.0f;
    float deathCameraDuration = 1.2f;
    engine::Vec3 deathCameraOffset{0.0f, 1.2f, -3.5f};
    // The hospital (or a parent of several); the scene's "HospitalRespawnPoint" when not set.
    engine::Ref<engine::Object> respawnPoint;
    // With a config all prices and texts come from it; without one the player's own copies are
    // used as they stand (their costs unclamped).
    std::optional<RecoveryConfig> recoveryConfig;
    RecoveryConfig ownRecovery;
    float respawnInvulnerability = 0.5f;
    // The HUD the vitals, money, faction and crosshair are pushed to; the scene's first
    // HUDController when not set. Optional: without one the state is kept all the same.
    engine::Ref<HUDController> hud;
    // Collaborators switched off during a sequence; found on the player (and the rig in the
    // scene) when first needed if not set.
    engine::Ref<FirstPersonController> controller;
    engine::Ref<PlayerWeaponController> weapons;
    engine::Ref<PlayerWeaponInventory> inventory;
    engine::Ref<PlayerInteractor> interactor;
    engine::Ref<engine::CharacterController> characterController;
    engine::Ref<CameraManager> cameraManager;
    // The death ragdoll template (its root or a child carries a RagdollController).
    const engine::Template* ragdollPrefaba = nullptr;
    engine::Vec3 ragdollSpawnOffset{0.0f};
    // The body (or the handcuffed figure) lies until the recovery removes it.
    // The figure shown handcuffed after an arrest.
    const engine::Template* arrestedNpcPrefab = nullptr;
    // Played on sequenceMusicSource after the background music stops at once (none: silence).
    engine::AudioClipPtr deathMusic;
    engine::AudioClipPtr arrestMusic;
    engine::Ref<engine::AudioSource> sequenceMusicSource;
    std::string arrestAnimatorBool = "IsArrested";
    std::string movingParam = "IsMoving";
    std::string speedParam = "Speed";
    float deathCraneUp = 2.5f;  // metres the camera rises over the body
    float deathFollowPosSpeed = 4.0f;
    float deathLookSpeed = 8.0f;
    // The sequence camera stays out of what these layers hold: a sphere of this radius cast from
    // above the body towards the camera's place stops this far short of a hit.
    int deathCameraCollisionMask = ~0;
    float deathCameraCollisionRadius = 0.25f;
    float deathCameraCollisionBuffer = 0.1f;

    // Events.
    engine::Event<const DamageInfo&, float, float> Damaged;  // (info, amount lost, maxHealth)
    engine::Event<NpcFaction> FactionChanged;
    engine::Event<int> MoneyChanged;
    // Voice lines until the voice component exists: "Hurt" and "Death".
    engine::Event<const char*> VoiceEvent;

    float Health() const { return health_; }
    float Armor() const { return armor_; }
    PlayerMode Mode() const { return mode_; }
    float MaxHealth() const { return maxHealth; }
    float MaxArmor() const { return maxArmor; }
    NpcFaction Faction() const { return faction; }
    std::int32_t Dollars() const { return dollars_; }
    bool CanUseWeapons() const override { return mode_ == PlayerMode::OnFoot; }
    bool CanMove() const { return mode_ == PlayerMode::OnFoot; }
    bool CanInteract() const { return mode_ == PlayerMode::OnFoot; }
    bool IsAlive() const override { return mode_ != PlayerMode::Dead; }
    // From the start of a death or arrest sequence until the recovery.
    bool IsRecoveryFlowActive() const override;
    bool IsOnFoot() const override { return mode_ == PlayerMode::OnFoot; }
    bool IsDriving() const override { return mode_ == PlayerMode::Driving; }
    engine::Event<const DamageInfo&, float, float>& DamagedEvent() override { return Damaged; }
    bool IsWaitingForRecoveryChoice() const;
    RecoveryFlowType PendingRecoveryFlow() const;
    RagdollController* SpawnedRagdoll() const;
    engine::Object* SpawnedArrestedNpc() const;
    engine::Object* CutsceneTarget() const;
    engine::Object* RespawnRoot() const { return respawnRoot_.Get(); }
    // The recovery flow beside the state (null before Awake).
    PlayerRecovery* RecoveryFlow() const { return recovery_.Get(); }
    // Prices as the choice shows and charges them (a config's are never negative).
    int HospitalRespawnCost() const;
    int ArrestReleaseCost() const;
    const DamageInfo& LastDamage() const { return lastDamage_; }
    bool FactionJoinAvailable() const { return factionJoinAvailable_; }
    float InvulnerableUntil() const { return invulnerableUntil_; }

    void ApplyDamage(const DamageInfo& info) override;
    void Heal(float amount);
    void AddArmor(float amount);
    void RestoreFull();
    int AddMoney(int amount);
    bool TrySpendMoney(int amount);
    int SetMoney(int amount);
    void SetMode(PlayerMode mode);
    bool JoinFaction(NpcFaction newFaction);
    void ApplyLoadedState(float health, float armor, NpcFaction loadedFaction);
    void Die();
    // A completed arrest (the wanted system's), released at `point` (where he stands without
    // one). Ignored while a recovery flow is active.
    void ArrestAt(engine::Object* point);
    // Shows or hides every renderer the player had at creation.
    void SetPlayerVisual(bool visible);
    void UpdateHud();
    // Damage is ignored until this game time (recovery sets it).
    void SetInvulnerableFor(float seconds);

    // --- recovery (the flow's, through the state) ---
    void ShowRecoveryOptions(RecoveryFlowType flow);
    // The HUD's two recovery buttons; ignored while no choice is pending.
    void HandleRecoveryPrimarySelected() { ResolveRecoverySelection(true); }
    void HandleRecoverySecondarySelected() { ResolveRecoverySelection(false); }
    void ResolveRecoverySelection(bool spendMoney);
    // Brings the player back at `point` (where he is without one); clearWanted after a death.
    void CompleteRecovery(engine::Object* point, bool clearWanted);
    // A child of the respawn root picked at random, else the root, else respawnPoint.
    engine::Object* ResolveRespawnPoint();
    // Every NPC of the scene drops its fight with the player: gang members their aggression,
    // officers their chase (the recovery calls it as the player comes back).
    void ResetNpcAggro();

    static std::string GetFactionLabel(NpcFaction f);
    static std::string GetObjectiveLabel(NpcFaction f);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PlayerRecovery;  // the flow sets the vitals, the mode and the collaborators back

    void NotifyMoneyChanged();
    void ResolveCollaborators();
    // The config when one is set, else the player's own copies.
    const RecoveryConfig& Recovery() const { return recoveryConfig ? *recoveryConfig : ownRecovery; }

    float health_ = 100;
    float armor_ = 50;
    PlayerMode mode_ = PlayerMode::OnFoot;
    DamageInfo lastDamage_{};
    bool factionJoinAvailable_ = true;
    float invulnerableUntil_ = 0;
    std::int32_t dollars_ = 0;
    int dumpProvider_ = 0;
    engine::Ref<PlayerRecovery> recovery_;
    engine::Ref<engine::Object> respawnRoot_;
    // Only the recovery may take the mode out of Dead.
    bool reviving_ = false;
};

}  // namespace game
