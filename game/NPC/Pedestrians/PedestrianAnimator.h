#pragma once
// Turns a pedestrian's movement into its model's animator parameters every frame: "Speed"
// (agent speed, m/s), "IsMoving" (faster than 0.05 m/s), "IsFleeing" (brain in Flee) and
// "IsDead". Finds the animator among its children and the agent, brain and NPC health among its
// parents. Dead (told so, or its NPC health is dead) it holds the dead pose: no speed, not
// moving, not fleeing. Root motion is turned off: the agent moves the character.
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/NPC/INpcDeathAnimator.h"

namespace engine {
class Animator;
class NavMeshAgent;
}  // namespace engine

namespace game {

class NpcHealth;
class PedestrianController;

class PedestrianAnimator : public engine::Component, public INpcDeathAnimator {
public:
    std::string speedParam = "Speed";
    std::string movingParam = "IsMoving";
    std::string fleeingParam = "IsFleeing";
    std::string deadParam = "IsDead";

    void SetDead(bool dead) override { isDead_ = dead; }
    bool IsDead() const;

    void Awake() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::Animator> animator_;
    engine::Ref<engine::NavMeshAgent> agent_;
    engine::Ref<PedestrianController> controller_;
    engine::Ref<NpcHealth> health_;
    bool isDead_ = false;
};

}  // namespace game
