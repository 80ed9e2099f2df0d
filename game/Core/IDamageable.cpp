/*
 * Finds a struck object's damage target by searching upwards, inactive objects included.
 */
#include "game/Core/IDamageable.h"

#include "engine/Core/Component.h"

namespace game {

IDamageable* FindDamageable(engine::Object& struck) {
    return struck.GetComponentInParent<IDamageable>(true);
}

}  // namespace game
