#pragma once
// The player's vitals and standing: health, armor, money, joined faction and mode. PlayerState
// is the single writer of these values and the player's damage target. Invariants after every
// operation: 0 <= Health <= MaxHealth, 0 <= Armor <= MaxArmor, Dollars >= 0, and Mode is Dead
// exactly while the player is dead. Money is whole dollars in a 32-bit balance that saturates.
// Times are game seconds.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "game/Core/Damage/DamageInfo.h"
#include "game/Core/IAliveState.h"
#include "game/Core/IDamageable.h"
#include "game/Economy/PlayerMoneyConfig.h"
#include "game/NPC/NpcFaction.h"
#include "game/Player/PlayerMode.h"

namespace game {

class HUDController;

class PlayerState : public engine::Component, public IDamageable, public IAliveState {
public:
    enum class RecoveryFlowType : std::int32_t { None = 0, Death = 1, Arrest = 2 };

    // Tuning.
    float maxHealth = 100;
    float maxArmor = 50;
    NpcFaction faction = NpcFaction::Civilian;
    std::optional<PlayerMoneyConfig> moneyConfig;
    float respawnInvulnerability = 0.5f;
    engine::Ref<engine::Object> respawnPoint;
    // The HUD the vitals, money, faction and crosshair are pushed to; the scene's first
    // HUDController when not set. Optional: without one the state is kept all the same.
    engine::Ref<HUDController> hud;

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
    bool CanUseWeapons() const { return mode_ == PlayerMode::OnFoot; }
    bool CanMove() const { return mode_ == PlayerMode::OnFoot; }
    bool CanInteract() const { return mode_ == PlayerMode::OnFoot; }
    bool IsAlive() const override { return mode_ != PlayerMode::Dead; }
    bool IsRecoveryFlowActive() const { return pendingRecoveryFlow_ != RecoveryFlowType::None || waitingForRecoveryChoice_; }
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
    void UpdateHud();
    // Damage is ignored until this game time (recovery sets it).
    void SetInvulnerableFor(float seconds);

    static std::string GetFactionLabel(NpcFaction f);
    static std::string GetObjectiveLabel(NpcFaction f);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void NotifyMoneyChanged();

    float health_ = 100;
    float armor_ = 50;
    PlayerMode mode_ = PlayerMode::OnFoot;
    DamageInfo lastDamage_{};
    bool factionJoinAvailable_ = true;
    float invulnerableUntil_ = 0;
    std::int32_t dollars_ = 0;
    bool waitingForRecoveryChoice_ = false;
    RecoveryFlowType pendingRecoveryFlow_ = RecoveryFlowType::None;
    int dumpProvider_ = 0;
};

}  // namespace game
