#pragma once
// A group of points of interest that pedestrians of a zone walk to. With useChildrenAsPoints the
// direct children of the group's object become its points at creation (in order); without it
// the children are used only when no points were given.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Transform.h"

namespace engine {
class Random;
}

namespace game {

class PedestrianPoiGroup : public engine::Component {
public:
    std::vector<engine::Ref<engine::Object>> points;
    bool useChildrenAsPoints = true;
    int lastIndex = -1;

    void Awake() override;

    // A random point, never the same one twice in a row when there are two or more. False
    // (out = the group's position) without points or when the drawn point is gone.
    bool TryGetPoint(engine::Vec3& out, engine::Random& rng);
    bool TryGetPoint(engine::Vec3& out);
    // The next point after `index` (the first one when index is out of range).
    bool TryGetPointRoundRobin(int& index, engine::Vec3& out);
    int Count() const { return static_cast<int>(points.size()); }

private:
    bool PointAt(int i, engine::Vec3& out) const;
};

}  // namespace game
