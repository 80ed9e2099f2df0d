#pragma once
// A source of raw input: the SDL backend (window, keyboard, mouse, touch, gamepad), the script
// player, or a test's own. Poll appends the events that are due to the frame. `gameTime` is the
// clock the app drives input with, in seconds and never decreasing between calls; Poll is called
// once per frame. Several backends may feed the same frame, one after another.
#include "engine/Input/InputFrame.h"

namespace engine {

class InputBackend {
public:
    virtual ~InputBackend() = default;
    virtual void Poll(InputFrame& frame, double gameTime) = 0;
};

}  // namespace engine
