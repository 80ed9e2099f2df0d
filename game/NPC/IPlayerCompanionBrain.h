#pragma once
// An NPC that can be hired by the player as a companion of its faction (officers for the
// Police, gang members for the Gang) and that turns on the player when betrayed.
#include "game/Core/NpcFaction.h"

namespace game {

class PlayerState;
// The hiring terms of a faction; defined with the faction hiring.
struct FactionHireConfig;

class IPlayerCompanionBrain {
public:
    virtual ~IPlayerCompanionBrain() = default;
    virtual bool IsPlayerCompanion() const = 0;
    virtual PlayerState* CompanionOwner() const = 0;
    virtual NpcFaction CompanionFaction() const = 0;
    virtual bool TryBecomeCompanion(PlayerState& owner, const FactionHireConfig* config) = 0;
    virtual void BreakCompanionAndTurnHostile(PlayerState* offender) = 0;
};

}  // namespace game
