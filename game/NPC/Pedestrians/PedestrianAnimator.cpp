/*
 * Polls the agent, the brain and the health each LateUpdate and copies the result into the
 * animator, so no other class has to push movement state here. The references are looked up once
 * in Awake. A missing agent reads as standing still and a missing brain as not fleeing.
 */
#include "game/NPC/Pedestrians/PedestrianAnimator.h"

#include "engine/Animation/Animator.h"
#include "engine/Core/Object.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/Pedestrians/PedestrianController.h"

namespace game {

void PedestrianAnimator::Awake() {
    animator_ = GetObject().GetComponentInChildren<engine::Animator>(true);
    agent_ = GetObject().GetComponentInParent<engine::NavMeshAgent>(true);
    controller_ = GetObject().GetComponentInParent<PedestrianController>(true);
    health_ = GetObject().GetComponentInParent<NpcHealth>(true);
    if (engine::Animator* a = animator_.Get()) a->SetApplyRootMotion(false);
}

// Either source is enough: SetDead(false) does not bring back the walking pose while the NPC
// health still reports death.
bool PedestrianAnimator::IsDead() const {
    const NpcHealth* h = health_.Get();
    return isDead_ || (h && h->IsDead());
}

void PedestrianAnimator::LateUpdate() {
    engine::Animator* a = animator_.Get();
    if (!a || !a->HasController()) return;
    const bool dead = IsDead();
    engine::NavMeshAgent* agent = agent_.Get();
    const float speed = agent && !dead && agent->IsOnNavMesh() ? glm::length(agent->Velocity()) : 0.0f;
    PedestrianController* c = controller_.Get();
    a->SetFloat(speedParam, speed);
    a->SetBool(movingParam, speed > 0.05f);
    a->SetBool(fleeingParam, !dead && c && c->CurrentState() == PedestrianController::State::Flee);
    a->SetBool(deadParam, dead);
}

}  // namespace game
