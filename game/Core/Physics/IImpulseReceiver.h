#pragma once
// Something that takes pushes without being a rigid body: a character moved by a capsule. Pushers
// (blasts, shots, leaving a moving car) look for it on the struck collider's object or its parents.
#include "game/Core/Physics/ImpulseInfo.h"

namespace engine {
class Object;
}

namespace game {

class IImpulseReceiver {
public:
    virtual ~IImpulseReceiver() = default;
    virtual void ApplyImpulse(const ImpulseInfo& info) = 0;
};

// The first IImpulseReceiver on the object, then on its parents (inactive ones included).
IImpulseReceiver* FindImpulseReceiver(engine::Object& struck);

}  // namespace game
