/*
 * Holds the single shared intent record, built on first use.
 */
#include "game/Core/PlayerIntent.h"

namespace game {

PlayerIntent& PlayerIntent::Current() {
    static PlayerIntent intent;
    return intent;
}

}  // namespace game
