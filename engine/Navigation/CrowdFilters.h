#pragma once
// Private to engine/Navigation: the crowd's 16 query filters, shared by agents whose area mask
// and cost table are equal. When more distinct tables are in use an agent borrows a filter with
// its own mask (costs a little off), or two filters are merged onto the stricter mask to make
// room, or, failing both, it borrows one whose mask lets through nothing its own mask excludes.
#include <array>
#include <vector>

#include "engine/Core/Ref.h"
#include "engine/Navigation/NavMeshInternal.h"

class dtCrowd;

namespace engine {

class NavMeshAgent;
class NavMeshData;

class CrowdFilters {
public:
    static constexpr int SlotCount = 16;

    // The agent's costs: its own where set, else the global ones.
    static nav_detail::CostTable Costs(const NavMeshAgent& a);
    // Whether every area the agent may walk (and the mesh has) costs it the same.
    static bool UniformCosts(const NavMeshAgent& a, const NavMeshData& mesh);

    // Gives the agent a slot and marks its crowd parameters for an update. `agents` are all the
    // world's agents (a merge moves some of them to another slot).
    void Assign(NavMeshAgent& a, const std::vector<Ref<NavMeshAgent>>& agents, dtCrowd* crowd, const NavMeshData& mesh);
    void Release(NavMeshAgent& a, const std::vector<Ref<NavMeshAgent>>& agents);
    // Writes every slot in use into a (new) crowd.
    void WriteAll(dtCrowd& crowd, const NavMeshData& mesh) const;
    void Clear() { slots_ = {}; }
    int InUse() const;

private:
    struct Slot {
        int refs = 0;
        int mask = 0;
        nav_detail::CostTable costs{};
    };
    void Write(int i, dtCrowd* crowd, const NavMeshData& mesh) const;
    void WarnShared();

    std::array<Slot, SlotCount> slots_{};
    bool warned_ = false;
};

}  // namespace engine
