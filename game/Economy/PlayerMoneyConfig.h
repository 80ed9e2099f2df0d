#pragma once
// Moved to game/Player/PlayerMoneyConfig.h; this path stays for code that still includes it.
#include "game/Player/PlayerMoneyConfig.h"
