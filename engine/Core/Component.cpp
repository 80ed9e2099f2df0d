/*
 * Passes a component's look-ups, enable switches and routine calls on to its object, its scene and
 * the routine scheduler.
 */
#include "engine/Core/Component.h"

#include "engine/Core/Scene.h"

namespace engine {

Transform& Component::GetTransform() const { return object_->GetTransform(); }
const std::string& Component::Name() const { return object_->Name(); }

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // The flag is already stored, so without an active object, or during destruction, only the
    // flag changes and the scene is not told.
    if (!object_ || destroying_ || !object_->ActiveInHierarchy()) return;
    if (enabled) {
        object_->GetScene().EnableComponent(*this);
    } else {
        object_->GetScene().DisableComponent(*this);
    }
}

RoutineId Component::StartRoutine(Routine routine) {
    if (!live_) return 0;  // an inactive component cannot run routines
    return RoutineScheduler::Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) { RoutineScheduler::Stop(id); }
void Component::StopAllRoutines() { RoutineScheduler::StopAll(this); }

}  // namespace engine
