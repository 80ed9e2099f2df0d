/*
 * Runs one use of a recruitment point: joining its faction or hiring a companion, depending on the
 * faction the player already has. Interact makes that choice; a join goes on to the starter weapon
 * and the briefing, while a hire goes through checks, payment and spawning in TryHireCompanion.
 * Both paths leave their result in lastOutcome_. The briefing reuses one dialog instance and one
 * input hold, which is given back by the dialog's callbacks or when the point is disabled or
 * destroyed.
 */
#include "game/Interaction/FactionJoinPoint.h"

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Platform/Application.h"
#include "game/Interaction/DialogCanvas.h"
#include "game/Interaction/FactionJoinGuideConfig.h"
#include "game/Localization/LocalizationService.h"
#include "game/Missions/FactionCompanionRuntime.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/UI/Common/ModalDialog.h"
#include "game/UI/Notifications/UserNotificationBus.h"

namespace game {

void FactionJoinPoint::Awake() {
    cachedPlayer_ = GetScene().FindObjectOfType<PlayerState>(true);
}

void FactionJoinPoint::OnDisable() {
    // A point switched off or removed while its briefing is up must not leave the game held.
    ReleaseBriefing();
}

// Harmless after OnDisable has released, since a hold that is not held ignores the call.
void FactionJoinPoint::OnDestroy() {
    ReleaseBriefing();
}

// Looks again whenever the cached reference is empty, so a player created after Awake is still
// found.
PlayerState* FactionJoinPoint::ResolvePlayer() {
    if (!cachedPlayer_) cachedPlayer_ = GetScene().FindObjectOfType<PlayerState>(true);
    return cachedPlayer_.Get();
}

std::string FactionJoinPoint::GetPrompt() {
    const PlayerState* player = ResolvePlayer();
    if (player && player->Faction() == faction && hireConfig) {
        const std::string label = hireConfig->HireLabel();
        const int price = hireConfig->HirePrice();
        // A free hire shows the bare label; the label "Hire Cop" with price 100 gives "Hire Cop
        // ($100)".
        if (price <= 0) return label;
        const FormatArg args[] = {label, price};
        return LocalizationService::FillPlaceholders("{0} (${1:N0})", args);
    }
    if (!UserNotificationBus::IsBlank(promptOverride)) return LocalizationService::Translate(promptOverride);
    return LocalizationService::Translate(faction == NpcFaction::Gang ? "Join the Gang" : "Join the Police");
}

void FactionJoinPoint::Interact(engine::Object& interactor) {
    PlayerState* player = interactor.GetComponentInParent<PlayerState>(true);
    if (!player) return;
    if (player->Faction() == faction) {
        TryHireCompanion(*player, interactor);
        return;
    }
    // Checked before JoinFaction so that a refusal changes nothing. Without a WantedSystem the
    // player counts as not wanted.
    if (faction == NpcFaction::Police) {
        if (WantedSystem* wanted = WantedSystem::Instance();
            wanted && wanted->GetWantedLevelFor(&player->GetObject()) != WantedLevel::None) {
            UserNotificationBus::RaiseDefaultError("Clear wanted level before joining the Police");
            lastOutcome_ = "WantedRefused";
            return;
        }
    }
    if (!player->JoinFaction(faction)) {
        lastOutcome_ = "JoinRefused";
        return;
    }
    // The faction has changed by now, so a missing weapon controller or briefing dialog does not
    // undo the join.
    lastOutcome_ = "Joined";
    if (starterWeapon) {
        if (PlayerWeaponController* w = interactor.GetComponentInParent<PlayerWeaponController>(true)) w->AddAndEquip(starterWeapon);
    }
    ShowBriefing(interactor);
}

// The checks for a usable config and a free place come before the payment, so those refusals need
// no refund.
bool FactionJoinPoint::TryHireCompanion(PlayerState& player, engine::Object& interactor) {
    const FactionHireConfig* config = hireConfig.get();
    if (!config || !config->companionProfile || !config->companionProfile->prefab) {
        UserNotificationBus::Raise(UserNotificationType::Generic, "Recruitment is unavailable");
        lastOutcome_ = "HireRefused";
        return false;
    }
    // Reaching the limit already refuses: with a maximum of 2, a player with one companion may
    // hire, a player with two may not.
    if (FactionCompanionRuntime::CountActive(&player, faction) >= config->MaxCompanions()) {
        UserNotificationBus::Raise(UserNotificationType::Generic, config->LimitReachedMessage());
        lastOutcome_ = "HireRefused";
        return false;
    }
    const int price = config->HirePrice();
    if (price > 0 && !player.TrySpendMoney(price)) {
        UserNotificationBus::RaiseNotEnoughCash(price, player.Dollars());
        lastOutcome_ = "HireRefused";
        return false;
    }
    bool spawned = false;
    if (FactionCompanionRuntime::TryHire(player, hireConfig, faction, &spawned)) {
        if (price > 0) UserNotificationBus::RaiseMoneySpend(price);
        UserNotificationBus::Raise(UserNotificationType::PurchaseSuccess, config->HireSuccessMessage());
        if (config->hireSfx)
            engine::AudioSource::PlayClipAtPoint(config->hireSfx, interactor.GetTransform().Position(), config->HireSfxVolume());
        lastOutcome_ = "Hired";
        return true;
    }
    // Paid for nothing: the money goes back.
    if (price > 0) player.AddMoney(price);
    // The flag filled in by TryHire only picks the wording; the refund above happens either way.
    UserNotificationBus::Raise(UserNotificationType::Generic, spawned ? "Recruitment failed" : "Could not hire now");
    lastOutcome_ = "HireFailed";
    return false;
}

// Keeps the faction and companion limit checks of a normal hire but skips the payment; the null
// argument means the spawned flag is not wanted here.
bool FactionJoinPoint::RestoreCompanion(PlayerState& player) {
    if (!hireConfig || player.Faction() != faction) return false;
    if (FactionCompanionRuntime::CountActive(&player, faction) >= hireConfig->MaxCompanions()) return false;
    return FactionCompanionRuntime::TryHire(player, hireConfig, faction, nullptr);
}

// Builds the dialog on first need and reuses it while the reference still holds one.
ModalDialog* FactionJoinPoint::ResolveDialog() {
    if (ModalDialog* d = joinGuideDialogInstance_.Get()) return d;
    if (!joinGuideDialogPrefab) return nullptr;
    joinGuideDialogInstance_ = InstantiateDialog(*joinGuideDialogPrefab, GetScene());
    return joinGuideDialogInstance_.Get();
}

void FactionJoinPoint::ShowBriefing(engine::Object& interactor) {
    if (!joinGuideConfig || !joinGuideDialogPrefab || hold_.IsHeld()) return;
    // Resolved before the hold is taken, because without a dialog no callback would ever release
    // it.
    ModalDialog* dialog = ResolveDialog();
    if (!dialog) return;

    // Time stops, control and the pointer are taken while the briefing is up.
    hold_.Take(interactor);

    const FactionJoinGuideConfig& guide = *joinGuideConfig;
    ModalDialogRequest r;
    r.TitleKey = guide.ResolveTitleKey();
    r.MessageKey = guide.ResolveMessageKey(engine::Application::IsPhone());
    r.ConfirmKey = guide.ResolveConfirmKey();
    r.ShowCancelButton = false;
    r.CloseOnBackdrop = guide.closeOnBackdrop;
    // The callbacks hold a Ref instead of a raw this, so a dialog that outlives the point finds
    // nothing to release.
    engine::Ref<FactionJoinPoint> self(this);
    auto release = [self] {
        if (FactionJoinPoint* p = self.Get()) p->ReleaseBriefing();
    };
    r.OnConfirm = release;
    r.OnCancel = release;
    dialog->Show(std::move(r));
}

void FactionJoinPoint::ReleaseBriefing() {
    hold_.Release();
}

}  // namespace game
