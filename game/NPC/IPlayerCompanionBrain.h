#pragma once
// An NPC that can be hired by the player as a companion of its faction (officers for the
// Police, gang members for the Gang) and that turns on the player when betrayed.
#include <memory>

#include "game/Core/NpcFaction.h"

namespace game {

class PlayerState;
struct FactionHireConfig;  // game/NPC/FactionHireConfig.h

class IPlayerCompanionBrain {
public:
    virtual ~IPlayerCompanionBrain() = default;
    virtual bool IsPlayerCompanion() const = 0;
    virtual PlayerState* CompanionOwner() const = 0;
    virtual NpcFaction CompanionFaction() const = 0;
    // False for a dead NPC or without a config; the NPC keeps the config for its settings.
    virtual bool TryBecomeCompanion(PlayerState& owner, std::shared_ptr<const FactionHireConfig> config) = 0;
    // Ends companion mode and fights the offender (the owner when null).
    virtual void BreakCompanionAndTurnHostile(PlayerState* offender) = 0;
};

}  // namespace game
