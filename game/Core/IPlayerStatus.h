#pragma once
// What the screen layers (touch controls, damage vignette) need of the player without reaching
// up into game/Player: his mode as on foot or driving, whether a death or arrest sequence is
// running, and the event raised when he loses health. PlayerState implements it; find it with
// FindObjectOfType<IPlayerStatus>() and keep it as a Ref.
#include "engine/Core/Event.h"

namespace game {

struct DamageInfo;

class IPlayerStatus {
public:
    virtual ~IPlayerStatus() = default;
    virtual bool IsOnFoot() const = 0;
    virtual bool IsDriving() const = 0;
    // From the start of a death or arrest sequence until the recovery.
    virtual bool IsRecoveryFlowActive() const = 0;
    // (info, amount lost, maximum health), raised after the health has been lowered.
    virtual engine::Event<const DamageInfo&, float, float>& DamagedEvent() = 0;
};

}  // namespace game
