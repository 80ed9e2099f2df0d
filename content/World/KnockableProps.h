#pragma once
// Street furniture that a car knocks over: lamps, benches, hydrants and bins stand on the
// "Props" layer held in place until a car hits one at 6 m/s or more; then it tumbles away on
// "PropsAfterHit" and is gone 8 seconds later. Trees, barrels and planters stay put.
#include "content/World/CityLayout.h"

namespace engine {
class Object;
}

namespace content {

bool IsKnockable(PropKind kind);
// The kilograms a knocked prop weighs (how far a hit throws it).
float KnockedPropMass(PropKind kind);
// Gives a built prop (its collider in place) its body and the knockable behaviour.
void MakeKnockable(engine::Object& prop, PropKind kind);

}  // namespace content
