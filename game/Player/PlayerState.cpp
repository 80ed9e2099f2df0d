#include "game/Player/PlayerState.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"
#include "engine/Physics/CharacterController.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/Core/Damage/FallDamage.h"
#include "game/Core/GameEvents.h"
#include "game/Core/WantedObserver.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerInteractor.h"
#include "game/Localization/LocalizationService.h"
#include "game/Player/PlayerConsole.h"
#include "game/Player/PlayerRecovery.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Player/PlayerWeaponInventory.h"
#include "game/Core/IWantedLevels.h"
#include "game/Systems/SaveGameGateway.h"
#include "game/UI/HUDController.h"

namespace game {

const char* PlayerModeName(PlayerMode m) {
    switch (m) {
        case PlayerMode::OnFoot: return "OnFoot";
        case PlayerMode::Driving: return "Driving";
        case PlayerMode::InMenu: return "InMenu";
        case PlayerMode::RagdollTemporary: return "RagdollTemporary";
        case PlayerMode::Dead: return "Dead";
    }
    // Reached only by a number outside the enum, such as one cast from an integer.
    return "OnFoot";
}

namespace {
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

void PlayerState::Awake() {
    maxHealth = std::max(Finite(maxHealth, 100), 1.0f);
    maxArmor = std::max(Finite(maxArmor, 50), 0.0f);
    health_ = maxHealth;
    armor_ = maxArmor;
    if (!GetComponent<FallDamage>()) GetObject().AddComponent<FallDamage>();
    if (!hud) hud = GetScene().FindObjectOfType<HUDController>();
    if (!respawnPoint) respawnPoint = GetScene().FindObject("HospitalRespawnPoint");
    respawnRoot_ = respawnPoint;
    dollars_ = moneyConfig ? moneyConfig->StartingDollars() : 0;
    ResolveCollaborators();
    UpdateHud();
    // The flow gathers the renderers the player has now, at his creation.
    recovery_ = GetComponent<PlayerRecovery>();
    if (!recovery_) recovery_ = GetObject().AddComponent<PlayerRecovery>();
}

void PlayerState::Start() {
    // A HUD built after the player is joined at the first frame.
    if (!hud) hud = GetScene().FindObjectOfType<HUDController>();
    ResolveCollaborators();
    UpdateHud();
    // A save the menu prepared is applied once, now that the player and his weapons are set up.
    SaveGameGateway::Current().TryConsumePendingLoad(GetObject());
}

void PlayerState::OnEnable() {
    RegisterPlayerConsoleCommands(*this);
    dumpProvider_ = engine::StateDump::AddProvider("player", [this](engine::DumpValue& root) {
        auto& p = root["player"];
        p["health"] = health_;
        p["maxHealth"] = maxHealth;
        p["armor"] = armor_;
        p["maxArmor"] = maxArmor;
        p["money"] = dollars_;
        p["faction"] = NpcFactionName(faction);
        p["mode"] = PlayerModeName(mode_);
        // "None" in play; "Death" or "Arrest" from the start of a sequence until the recovery.
        const PlayerRecovery* r = recovery_.Get();
        const RecoveryFlowType flow = r ? r->ShownFlow() : RecoveryFlowType::None;
        p["recovery"] = !IsRecoveryFlowActive() ? "None" : flow == RecoveryFlowType::Arrest ? "Arrest" : "Death";
        p["awaitingRecoveryChoice"] = IsWaitingForRecoveryChoice();
        engine::Vec3 pos = GetTransform().Position();
        p["position"]["x"] = pos.x;
        p["position"]["y"] = pos.y;
        p["position"]["z"] = pos.z;
    });
}

void PlayerState::OnDisable() {
    UnregisterPlayerConsoleCommands(*this);
    engine::StateDump::RemoveProvider(dumpProvider_);
    dumpProvider_ = 0;
}

void PlayerState::ApplyDamage(const DamageInfo& info) {
    if (mode_ == PlayerMode::Dead) return;
    if (engine::Time::GameTime() < invulnerableUntil_) return;
    // A hit during the arrest sequence or the choice would start a second sequence.
    if (IsRecoveryFlowActive()) return;
    // Stored before Die can run, because the death ragdoll is started with this hit.
    lastDamage_ = info;
    // A negative or non-finite amount must not raise armor or poison health: it counts as 0.
    float amount = std::isfinite(info.amount) ? std::max(info.amount, 0.0f) : 0.0f;
    const float a0 = armor_;
    if (a0 > 0) {
        // With armor 30 and health 100, a hit of 50 loses 30 to the armor; the other 20 bring
        // health to 80, and the loss reported below is 50.
        float absorbed = std::min(a0, amount);
        armor_ = a0 - absorbed;
        amount -= absorbed;
    }
    const float h0 = health_;
    if (amount > 0) health_ = h0 - amount;
    if (health_ <= 0) {
        health_ = 0;
        Die();
    } else {
        VoiceEvent.Raise("Hurt");
    }
    float lost = (a0 - armor_) + (h0 - health_);
    if (lost > 0) Damaged.Raise(info, lost, maxHealth);
    UpdateHud();
}

void PlayerState::Heal(float amount) {
    if (mode_ == PlayerMode::Dead || !std::isfinite(amount)) return;
    // A negative heal lowers health but never kills (no death sequence starts here).
    health_ = std::clamp(health_ + amount, 0.0f, maxHealth);
    UpdateHud();
}

void PlayerState::AddArmor(float amount) {
    if (!std::isfinite(amount)) return;
    armor_ = std::clamp(armor_ + amount, 0.0f, maxArmor);
    UpdateHud();
}

void PlayerState::RestoreFull() {
    health_ = maxHealth;
    armor_ = maxArmor;
    // Written directly, since SetMode would refuse to bring back a dead player.
    mode_ = PlayerMode::OnFoot;
    UpdateHud();
}

int PlayerState::AddMoney(int amount) {
    if (amount <= 0) return dollars_;
    // Saturate at the largest balance instead of wrapping round to a negative one.
    std::int64_t sum = static_cast<std::int64_t>(dollars_) + amount;
    // The sum is made in 64 bits: 2147483600 + 100 would overflow 32 bits and is held at
    // 2147483647.
    dollars_ = static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
    NotifyMoneyChanged();
    return dollars_;
}

bool PlayerState::TrySpendMoney(int amount) {
    if (amount <= 0) return true;
    // All or nothing: too small a balance stays untouched. The recovery charge does not use this
    // method, because it takes whatever there is.
    if (dollars_ < amount) return false;
    dollars_ -= amount;
    NotifyMoneyChanged();
    return true;
}

int PlayerState::SetMoney(int amount) {
    dollars_ = std::max(0, amount);
    NotifyMoneyChanged();
    return dollars_;
}

void PlayerState::NotifyMoneyChanged() {
    MoneyChanged.Raise(dollars_);
    if (HUDController* h = hud.Get()) h->SetMoney(dollars_);
}

void PlayerState::SetMode(PlayerMode mode) {
    if (mode == mode_) return;
    // A dead player comes back only through the recovery (a vehicle exit during the death
    // sequence must not revive him).
    if (mode_ == PlayerMode::Dead && !reviving_) return;
    mode_ = mode;
    if (HUDController* h = hud.Get()) h->SetCrosshairVisible(mode == PlayerMode::OnFoot);
}

bool PlayerState::JoinFaction(NpcFaction newFaction) {
    if (newFaction == NpcFaction::Civilian) {
        if (faction == NpcFaction::Civilian) return false;
        faction = NpcFaction::Civilian;
    } else {
        if (!factionJoinAvailable_ || newFaction == faction) return false;
        // A police join is refused while wanted; without a wanted system nobody is wanted.
        IWantedLevels* w = IWantedLevels::Current();
        if (newFaction == NpcFaction::Police && w && w->GetWantedLevelFor(&GetObject()) != WantedLevel::None) return false;
        faction = newFaction;
        factionJoinAvailable_ = false;
    }
    FactionChanged.Raise(newFaction);
    // Civilians and officers start with a clean slate; a gang member is always hunted.
    if (IWantedLevels* w = IWantedLevels::Current()) {
        if (faction == NpcFaction::Gang) w->ForceWantedForPlayer(WantedLevel::Eliminate);
        else w->ClearWanted(&GetObject());
    }
    UpdateHud();
    return true;
}

void PlayerState::ApplyLoadedState(float health, float armor, NpcFaction loadedFaction) {
    faction = loadedFaction;
    // A save with a faction counts as a join already used. Unlike JoinFaction, loading leaves the
    // wanted level alone.
    factionJoinAvailable_ = loadedFaction == NpcFaction::Civilian;
    health_ = std::clamp(Finite(health, maxHealth), 0.0f, maxHealth);
    armor_ = std::clamp(Finite(armor, 0.0f), 0.0f, maxArmor);
    if (mode_ == PlayerMode::Dead) mode_ = PlayerMode::OnFoot;
    FactionChanged.Raise(loadedFaction);
    UpdateHud();
}

void PlayerState::Die() {
    if (mode_ == PlayerMode::Dead) return;
    // An arrest sequence or a pending choice already owns the way back.
    if (IsRecoveryFlowActive()) return;
    const bool wasDriving = mode_ == PlayerMode::Driving;
    mode_ = PlayerMode::Dead;
    VoiceEvent.Raise("Death");
    UpdateHud();
    if (PlayerRecovery* r = recovery_.Get()) r->BeginDeathSequence(wasDriving);
}

void PlayerState::ResolveCollaborators() {
    if (!controller) controller = GetComponent<FirstPersonController>();
    if (!weapons) weapons = GetComponent<PlayerWeaponController>();
    if (!inventory) inventory = GetComponent<PlayerWeaponInventory>();
    if (!interactor) interactor = GetComponent<PlayerInteractor>();
    if (!characterController) characterController = GetComponent<engine::CharacterController>();
    if (!cameraManager) {
        cameraManager = CameraManager::Instance();
        if (!cameraManager) cameraManager = GetScene().FindObjectOfType<CameraManager>();
    }
}

int PlayerState::HospitalRespawnCost() const {
    return recoveryConfig ? recoveryConfig->HospitalRespawnCost() : ownRecovery.hospitalRespawnCost;
}

int PlayerState::ArrestReleaseCost() const {
    return recoveryConfig ? recoveryConfig->ArrestReleaseCost() : ownRecovery.arrestReleaseCost;
}

void PlayerState::ArrestAt(engine::Object* point) {
    // One arrest at a time: a second one (or one during a death) would charge and teleport twice.
    if (IsRecoveryFlowActive() || mode_ == PlayerMode::Dead) return;
    if (PlayerRecovery* r = recovery_.Get()) r->BeginArrest(point, mode_ == PlayerMode::Driving);
}

// ---- the recovery flow, through the state ----

bool PlayerState::IsRecoveryFlowActive() const {
    const PlayerRecovery* r = recovery_.Get();
    return r && r->IsFlowActive();
}

bool PlayerState::IsWaitingForRecoveryChoice() const {
    const PlayerRecovery* r = recovery_.Get();
    return r && r->IsWaitingForChoice();
}

PlayerState::RecoveryFlowType PlayerState::PendingRecoveryFlow() const {
    const PlayerRecovery* r = recovery_.Get();
    return r ? r->PendingFlow() : RecoveryFlowType::None;
}

RagdollController* PlayerState::SpawnedRagdoll() const {
    const PlayerRecovery* r = recovery_.Get();
    return r ? r->SpawnedRagdoll() : nullptr;
}

engine::Object* PlayerState::SpawnedArrestedNpc() const {
    const PlayerRecovery* r = recovery_.Get();
    return r ? r->SpawnedArrestedNpc() : nullptr;
}

engine::Object* PlayerState::CutsceneTarget() const {
    const PlayerRecovery* r = recovery_.Get();
    return r ? r->CutsceneTarget() : nullptr;
}

void PlayerState::ShowRecoveryOptions(RecoveryFlowType flow) {
    if (PlayerRecovery* r = recovery_.Get()) r->ShowRecoveryOptions(flow);
}

void PlayerState::ResolveRecoverySelection(bool spendMoney) {
    if (PlayerRecovery* r = recovery_.Get()) r->ResolveRecoverySelection(spendMoney);
}

void PlayerState::CompleteRecovery(engine::Object* point, bool clearWanted) {
    if (PlayerRecovery* r = recovery_.Get()) r->CompleteRecovery(point, clearWanted);
}

engine::Object* PlayerState::ResolveRespawnPoint() {
    PlayerRecovery* r = recovery_.Get();
    return r ? r->ResolveRespawnPoint() : respawnPoint.Get();
}

void PlayerState::SetPlayerVisual(bool visible) {
    if (PlayerRecovery* r = recovery_.Get()) r->SetPlayerVisual(visible);
}

void PlayerState::ResetNpcAggro() {
    // Gang members forget the fight too; none of them leaves the scene while it calms down.
    events::NpcAggroReset().Raise(GetScene());
    auto* registry = GetScene().GetSystem<WantedObserverRegistry>();
    if (!registry) return;
    // A snapshot: an officer may leave the registry while it drops the chase.
    const std::vector<IWantedObserver*> officers = registry->Observers();
    for (IWantedObserver* officer : officers) {
        const auto& current = registry->Observers();
        if (std::find(current.begin(), current.end(), officer) == current.end()) continue;
        if (officer->IsObserverAlive()) officer->ResetWantedState();
    }
}

void PlayerState::UpdateHud() {
    HUDController* h = hud.Get();
    if (!h) return;
    h->SetHealth(health_, maxHealth);
    h->SetArmor(armor_, maxArmor);
    h->SetMoney(dollars_);
    h->SetFactionStatus(GetFactionLabel(faction), GetObjectiveLabel(faction), faction);
}

void PlayerState::SetInvulnerableFor(float seconds) {
    if (!std::isfinite(seconds)) return;
    // Replaces a running window instead of extending it: a shorter time shortens it, and 0 or less
    // ends it now.
    invulnerableUntil_ = engine::Time::GameTime() + std::max(seconds, 0.0f);
}

std::string PlayerState::GetFactionLabel(NpcFaction f) {
    switch (f) {
        case NpcFaction::Gang: return LocalizationService::Translate("Gangster");
        case NpcFaction::Police: return LocalizationService::Translate("Cop");
        // Civilians have no label, so the HUD is given an empty text.
        default: return {};
    }
}

std::string PlayerState::GetObjectiveLabel(NpcFaction f) {
    switch (f) {
        case NpcFaction::Gang: return LocalizationService::Translate("Defend your territory");
        case NpcFaction::Police: return LocalizationService::Translate("Patrol the city");
        default: return {};
    }
}

}  // namespace game
