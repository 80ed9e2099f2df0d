#pragma once
// Moved to game/World/DecalUtility.h; this path stays for code that still includes it.
#include "game/World/DecalUtility.h"
