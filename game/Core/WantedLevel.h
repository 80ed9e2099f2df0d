#pragma once
// How hard the police are after an offender: at Arrest officers try to arrest, at the three
// eliminate levels (shown as one, two and three eliminate stars) they shoot to kill.
#include <cstdint>

namespace game {

enum class WantedLevel : std::int32_t { None = 0, Arrest = 1, Eliminate = 2, Eliminate2 = 3, Eliminate3 = 4 };

inline bool IsEliminateLevel(WantedLevel level) { return level > WantedLevel::Arrest; }

// 0 below Eliminate, then 1, 2, 3.
inline int GetEliminateStars(WantedLevel level) {
    switch (level) {
        case WantedLevel::Eliminate: return 1;
        case WantedLevel::Eliminate2: return 2;
        case WantedLevel::Eliminate3: return 3;
        default: return 0;
    }
}

inline const char* WantedLevelName(WantedLevel level) {
    switch (level) {
        case WantedLevel::None: return "None";
        case WantedLevel::Arrest: return "Arrest";
        case WantedLevel::Eliminate: return "Eliminate";
        case WantedLevel::Eliminate2: return "Eliminate2";
        case WantedLevel::Eliminate3: return "Eliminate3";
    }
    return "None";
}

}  // namespace game
