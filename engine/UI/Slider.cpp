/*
 * Keeps a value within its limits and shows it by moving the anchors of the fill and the handle.
 * Pointer input becomes a fraction of the track, then a value, and ends in Set, as code-driven
 * changes do. Set is where the value is clamped, the look updated and the event raised.
 */
#include "engine/UI/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Log.h"
#include "engine/UI/RectTransform.h"

namespace engine {

float Slider::ClampValue(float v) const {
    // The limits may be given in reverse, with minValue above maxValue, so they are ordered before
    // clamping.
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = Clamp(v, lo, hi);
    if (wholeNumbers_) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    if (!IsFinite(v)) {
        Log::Warning("Slider", Str("value for '{}' is not finite; ignored", Name()));
        return;
    }
    float next = ClampValue(v);
    // An unchanged value raises no event, but the visuals are still updated because a changed
    // limit can move the handle while the value stays put.
    if (next == value_) {
        UpdateVisuals();
        return;
    }
    value_ = next;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetMinValue(float v) {
    if (!IsFinite(v) || v == minValue_) return;
    minValue_ = v;
    // Fits the value to the new limit, raising the event if it moves: with a value of 0.2, a new
    // minimum of 0.5 makes it 0.5.
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    if (!IsFinite(v) || v == maxValue_) return;
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
    if (whole == wholeNumbers_) return;
    wholeNumbers_ = whole;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    if (minValue_ == maxValue_) return 0.0f;
    return InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float t) {
    if (!IsFinite(t)) return;
    SetValue(minValue_ + (maxValue_ - minValue_) * Clamp01(t));
}

void Slider::UpdateVisuals() {
    int axis = Axis();
    float t = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        Vec2 min = fill->AnchorMin(), max = fill->AnchorMax();
        // Only the slider's axis is changed; the other keeps its anchors. At t = 0.25 the fill
        // spans 0 to 0.25, or 0.75 to 1 when reversed.
        min[axis] = Reversed() ? 1.0f - t : 0.0f;
        max[axis] = Reversed() ? 1.0f : t;
        fill->SetAnchors(min, max);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vec2 min = handle->AnchorMin(), max = handle->AnchorMax();
        min[axis] = max[axis] = Reversed() ? 1.0f - t : t;
        handle->SetAnchors(min, max);
    }
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Assigned directly instead of through Set, so enabling raises no event.
    value_ = ClampValue(value_);
    UpdateVisuals();
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    // The track is the area the handle or the fill moves in.
    const RectTransform* track = nullptr;
    // Anchors are fractions of the parent's rectangle, so measuring the pointer in that same
    // rectangle puts the handle's anchor at the pointer.
    if (RectTransform* h = handleRect.Get()) track = h->ParentRectTransform();
    if (!track) {
        if (RectTransform* f = fillRect.Get()) track = f->ParentRectTransform();
    }
    if (!track) track = GetObject().GetComponent<RectTransform>();
    if (!track) return;
    Vec2 local;
    if (!RectTransform::ScreenPointToLocalPointInRectangle(*track, eventData.position, local)) return;
    UiRect r = track->Rect();
    int axis = Axis();
    float size = r.Size()[axis];
    // Guards the division below against a collapsed track.
    if (size <= 0.0f) return;
    // A pointer 50 units into a track of 200 gives 0.25, or 0.75 when reversed. Beyond the ends it
    // stays at 0 or 1.
    float t = Clamp01((local[axis] - r.Min()[axis]) / size);
    SetNormalizedValue(Reversed() ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    // The value jumps to the pressed point at once, without waiting for a drag.
    UpdateDrag(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    UpdateDrag(eventData);
}

}  // namespace engine
