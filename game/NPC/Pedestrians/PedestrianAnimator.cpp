/*
 * Feeds a pedestrian's movement and state to its animator. Awake looks up the animator, agent and
 * controller once, and LateUpdate reads them and writes the four parameters. A missing agent
 * counts as speed 0 and a missing controller as not fleeing; without an animator that has a
 * controller nothing is written.
 */
#include "game/NPC/Pedestrians/PedestrianAnimator.h"

#include "engine/Animation/Animator.h"
#include "engine/Core/Object.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "game/NPC/Pedestrians/PedestrianController.h"

namespace game {

void PedestrianAnimator::Awake() {
    animator_ = GetObject().GetComponentInChildren<engine::Animator>(true);
    agent_ = GetObject().GetComponentInParent<engine::NavMeshAgent>(true);
    controller_ = GetObject().GetComponentInParent<PedestrianController>(true);
    if (engine::Animator* a = animator_.Get()) a->SetApplyRootMotion(false);
}

void PedestrianAnimator::LateUpdate() {
    engine::Animator* a = animator_.Get();
    if (!a || !a->HasController()) return;
    engine::NavMeshAgent* agent = agent_.Get();
    const float speed = agent ? glm::length(agent->Velocity()) : 0.0f;
    PedestrianController* c = controller_.Get();
    a->SetFloat(speedParam, speed);
    a->SetBool(movingParam, speed > 0.05f);
    a->SetBool(fleeingParam, c && c->CurrentState() == PedestrianController::State::Flee);
    a->SetBool(deadParam, isDead_);
}

}  // namespace game
