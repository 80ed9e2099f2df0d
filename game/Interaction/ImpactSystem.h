#pragma once
// Moved to game/World/ImpactSystem.h; this path stays for code that still includes it.
#include "game/World/ImpactSystem.h"
