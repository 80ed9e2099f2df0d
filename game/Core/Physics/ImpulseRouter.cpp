/*
 * Chooses the receiver anew for each push by asking the ragdoll whether it is limp.
 */
#include "game/Core/Physics/ImpulseRouter.h"

#include "engine/Core/Object.h"
#include "game/Core/Physics/CharacterImpulseMotor.h"
#include "game/Core/Physics/RagdollController.h"

namespace game {

void ImpulseRouter::Awake() {
    if (!motor) motor = GetComponent<CharacterImpulseMotor>();
    if (!ragdoll) ragdoll = GetComponentInChildren<RagdollController>(true);
}

void ImpulseRouter::ApplyImpulse(const ImpulseInfo& info) {
    if (RagdollController* r = ragdoll.Get(); r && r->IsRagdoll()) {
        r->ApplyImpulse(info);
        // Without this return the motor would take the same push as well.
        return;
    }
    if (CharacterImpulseMotor* m = motor.Get()) m->ApplyImpulse(info);
}

}  // namespace game
