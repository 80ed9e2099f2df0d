#pragma once
// What NPC health needs from the pool that hands NPCs out (PedestrianPool): whether a brain is
// on a lease from it, and taking one back for its next life. The pool registers how it is found,
// so NPC code below the pool's folder reaches the current pool without knowing its type.
#include <cstdint>

namespace game {

class INpcBrain;

class INpcPool {
public:
    virtual ~INpcPool() = default;
    // The brain's lease while it is handed out, else 0.
    virtual std::uint64_t LeaseOf(const INpcBrain* brain) const = 0;
    virtual void Release(INpcBrain* brain) = 0;

    // The pool handing NPCs out now; null without one.
    static INpcPool* Current();
    // Called by the pool type: how the current pool is found.
    static void SetCurrentSource(INpcPool* (*source)());
};

}  // namespace game
