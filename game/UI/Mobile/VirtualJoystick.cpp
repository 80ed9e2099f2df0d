/*
 * Follows one finger and turns its place in the stick's rectangle into a vector. A press claims
 * pointerId_, then Follow moves the knob and passes the value to the virtual Write; ResetStick
 * frees the claim and writes zero. Awake must record the knob's rest position before the first
 * reset, or the knob would be put at zero.
 */
#include "game/UI/Mobile/VirtualJoystick.h"

#include <algorithm>

#include "engine/Core/Object.h"
#include "engine/UI/RectTransform.h"
#include "game/Systems/MobileInputState.h"

namespace game {

void VirtualJoystick::Awake() {
    if (!rectTransform.IsSet()) rectTransform = GetObject().GetComponent<engine::RectTransform>();
    if (engine::RectTransform* knob = handle.Get()) startLocalPos_ = knob->AnchoredPosition();
}

void VirtualJoystick::OnEnable() { ResetStick(); }

void VirtualJoystick::OnDisable() { ResetStick(); }

void VirtualJoystick::Write(MobileInputState& hub, engine::Vec2 value) { hub.SetMoveInput(value); }

void VirtualJoystick::ResetStick() {
    pointerId_ = NoPointer;
    output_ = engine::Vec2(0.0f);
    if (engine::RectTransform* knob = handle.Get()) knob->SetAnchoredPosition(startLocalPos_);
    if (MobileInputState* hub = MobileInputState::Instance()) Write(*hub, output_);
}

void VirtualJoystick::Follow(engine::PointerEventData& eventData) {
    engine::RectTransform* rect = rectTransform.Get();
    if (!rect) return;
    engine::Vec2 local{0.0f};
    if (!engine::RectTransform::ScreenPointToLocalPointInRectangle(*rect, eventData.position, local)) return;
    // The floor of 1 keeps the division below away from zero; a maxRadius that is not finite reads
    // as 80.
    const float radius = std::max(1.0f, engine::IsFinite(maxRadius) ? maxRadius : 80.0f);
    const engine::Vec2 offset = engine::ClampMagnitude(local, radius);
    if (engine::RectTransform* knob = handle.Get()) knob->SetAnchoredPosition(startLocalPos_ + offset);
    // With radius 80, a pull of (40, 0) gives (0.5, 0), and (120, 0) is cut to (80, 0) and gives
    // (1, 0).
    output_ = offset / radius;
    if (MobileInputState* hub = MobileInputState::Instance()) Write(*hub, output_);
}

void VirtualJoystick::OnPointerDown(engine::PointerEventData& eventData) {
    if (pointerId_ != NoPointer && pointerId_ != eventData.pointerId) return;
    pointerId_ = eventData.pointerId;
    Follow(eventData);
}

void VirtualJoystick::OnDrag(engine::PointerEventData& eventData) {
    if (eventData.pointerId != pointerId_) return;
    Follow(eventData);
}

void VirtualJoystick::OnPointerUp(engine::PointerEventData& eventData) {
    if (eventData.pointerId != pointerId_) return;
    ResetStick();
}

}  // namespace game
