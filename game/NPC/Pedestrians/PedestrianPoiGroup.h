#pragma once
// A group of points of interest that pedestrians of a zone walk to. With useChildrenAsPoints the
// direct children of the group's object are its points. Data only here; the draws over the
// points come with the pedestrians.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Transform.h"

namespace game {

class PedestrianPoiGroup : public engine::Component {
public:
    std::vector<engine::Ref<engine::Object>> points;
    bool useChildrenAsPoints = true;
    int lastIndex = -1;
};

}  // namespace game
