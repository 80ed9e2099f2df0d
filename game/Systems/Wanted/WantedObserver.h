#pragma once
// Moved to game/Core/WantedObserver.h; this path stays for code that still includes it.
#include "game/Core/WantedObserver.h"
