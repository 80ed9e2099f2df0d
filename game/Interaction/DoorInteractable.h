#pragma once
// A door that swings open and shut when the player uses it. The pivot turns about its own
// vertical axis between the closed rotation it has at creation and that rotation turned by
// openAngle degrees; it moves a fraction frame time x speed of the remaining way each frame and
// snaps onto the target within 0.1 degrees. Using the door mid-swing reverses it from where it is.
#include <string>

#include "engine/Audio/AudioClip.h"
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Routine.h"
#include "game/Core/IInteractable.h"

namespace engine {
class AudioSource;
}

namespace game {

class DoorInteractable : public engine::Component, public IInteractable {
public:
    engine::Ref<engine::Object> doorPivot;  // defaults to the door's own object
    float openAngle = 90.0f;
    float speed = 6.0f;
    engine::AudioClipPtr doorOpenSfx;  // played on opening and on closing
    float doorOpenVolume = 1.0f;
    engine::Ref<engine::AudioSource> audioSource;

    bool IsOpen() const { return isOpen_; }
    bool IsMoving() const;
    engine::Quat ClosedRotation() const { return closedRot_; }
    engine::Quat OpenRotation() const { return openRot_; }

    std::string GetPrompt() override;
    void Interact(engine::Object& interactor) override;

    void Awake() override;

private:
    engine::Routine Swing(engine::Quat target);
    engine::Transform* Pivot() const;

    bool isOpen_ = false;
    engine::Quat closedRot_{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Quat openRot_{1.0f, 0.0f, 0.0f, 0.0f};
    engine::RoutineId motion_ = 0;
};

}  // namespace game
