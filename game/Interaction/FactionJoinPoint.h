#pragma once
// A faction's recruitment point (the police desk, the gang hangout). A player outside both
// factions joins the point's faction here ("Join the Police" / "Join the Gang"): his faction
// changes, he may get a starter weapon, and a briefing dialog explains the role while the game
// is held still (the ControlArbiter's Dialog hold: time, control and pointer; the interactor and
// weapons off, the crosshair hidden; every way the dialog closes gives them back once). A member
// of the point's faction hires companions here for a price ("Hire Cop ($100)"): paid first,
// refunded when the hire fails after payment; a limit of live companions per faction applies.
// The police take nobody who is wanted.
#include <memory>
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/Core/IInteractable.h"
#include "game/Core/NpcFaction.h"
#include "game/Interaction/DialogInputHold.h"
#include "game/NPC/FactionHireConfig.h"
#include "game/Weapons/WeaponData.h"

namespace engine {
class Template;
}

namespace game {

class ModalDialog;
class PlayerState;
struct FactionJoinGuideConfig;

class FactionJoinPoint : public engine::Component, public IInteractable {
public:
    NpcFaction faction = NpcFaction::Police;
    std::string promptOverride;  // translated; blank: "Join the Police" / "Join the Gang"
    WeaponDataPtr starterWeapon;  // given and equipped on joining
    std::shared_ptr<const FactionJoinGuideConfig> joinGuideConfig;  // none: no briefing
    const engine::Template* joinGuideDialogPrefab = nullptr;        // template of the briefing dialog
    FactionHireConfigPtr hireConfig;                                 // none: no hiring

    std::string GetPrompt() override;
    void Interact(engine::Object& interactor) override;

    // A companion of this point's kind for the player, without price or notification (a loaded
    // game brings back the companions it had); false when none could be placed.
    bool RestoreCompanion(PlayerState& player);

    // What the last use did, for the state dump and tests: "Joined", "JoinRefused",
    // "WantedRefused", "Hired", "HireRefused", "HireFailed" or "" before any.
    const std::string& LastOutcome() const { return lastOutcome_; }
    bool IsBriefingShown() const { return hold_.IsHeld(); }
    ModalDialog* DialogInstance() const { return joinGuideDialogInstance_.Get(); }

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    PlayerState* ResolvePlayer();
    bool TryHireCompanion(PlayerState& player, engine::Object& interactor);
    void ShowBriefing(engine::Object& interactor);
    ModalDialog* ResolveDialog();
    void ReleaseBriefing();

    engine::Ref<PlayerState> cachedPlayer_;
    engine::Ref<ModalDialog> joinGuideDialogInstance_;
    DialogInputHold hold_{ControlHold::Dialog};  // what the briefing takes, given back on release
    std::string lastOutcome_;
};

}  // namespace game
