#pragma once
// Marks world geometry (and characters) as made of one kind of material. The impact system
// looks for it on the struck collider's object or its parents.
#include "engine/Core/Component.h"
#include "game/World/SurfaceData.h"

namespace game {

class Surface : public engine::Component {
public:
    Surface() = default;
    explicit Surface(SurfaceDataPtr surfaceData) : data(std::move(surfaceData)) {}

    SurfaceDataPtr data;
};

}  // namespace game
