#pragma once
// The ears of the scene: the device hears through the pose of this component's object (the
// most recently enabled listener wins when there are several; without one the listener sits at
// the origin facing +z). The global volume scales everything that plays.
#include "engine/Core/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    // Process-wide volume 0..1 (non-finite values are ignored); 1 at start-up.
    static void SetVolume(float volume);
    static float Volume();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
