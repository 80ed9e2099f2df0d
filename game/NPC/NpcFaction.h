#pragma once
// Moved to game/Core/NpcFaction.h; this path stays for code that still includes it.
#include "game/Core/NpcFaction.h"
