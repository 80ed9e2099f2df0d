#pragma once
// The frame-rate cap, stored under "FpsLimitMode": 0 unlimited, 1 thirty frames a second,
// 2 sixty (the default); any other stored mode is unlimited. Vertical sync is always off so
// the cap alone paces the frames. The component applies the stored mode when it is created.
#include "engine/Core/Component.h"

namespace game {

class MobilePerformanceSettings : public engine::Component {
public:
    static constexpr const char* FpsKey = "FpsLimitMode";
    static constexpr int FpsUnlimited = 0;
    static constexpr int Fps30 = 1;
    static constexpr int Fps60 = 2;

    int defaultFpsMode = Fps60;

    static void ApplyFpsMode(int mode);
    // The stored mode (defaultMode when absent).
    static int StoredMode(int defaultMode = Fps60);

    void Awake() override;
};

}  // namespace game
