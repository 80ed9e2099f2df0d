/*
 * Turns finger slides into look deltas on the shared MobileInputState. Each tracked finger keeps
 * its last position in fingers_; a drag measures the move since then, scales it and hands it to
 * the hub. Once the last entry goes, by lift or by disabling, the delta is set to zero.
 */
#include "game/UI/Mobile/TouchLookArea.h"

#include <algorithm>

#include "game/Systems/MobileInputState.h"

namespace game {

TouchLookArea::Finger* TouchLookArea::Find(int pointerId) {
    for (Finger& f : fingers_) {
        if (f.pointerId == pointerId) return &f;
    }
    return nullptr;
}

void TouchLookArea::OnPointerDown(engine::PointerEventData& eventData) {
    if (Finger* f = Find(eventData.pointerId)) {
        // A repeated press only moves the reference point; a second entry for the same finger
        // would survive its lift.
        f->lastPos = eventData.position;
        return;
    }
    if (static_cast<int>(fingers_.size()) >= MaxFingers) return;
    fingers_.push_back({eventData.pointerId, eventData.position});
}

void TouchLookArea::OnDrag(engine::PointerEventData& eventData) {
    Finger* f = Find(eventData.pointerId);
    if (!f) return;
    const engine::Vec2 delta = eventData.position - f->lastPos;
    // Stored before the hub check, so a move made without a hub is not added to the next delta.
    f->lastPos = eventData.position;
    if (!engine::IsFinite(delta)) return;
    MobileInputState* hub = MobileInputState::Instance();
    if (!hub) return;
    const engine::Vec2 turn = delta * std::clamp(sensitivity, 0.0f, 10.0f);
    // Several fingers (or several moves of one finger) in one frame add up instead of the last
    // one replacing the others.
    hub->SetLookDelta(hub->LookUpdatedThisFrame() ? hub->LookDelta() + turn : turn);
}

void TouchLookArea::OnPointerUp(engine::PointerEventData& eventData) {
    const auto it = std::find_if(fingers_.begin(), fingers_.end(),
                                 [&](const Finger& f) { return f.pointerId == eventData.pointerId; });
    if (it == fingers_.end()) return;
    fingers_.erase(it);
    if (!fingers_.empty()) return;
    if (MobileInputState* hub = MobileInputState::Instance()) hub->SetLookDelta(engine::Vec2(0.0f));
}

void TouchLookArea::OnDisable() {
    const bool held = !fingers_.empty();
    fingers_.clear();
    // An area that nobody held leaves the hub's delta untouched.
    if (!held) return;
    if (MobileInputState* hub = MobileInputState::Instance()) hub->SetLookDelta(engine::Vec2(0.0f));
}

}  // namespace game
