/*
 * Lets the impulse motor ignore pushes on characters no longer alive.
 */
#pragma once

namespace game {

class IAliveState {
public:
    virtual ~IAliveState() = default;
    virtual bool IsAlive() const = 0;
};

}  // namespace game
