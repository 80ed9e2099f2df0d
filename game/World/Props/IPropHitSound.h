#pragma once
// The crash sound of whatever knocks a street prop over (a car's crash audio), found among the
// hitting body's parents: the prop asks it to sound at the impact speed (metres per second).
namespace game {

class IPropHitSound {
public:
    virtual ~IPropHitSound() = default;
    virtual void PlayImpact(float speed) = 0;
};

}  // namespace game
