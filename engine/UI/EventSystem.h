#pragma once
// Turns the mouse and every finger into pointer events for UI widgets (see EventInterfaces.h).
//
// Each pointer is followed on its own, so two fingers can hold two widgets at once. A press
// goes to the topmost pointer target under the pointer: the last-drawn graphic with
// raycastTarget on whose canvas catches the pointer and whose canvas groups block raycasts.
// Graphics with raycastTarget off let the pointer through; a pointer target without any handler
// above it (a full-screen backdrop) swallows the press. Drags and the release go to what was
// pressed, wherever the pointer is by then; a click follows a release over the same click
// handler. The mouse's left button is pointer -1 and also gets hover (enter/exit); fingers
// get the lowest free id of 0..MaxFingers-1 as they touch down. While MaxFingers are down, a
// further finger is ignored (one warning until a finger lifts), so a flood of touches costs
// constant time per event. A cancelled touch, and every finger when the window loses focus,
// gets its pointer-up (held widgets let go) but no click, and is forgotten. While the cursor is
// locked (first-person look) the mouse presses nothing.
//
// One event system serves the process; the UI calls Process once per frame after Update.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/UI/PointerEventData.h"
#include "engine/UI/UiSystem.h"

namespace engine {

class Graphic;
class InputState;
class Object;

class EventSystem {
public:
    static constexpr int MaxFingers = 16;

    static EventSystem& Current();

    // Delivers the touches and mouse changes of this input frame.
    void Process(const InputState& input);

    // Feeds one pointer directly (scripts, tests, or a platform without Input's touches).
    void PointerDown(int pointerId, Vec2 position);
    void PointerMove(int pointerId, Vec2 position);
    void PointerUp(int pointerId, Vec2 position);

    // The topmost pointer target under a screen point, or null.
    Graphic* RaycastTopmost(Vec2 screenPoint);
    // Every pointer target under a screen point, topmost first.
    std::vector<Graphic*> RaycastAll(Vec2 screenPoint);
    bool IsPointerOverUi(Vec2 screenPoint) { return RaycastTopmost(screenPoint) != nullptr; }

    // The state of a pointer that is down (or of the mouse), or null.
    const PointerEventData* Pointer(int pointerId) const;
    // The pointer id a finger got when it touched down, or -2 when it is not down.
    int PointerIdForFinger(std::int64_t fingerId) const;
    // Fingers down and followed now (at most MaxFingers).
    int FingerCount() const { return static_cast<int>(fingers_.size()); }
    // Touch-downs ignored since the last Reset because MaxFingers were already down.
    std::uint64_t IgnoredTouches() const { return ignoredTouches_; }

    // Forgets every pointer (without telling the widgets).
    void Reset();

private:
    struct PointerState {
        PointerEventData data;
        Ref<Object> clickTarget;
    };
    void Release(PointerState& state, Vec2 position);
    void UpdateHover(PointerState& state);
    // The lowest free finger pointer id, taken for the finger; -1 while MaxFingers are down.
    int AllocateFingerId(std::int64_t fingerId);
    void FreeFinger(std::int64_t fingerId);
    // Lets go of a finger without a click, or of every finger for Touch::AllFingers.
    void CancelFinger(std::int64_t fingerId, Vec2 position);
    const std::vector<UiDrawItem>& HitList();
    void Invalidate() { hitListValid_ = false; }

    std::map<int, PointerState> pointers_;
    std::map<std::int64_t, int> fingers_;  // never more than MaxFingers entries
    std::uint32_t fingerIdsUsed_ = 0;      // bit i: pointer id i is a finger that is down
    bool fingerOverflowWarned_ = false;
    std::uint64_t ignoredTouches_ = 0;
    std::vector<UiDrawItem> hitList_;
    bool hitListValid_ = false;
    bool processing_ = false;  // inside Process: the hit list is kept until an event changes things
    bool mouseSeen_ = false;
    Vec2 lastMouse_{0.0f};
};

}  // namespace engine
