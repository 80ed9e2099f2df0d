#pragma once
// Moved to game/Core/CrimeEvent.h; this path stays for code that still includes it.
#include "game/Core/CrimeEvent.h"
