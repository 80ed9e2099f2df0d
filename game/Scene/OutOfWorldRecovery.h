#pragma once
// Brings back whatever falls out of the city. Anything more than fallMargin below the lowest
// floor has left the playable world through a gap in the colliders, a teleport or a physics
// blow-out, and would otherwise fall for ever. Every checkInterval seconds one pass looks at the
// player, every NPC and every loose rigid body:
// - the player is put on the nearest point of the navigation mesh (searched from his horizontal
//   position at floor height, widening the radius); his fall is forgotten, so the landing does no
//   damage. A driving player leaves his vehicle first. Without a navigation mesh he goes back to
//   the last place he stood above the limit.
// - an NPC (its root or any of its ragdoll bodies) leaves its zone and goes back to the pool that
//   handed it out, or is destroyed when it did not come from one.
// - any other rigid body (a knocked prop, a dropped item, a car without a pool) is destroyed.
// Counts of what was brought back go to the state dump under world.recoveredFalls.
#include <cstdint>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"

namespace game {

class PlayerState;

class OutOfWorldRecovery : public engine::Component {
public:
    struct Counts {
        int player = 0;
        int npcs = 0;
        int bodies = 0;
    };

    float lowestFloor = 0.0f;     // height of the city's lowest floor (m); the content sets it
    float fallMargin = 50.0f;     // how far below it things count as fallen (m), clamped to [1, 10000]
    float checkInterval = 0.25f;  // seconds between passes, clamped to [0, 5]

    static OutOfWorldRecovery* Instance();

    // The height below which things are brought back.
    float LimitHeight() const;
    const Counts& Recovered() const { return recovered_; }
    // One pass now, whatever the interval.
    void RunCheck();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void RecoverPlayer(engine::Object& player);
    bool FindLanding(const engine::Vec3& from, engine::Vec3& landing) const;

    engine::Ref<PlayerState> player_;  // found once: the search walks the whole scene
    Counts recovered_;
    double nextCheckTime_ = 0.0;
    bool hasSafePoint_ = false;
    engine::Vec3 lastSafePoint_{0.0f};
    int dumpProvider_ = 0;
};

}  // namespace game
