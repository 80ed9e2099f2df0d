/*
 * Leaves the receiver lookup to the engine's component search through the parents.
 */
#include "game/Core/Physics/IImpulseReceiver.h"

#include "engine/Core/Object.h"

namespace game {

IImpulseReceiver* FindImpulseReceiver(engine::Object& struck) {
    return struck.GetComponentInParent<IImpulseReceiver>(true);
}

}  // namespace game
