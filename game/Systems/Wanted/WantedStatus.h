#pragma once
// Moved to game/Core/WantedStatus.h; this path stays for code that still includes it.
#include "game/Core/WantedStatus.h"
