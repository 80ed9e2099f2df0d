#include "game/World/Surface.h"
