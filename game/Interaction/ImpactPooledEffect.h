#pragma once
// Moved to game/World/ImpactPooledEffect.h; this path stays for code that still includes it.
#include "game/World/ImpactPooledEffect.h"
