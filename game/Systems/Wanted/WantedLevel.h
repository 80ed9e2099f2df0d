#pragma once
// Moved to game/Core/WantedLevel.h; this path stays for code that still includes it.
#include "game/Core/WantedLevel.h"
