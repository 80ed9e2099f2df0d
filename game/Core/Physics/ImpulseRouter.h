#pragma once
// Sends a push on a character where it belongs: to its ragdoll while the body is limp, otherwise
// to its impulse motor (which turns it into movement); with neither, the push is dropped.
#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "game/Core/Physics/IImpulseReceiver.h"

namespace game {

class CharacterImpulseMotor;
class RagdollController;

class ImpulseRouter : public engine::Component, public IImpulseReceiver {
public:
    // The motor on the same object when not set.
    engine::Ref<CharacterImpulseMotor> motor;
    // The first ragdoll on the object or below it (inactive included) when not set.
    engine::Ref<RagdollController> ragdoll;

    void ApplyImpulse(const ImpulseInfo& info) override;

    void Awake() override;
};

}  // namespace game
