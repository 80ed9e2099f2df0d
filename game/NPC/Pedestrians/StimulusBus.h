#pragma once
// Moved to game/Core/StimulusBus.h; this path stays for code that still includes it.
#include "game/Core/StimulusBus.h"
