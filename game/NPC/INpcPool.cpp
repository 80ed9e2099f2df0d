/*
 * Finds the current NPC pool through a lookup function registered at run time.
 */
#include "game/NPC/INpcPool.h"

namespace game {

namespace {
INpcPool* (*g_source)() = nullptr;
}

INpcPool* INpcPool::Current() { return g_source ? g_source() : nullptr; }

void INpcPool::SetCurrentSource(INpcPool* (*source)()) { g_source = source; }

}  // namespace game
