/*
 * Picks destinations from a list of points, at random or in turn. Both ways first set out to the
 * group's position and then read the chosen entry through PointAt, so out holds a usable position
 * even when the answer is false.
 */
#include "game/NPC/Pedestrians/PedestrianPoiGroup.h"

#include "engine/Core/Object.h"
#include "engine/Core/Random.h"

namespace game {

void PedestrianPoiGroup::Awake() {
    if (!useChildrenAsPoints && !points.empty()) return;
    points.clear();
    for (engine::Transform* child : GetTransform().Children()) points.emplace_back(&child->GetObject());
}

bool PedestrianPoiGroup::PointAt(int i, engine::Vec3& out) const {
    engine::Object* o = points[static_cast<size_t>(i)].Get();
    if (!o) return false;
    out = o->GetTransform().Position();
    return true;
}

bool PedestrianPoiGroup::TryGetPoint(engine::Vec3& out, engine::Random& rng) {
    out = GetTransform().Position();
    const int n = Count();
    if (n == 0) return false;
    int i = static_cast<int>(rng.NextBelow(static_cast<uint32_t>(n)));
    // With n = 3 and lastIndex 2, a second draw of 2 becomes (2 + 1) % 3 = 0.
    if (n >= 2 && i == lastIndex) i = (i + 1) % n;
    lastIndex = i;
    return PointAt(i, out);
}

bool PedestrianPoiGroup::TryGetPoint(engine::Vec3& out) { return TryGetPoint(out, engine::Random::Global()); }

bool PedestrianPoiGroup::TryGetPointRoundRobin(int& index, engine::Vec3& out) {
    out = GetTransform().Position();
    const int n = Count();
    if (n == 0) return false;
    // An index of -1 starts at 0; with three points, 2 wraps to 0.
    index = (index < 0 || index >= n) ? 0 : (index + 1) % n;
    return PointAt(index, out);
}

}  // namespace game
