#pragma once
// Moved to game/Core/DamageType.h; this path stays for code that still includes it.
#include "game/Core/DamageType.h"
