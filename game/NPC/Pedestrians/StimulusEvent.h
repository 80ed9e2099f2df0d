#pragma once
// Moved to game/Core/StimulusEvent.h; this path stays for code that still includes it.
#include "game/Core/StimulusEvent.h"
