#pragma once
// Moved to game/Core/DamageInfo.h; this path stays for code that still includes it.
#include "game/Core/DamageInfo.h"
