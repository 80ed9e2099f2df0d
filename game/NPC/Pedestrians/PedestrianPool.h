#pragma once
// The one creator and recycler of pooled NPCs (zone pedestrians and residents, pursuit
// officers, companions). Idle NPCs wait deactivated under poolRoot, one queue per NPC kind;
// Get hands one out again (or builds the kind's template) and drives it through INpcBrain only.
// Every hand-out gets a new lease number, so a holder can tell "still the NPC I was given" from
// "released and reused since". Releasing stops every routine of the NPC, so nothing scheduled
// in one life fires in the next; a second release of an idle NPC is ignored. Queues have no
// size limit. A second pool in a scene destroys its own object; the first stays the instance.
// Released NPCs leave the wanted system's books, so the next life starts with a clean record.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Object.h"
#include "engine/Core/Transform.h"
#include "game/NPC/INpcPool.h"
#include "game/NPC/Pedestrians/NpcBrainContract.h"

namespace game {

class PedestrianPool : public engine::Component, public INpcPool {
public:
    engine::Ref<engine::Object> poolRoot;  // idle NPCs wait under it (this object when empty)

    static PedestrianPool* Instance();

    // An NPC of the kind at the pose, initialised and spawned; null without a profile, without
    // a template, or when the template carries no brain (its object is then destroyed).
    INpcBrain* Get(const std::shared_ptr<const NpcProfile>& profile, const engine::Vec3& position,
                   const engine::Quat& rotation = engine::Quat(1, 0, 0, 0));
    void Release(INpcBrain* brain) override;

    // Lease of a handed-out NPC; 0 when it is idle in the pool or not from this pool.
    std::uint64_t LeaseOf(const INpcBrain* brain) const override;
    bool IsPooled(const INpcBrain* brain) const;
    int PooledCount() const;
    int PooledCount(const NpcProfile* profile) const;
    int LiveCount() const;
    // The NPCs handed out and not released, in no fixed order.
    std::vector<INpcBrain*> LiveBrains() const;
    int CreatedCount() const { return created_; }
    // (template name, idle count) per kind, for diagnostics.
    std::map<std::string, int> PooledByTemplate() const;

    // The first enabled component implementing INpcBrain on the object.
    static INpcBrain* FindBrain(engine::Object& object);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    struct Live {
        engine::Ref<INpcBrain> brain;
        std::uint64_t lease = 0;
        std::shared_ptr<const NpcProfile> profile;  // the kind it was handed out as
    };
    struct Queue {
        std::shared_ptr<const NpcProfile> profile;  // keeps the key alive
        std::deque<engine::Ref<INpcBrain>> idle;
    };
    engine::Transform& Root();
    INpcBrain* Spawn(INpcBrain* brain, const std::shared_ptr<const NpcProfile>& profile);

    std::map<const NpcProfile*, Queue> pool_;
    std::unordered_map<const INpcBrain*, Live> live_;
    std::set<const INpcBrain*> pooled_;
    std::set<const engine::Template*> warnedTemplates_;
    std::uint64_t nextLease_ = 1;
    int created_ = 0;
    int spawnsSincePrune_ = 0;
    bool isInstance_ = false;
};

}  // namespace game
