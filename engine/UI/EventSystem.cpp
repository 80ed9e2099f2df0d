/*
 * Finds the widget under a pointer and calls the event interfaces on it, remembering for each
 * pointer what it pressed and hovers. Process feeds a frame's touches, then the mouse, to the
 * methods that handle one pointer. A target comes from a raycast through the draw list, followed
 * by a climb up the parents to an object with a suitable handler. Handlers may change the UI, so
 * Invalidate follows their calls and the next raycast collects a new draw list.
 */
#include "engine/UI/EventSystem.h"

#include <bit>

#include "engine/Core/Component.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Input/InputState.h"
#include "engine/UI/EventInterfaces.h"
#include "engine/UI/Graphic.h"
#include "engine/UI/RectTransform.h"

namespace engine {
namespace {

// The nearest object, from `start` upwards, with a live component implementing I.
template <typename I>
Object* FindHandler(Object* start) {
    // Components that are not live do not count, so an object whose handler is switched off is
    // passed over and an ancestor can get the event.
    for (Transform* t = start ? &start->GetTransform() : nullptr; t; t = t->Parent()) {
        Object& o = t->GetObject();
        for (size_t i = 0; i < o.ComponentCount(); ++i) {
            Component* c = o.ComponentAt(i);
            if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c)) return &o;
        }
    }
    return nullptr;
}

// Calls every live component of the object that implements I. The list is taken first, so
// handlers may add or remove components; one that stops being live meanwhile is skipped.
template <typename I, typename F>
void Dispatch(Object* object, F&& call) {
    if (!object) return;
    std::vector<Ref<Component>> handlers;
    for (size_t i = 0; i < object->ComponentCount(); ++i) {
        Component* c = object->ComponentAt(i);
        if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c)) handlers.emplace_back(c);
    }
    // Liveness is checked again because an earlier handler in this loop may have disabled or
    // destroyed this one. The cast needs no check: the same component passed it above.
    for (const Ref<Component>& h : handlers) {
        Component* c = h.Get();
        if (c && c->IsActiveAndEnabled()) call(*dynamic_cast<I*>(c));
    }
}

Object* ObjectOf(Graphic* g) {
    return g ? &g->GetObject() : nullptr;
}

}  // namespace

EventSystem& EventSystem::Current() {
    static EventSystem system;
    return system;
}

void EventSystem::Reset() {
    pointers_.clear();
    fingers_.clear();
    fingerIdsUsed_ = 0;
    fingerOverflowWarned_ = false;
    ignoredTouches_ = 0;
    hitList_.clear();
    hitListValid_ = false;
    mouseSeen_ = false;
    lastMouse_ = Vec2(0.0f);
}

const std::vector<UiDrawItem>& EventSystem::HitList() {
    // Outside Process the UI may have changed since the last call: always look afresh.
    if (!processing_ || !hitListValid_) {
        hitList_ = UiSystem::CollectDrawList();
        hitListValid_ = true;
    }
    return hitList_;
}

std::vector<Graphic*> EventSystem::RaycastAll(Vec2 screenPoint) {
    std::vector<Graphic*> out;
    if (!IsFinite(screenPoint)) return out;
    const std::vector<UiDrawItem>& items = HitList();
    // The list is in draw order, so walking it backwards meets the topmost graphic first. A cached
    // list can still hold a graphic that a handler has just disabled, hence the live check.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->raycastable || !it->graphic->IsActiveAndEnabled()) continue;
        Vec2 local;
        if (!ScreenPointToLocal(it->localToScreen, screenPoint, local)) continue;
        if (it->graphic->HitTest(local)) out.push_back(it->graphic);
    }
    return out;
}

Graphic* EventSystem::RaycastTopmost(Vec2 screenPoint) {
    if (!IsFinite(screenPoint)) return nullptr;
    const std::vector<UiDrawItem>& items = HitList();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->raycastable || !it->graphic->IsActiveAndEnabled()) continue;
        Vec2 local;
        if (!ScreenPointToLocal(it->localToScreen, screenPoint, local)) continue;
        if (it->graphic->HitTest(local)) return it->graphic;
    }
    return nullptr;
}

const PointerEventData* EventSystem::Pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second.data;
}

int EventSystem::PointerIdForFinger(std::int64_t fingerId) const {
    auto it = fingers_.find(fingerId);
    return it == fingers_.end() ? -2 : it->second;
}

int EventSystem::AllocateFingerId(std::int64_t fingerId) {
    static_assert(MaxFingers <= 32, "finger ids are bits of a 32-bit mask");
    // With 16 fingers the mask is 0xFFFF. The case of 32 is separate because shifting a 32-bit
    // value by 32 is undefined.
    constexpr std::uint32_t all = MaxFingers == 32 ? ~0u : (1u << MaxFingers) - 1u;
    if ((fingerIdsUsed_ & all) == all) {
        ++ignoredTouches_;
        if (!fingerOverflowWarned_) {
            fingerOverflowWarned_ = true;
            Log::Warning("EventSystem", Str("{} fingers are down; further touches are ignored until one lifts.",
                                            MaxFingers));
        }
        return -1;
    }
    // Counting the set bits from bit 0 up gives the lowest clear bit: with ids 0, 1 and 3 taken
    // the mask is binary 1011, so the new id is 2 and the mask becomes 1111.
    int id = std::countr_one(fingerIdsUsed_);
    fingerIdsUsed_ |= 1u << id;
    fingers_[fingerId] = id;
    return id;
}

void EventSystem::FreeFinger(std::int64_t fingerId) {
    auto it = fingers_.find(fingerId);
    if (it == fingers_.end()) return;
    fingerIdsUsed_ &= ~(1u << it->second);
    fingers_.erase(it);
    fingerOverflowWarned_ = false;
}

void EventSystem::CancelFinger(std::int64_t fingerId, Vec2 position) {
    // The fingers are copied first because Release runs handlers, which could change fingers_
    // while it is being walked.
    std::vector<std::int64_t> cancelled;
    if (fingerId == Touch::AllFingers) {
        for (const auto& [finger, pointer] : fingers_) cancelled.push_back(finger);
    } else if (fingers_.count(fingerId)) {
        cancelled.push_back(fingerId);
    }
    for (std::int64_t finger : cancelled) {
        int id = PointerIdForFinger(finger);
        if (id < 0) continue;  // a handler of an earlier release let go of it already
        auto it = pointers_.find(id);
        if (it != pointers_.end() && it->second.data.pressed) {
            it->second.data.eligibleForClick = false;
            // A cancel of every finger has no position of its own: each lets go where it was.
            Release(it->second, fingerId == Touch::AllFingers || !IsFinite(position) ? it->second.data.position
                                                                                      : position);
        }
        // Erased by id and not through the iterator, since a handler run by Release may already
        // have removed the entry.
        pointers_.erase(id);
        FreeFinger(finger);
    }
}

void EventSystem::PointerDown(int pointerId, Vec2 position) {
    if (!IsFinite(position)) return;
    PointerState& state = pointers_[pointerId];
    PointerEventData& p = state.data;
    if (p.pressed) Release(state, p.position);  // a lost release: finish the old press first
    p.pointerId = pointerId;
    p.delta = Vec2(0.0f);
    p.position = position;
    p.pressPosition = position;
    p.pressed = true;
    p.eligibleForClick = true;
    p.dragging = false;
    if (!p.IsTouch()) UpdateHover(state);

    Object* hit = ObjectOf(RaycastTopmost(position));
    Object* down = FindHandler<IPointerDownHandler>(hit);
    Object* click = FindHandler<IPointerClickHandler>(hit);
    // The targets are stored before the down handlers run, so those can read them. pointerPress
    // falls back to the click handler so that it gets the pointer-up; clickTarget is kept apart
    // because the down handler may sit on another object, such as a child of the clickable one.
    p.rawPointerPress = hit;
    p.pointerPress = down ? down : click;
    p.pointerDrag = FindHandler<IDragHandler>(hit);
    state.clickTarget = click;
    if (down) {
        Dispatch<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(p); });
        Invalidate();
    }
}

void EventSystem::PointerMove(int pointerId, Vec2 position) {
    if (!IsFinite(position)) return;
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) {
        if (pointerId >= 0) return;  // a finger that never touched down here
        it = pointers_.emplace(pointerId, PointerState{}).first;
        it->second.data.pointerId = pointerId;
        // Seeding the position makes the first delta zero instead of a jump from the origin.
        it->second.data.position = position;
    }
    PointerState& state = it->second;
    PointerEventData& p = state.data;
    p.delta = position - p.position;
    p.position = position;
    if (!p.IsTouch()) UpdateHover(state);
    if (!p.pressed || p.delta == Vec2(0.0f)) return;
    p.dragging = true;
    if (Object* drag = p.pointerDrag.Get()) {
        Dispatch<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(p); });
        Invalidate();
    }
}

void EventSystem::PointerUp(int pointerId, Vec2 position) {
    if (!IsFinite(position)) return;
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end() || !it->second.data.pressed) return;
    Release(it->second, position);
    // A finger's state ends with its touch; the mouse entry stays because it still carries the
    // hover.
    if (pointerId >= 0) pointers_.erase(pointerId);
}

// Up handlers run before the click is decided, so they can prevent it by clearing
// eligibleForClick. The press is cleared last, so up and click handlers still see it in the event
// data.
void EventSystem::Release(PointerState& state, Vec2 position) {
    PointerEventData& p = state.data;
    p.delta = position - p.position;
    p.position = position;
    if (Object* press = p.pointerPress.Get()) {
        Dispatch<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
        Invalidate();
    }
    // A new raycast is needed because an up handler may have changed what lies under the pointer.
    // Handler objects are compared, not graphics, so pressing a button's icon and releasing on its
    // label still clicks the button.
    Object* clickNow = FindHandler<IPointerClickHandler>(ObjectOf(RaycastTopmost(position)));
    Object* pressedClick = state.clickTarget.Get();
    if (p.eligibleForClick && clickNow && clickNow == pressedClick) {
        Dispatch<IPointerClickHandler>(clickNow, [&](IPointerClickHandler& h) { h.OnPointerClick(p); });
        Invalidate();
    }
    p.pressed = false;
    p.eligibleForClick = false;
    p.dragging = false;
    p.pointerPress.Reset();
    p.pointerDrag.Reset();
    p.rawPointerPress.Reset();
    state.clickTarget.Reset();
}

// Hover follows the object with an enter handler, not the graphic: moving between two children of
// one such object raises nothing, and an object with just an exit handler is not tracked.
void EventSystem::UpdateHover(PointerState& state) {
    PointerEventData& p = state.data;
    Object* now = FindHandler<IPointerEnterHandler>(ObjectOf(RaycastTopmost(p.position)));
    Object* before = p.pointerEnter.Get();
    if (now == before) return;
    if (before) Dispatch<IPointerExitHandler>(before, [&](IPointerExitHandler& h) { h.OnPointerExit(p); });
    // Set between the two calls, so exit handlers still read the old object in pointerEnter and
    // enter handlers the new one.
    p.pointerEnter = now;
    if (now) Dispatch<IPointerEnterHandler>(now, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p); });
    Invalidate();
}

void EventSystem::Process(const InputState& input) {
    Invalidate();  // the UI may have changed since the last frame
    processing_ = true;
    for (const Touch& touch : input.Touches()) {
        switch (touch.phase) {
            case TouchPhase::Down: {
                int id = PointerIdForFinger(touch.fingerId);
                if (id < 0) id = AllocateFingerId(touch.fingerId);
                if (id >= 0) PointerDown(id, touch.position);
                break;
            }
            case TouchPhase::Move: {
                int id = PointerIdForFinger(touch.fingerId);
                if (id >= 0) PointerMove(id, touch.position);
                break;
            }
            case TouchPhase::Up: {
                int id = PointerIdForFinger(touch.fingerId);
                if (id >= 0) {
                    PointerUp(id, touch.position);
                    // Freed after PointerUp, so handlers of the release can still look the finger
                    // up.
                    FreeFinger(touch.fingerId);
                }
                break;
            }
            case TouchPhase::Cancel:
                CancelFinger(touch.fingerId, touch.position);
                break;
        }
    }

    const int mouse = PointerEventData::MousePointerId;
    Vec2 position = input.MousePosition();
    bool locked = input.CursorLocked();
    // An unmoved mouse sends no move, except on the first pass, when lastMouse_ holds no reading
    // yet.
    if (!locked && (!mouseSeen_ || position != lastMouse_)) PointerMove(mouse, position);
    mouseSeen_ = true;
    // Recorded under a locked cursor too, so motion made during the lock is not taken for a move
    // afterwards.
    lastMouse_ = position;
    if (!locked && input.GetMouseButtonDown(MouseButton::Left)) PointerDown(mouse, position);
    // Not guarded by the lock: a button pressed before the cursor was locked must still let go of
    // its widget. Down comes before up, so a press and release within one frame still click.
    if (input.GetMouseButtonUp(MouseButton::Left)) PointerUp(mouse, position);
    processing_ = false;
    Invalidate();
}

}  // namespace engine
