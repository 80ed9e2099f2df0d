#pragma once
// One kind of NPC as the content describes it: its side, the template the pool or a spawner
// builds it from, its speeds and reaction radius, and the behaviour, loadout and money-drop
// tuning its brain reads. Shared (std::shared_ptr<const NpcProfile>) by every NPC of the kind
// and never changed while the game runs. Units: metres and metres per second. Fields keep what
// the content wrote; the readers clamp them and turn non-finite values into the defaults.
#include <memory>
#include <string>

#include "game/NPC/NpcBehaviorProfile.h"
#include "game/Core/NpcFaction.h"
#include "game/NPC/NpcLoadoutProfile.h"

namespace engine {
class Template;
}

namespace game {

// A tuning value as read: a non-finite one reads as `fallback`, then it is kept inside [lo, hi].
float ReadTuning(float v, float fallback, float lo, float hi);

// The money an NPC drops at death; defined with the money drops.
struct NpcMoneyDropProfile;

class NpcProfile {
public:
    virtual ~NpcProfile() = default;

    std::string name = "NpcProfile";
    NpcFaction faction = NpcFaction::Civilian;
    const engine::Template* prefab = nullptr;  // nothing spawns without it
    float walkSpeed = 1.2f;
    float runSpeed = 2.2f;
    float stoppingDistance = 0.2f;
    float alertRadius = 12.0f;
    bool reactToThreats = true;
    NpcBehaviorProfilePtr behaviorProfile;
    NpcLoadoutProfilePtr loadoutProfile;
    std::shared_ptr<const NpcMoneyDropProfile> moneyDropProfile;

    float WalkSpeed() const;         // 0..20
    float RunSpeed() const;          // 0..20
    float StoppingDistance() const;  // 0..10
    float AlertRadius() const;       // 0..500
};

using NpcProfilePtr = std::shared_ptr<const NpcProfile>;

}  // namespace game
