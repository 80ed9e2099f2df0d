#pragma once
// What the wanted system hands on to the pursuit director above it (WantedPursuit, which
// registers itself with the wanted system while enabled): the escape officer of a burning police
// car, and the figures the wanted system's dump shows.
#include "engine/Core/Math.h"

namespace game {

class CopController;

class IPursuitDirector {
public:
    virtual ~IPursuitDirector() = default;
    virtual bool TrySpawnVehicleEscapeCop(const engine::Vec3& preferredPosition, CopController*& cop) = 0;
    virtual int LivePursuitCopCount() const = 0;
    virtual float LastPursuitSpawnTime() const = 0;
};

}  // namespace game
