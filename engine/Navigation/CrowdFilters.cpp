/*
 * Shares the crowd's limited set of query filters among agents. A slot holds one area mask with
 * one cost table and counts its users; its index is also the filter's index in the crowd. Assign
 * gives up the agent's old slot, then looks for an equal one, a free one, or, when all are taken,
 * one to share. Release marks borrowers dirty when a slot empties, so that they can be assigned
 * again.
 */
#include "engine/Navigation/CrowdFilters.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Navigation/NavMeshData.h"

namespace engine {

// Starts from the global costs and replaces the areas whose bit is set in ownCosts_: with 0b1000,
// only area 3 comes from the agent.
nav_detail::CostTable CrowdFilters::Costs(const NavMeshAgent& a) {
    nav_detail::CostTable t = GlobalAreaCosts();
    for (int i = 0; i < NavAreaCount; ++i) {
        if (a.ownCosts_ & (1u << i)) t[static_cast<size_t>(i)] = a.costs_[static_cast<size_t>(i)];
    }
    return t;
}

bool CrowdFilters::UniformCosts(const NavMeshAgent& a, const NavMeshData& mesh) {
    const nav_detail::CostTable costs = Costs(a);
    const auto& impl = mesh.Internal();
    float first = -1.0f;
    for (int i = 0; i < NavAreaCount; ++i) {
        // Only areas that have flags in this mesh and that the agent's mask admits are compared.
        // If there are none, the costs count as uniform.
        if (!impl.areaFlags[static_cast<size_t>(i)] || !(static_cast<std::uint32_t>(a.areaMask_) & (1u << i))) continue;
        if (first < 0.0f) first = costs[static_cast<size_t>(i)];
        if (costs[static_cast<size_t>(i)] != first) return false;
    }
    return true;
}

void CrowdFilters::Write(int i, dtCrowd* crowd, const NavMeshData& mesh) const {
    // Slots can be assigned without a crowd; WriteAll can fill one in later.
    if (!crowd) return;
    const Slot& s = slots_[static_cast<size_t>(i)];
    mesh.Internal().FillFilter(*crowd->getEditableFilter(i), s.mask, s.costs);
}

void CrowdFilters::WriteAll(dtCrowd& crowd, const NavMeshData& mesh) const {
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
        // Free slots keep their old mask and costs, which no agent uses.
        if (slots_[static_cast<size_t>(i)].refs > 0) Write(i, &crowd, mesh);
    }
}

void CrowdFilters::Release(NavMeshAgent& a, const std::vector<Ref<NavMeshAgent>>& agents) {
    if (a.filterSlot_ < 0) return;
    Slot& s = slots_[static_cast<size_t>(a.filterSlot_)];
    a.filterSlot_ = -1;
    // An agent without a slot is not a borrower, so the loop below passes it over.
    a.filterExact_ = true;
    if (--s.refs > 0) return;
    // A slot came free: agents that borrow a filter try for their own again.
    for (auto& ref : agents) {
        if (NavMeshAgent* o = ref.Get(); o && !o->filterExact_) o->filterDirty_ = true;
    }
}

void CrowdFilters::Assign(NavMeshAgent& a, const std::vector<Ref<NavMeshAgent>>& agents, dtCrowd* crowd,
                          const NavMeshData& mesh) {
    // Releasing first lets an agent that was its slot's only user find that slot free again, even
    // when all others are taken.
    Release(a, agents);
    a.filterDirty_ = false;
    a.paramsDirty_ = true;
    a.uniformCosts_ = UniformCosts(a, mesh);
    const int mask = a.areaMask_;
    const nav_detail::CostTable costs = Costs(a);
    int freeSlot = -1;
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
        Slot& s = slots_[static_cast<size_t>(i)];
        // The count must be tested too, since a free slot still holds the values of its last user.
        if (s.refs > 0 && s.mask == mask && s.costs == costs) {
            ++s.refs;
            a.filterSlot_ = i;
            return;
        }
        // The search goes on after a free slot is found, because an equal one further along is
        // preferred.
        if (s.refs == 0 && freeSlot < 0) freeSlot = i;
    }
    if (freeSlot >= 0) {
        Slot& s = slots_[static_cast<size_t>(freeSlot)];
        s.refs = 1;
        s.mask = mask;
        s.costs = costs;
        Write(freeSlot, crowd, mesh);
        a.filterSlot_ = freeSlot;
        return;
    }
    // Every slot is taken. Borrow a slot with the same mask (costs differ a little), or make
    // room by merging two slots onto the stricter mask, or, failing both, borrow one whose
    // mask admits nothing this agent's mask excludes.
    auto costDistance = [](const nav_detail::CostTable& x, const nav_detail::CostTable& y) {
        double d = 0.0;
        for (size_t k = 0; k < x.size(); ++k) d += std::abs(static_cast<double>(x[k] - y[k]));
        return d;
    };
    auto subset = [](int inner, int outer) {
        // True when inner has no bit that outer lacks: 0b0101 fits in 0b0111, but not the other
        // way round.
        return (static_cast<std::uint32_t>(inner) & ~static_cast<std::uint32_t>(outer)) == 0;
    };
    const int n = static_cast<int>(slots_.size());
    int borrow = -1;
    double bestScore = 1e300;
    for (int i = 0; i < n; ++i) {
        const Slot& s = slots_[static_cast<size_t>(i)];
        if (s.mask == mask && costDistance(s.costs, costs) < bestScore) {
            bestScore = costDistance(s.costs, costs);
            borrow = i;
        }
    }
    if (borrow < 0) {
        int keep = -1, drop = -1;
        bestScore = 1e300;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const Slot& si = slots_[static_cast<size_t>(i)];
                const Slot& sj = slots_[static_cast<size_t>(j)];
                if (i == j || !subset(si.mask, sj.mask)) continue;
                // Each area the dropped slot's agents would lose weighs 1e12, so costs only decide
                // between pairs that lose equally many. Losing one area with a cost difference of
                // 50 beats losing two with none.
                double score = __builtin_popcount(static_cast<std::uint32_t>(sj.mask & ~si.mask)) * 1e12 +
                               costDistance(si.costs, sj.costs);
                if (score < bestScore) {
                    bestScore = score;
                    keep = i;
                    drop = j;
                }
            }
        }
        if (keep >= 0) {
            // The kept mask is a subset of the dropped one, so moved agents may lose areas but
            // never gain one they exclude.
            for (auto& ref : agents) {
                NavMeshAgent* o = ref.Get();
                if (!o || o->filterSlot_ != drop) continue;
                o->filterSlot_ = keep;
                o->filterExact_ = false;
                o->paramsDirty_ = true;
            }
            // The users must be added before the count is reset: 3 kept and 2 dropped become 5 and
            // 1.
            slots_[static_cast<size_t>(keep)].refs += slots_[static_cast<size_t>(drop)].refs;
            Slot& s = slots_[static_cast<size_t>(drop)];
            s.refs = 1;
            s.mask = mask;
            s.costs = costs;
            Write(drop, crowd, mesh);
            a.filterSlot_ = drop;
            WarnShared();
            return;
        }
        bestScore = 1e300;
        for (int i = 0; i < n; ++i) {
            const Slot& s = slots_[static_cast<size_t>(i)];
            // A slot that admits an area this agent excludes scores at least 1e12, so it is taken
            // only when no other qualifies.
            double score = (subset(s.mask, mask) ? 0.0 : 1e12) + costDistance(s.costs, costs);
            if (score < bestScore) {
                bestScore = score;
                borrow = i;
            }
        }
    }
    ++slots_[static_cast<size_t>(borrow)].refs;
    a.filterSlot_ = borrow;
    // Marks the agent as a borrower, so Release flags it when a slot comes free.
    a.filterExact_ = false;
    WarnShared();
}

void CrowdFilters::WarnShared() {
    if (warned_) return;
    warned_ = true;
    Log::Warning("NavigationWorld", "More than 16 distinct area cost tables: some agents share the nearest filter.");
}

int CrowdFilters::InUse() const {
    int n = 0;
    for (const Slot& s : slots_) n += s.refs > 0 ? 1 : 0;
    return n;
}

}  // namespace engine
