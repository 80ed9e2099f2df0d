#pragma once
// A body animator that NPC health tells when its NPC dies or is brought back, so it stops or
// resumes driving the walk. PedestrianAnimator implements it.
namespace game {

class INpcDeathAnimator {
public:
    virtual ~INpcDeathAnimator() = default;
    virtual void SetDead(bool dead) = 0;
};

}  // namespace game
