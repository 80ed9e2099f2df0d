#pragma once
// A screen area that turns the view: each finger that presses on it turns the view by its own
// slide (pixels × sensitivity, mouse-equivalent units), and when two fingers slide in one frame
// their turns add up. Lifting one finger leaves the others' input alone; the look stops when
// the last finger lifts or the area is hidden.
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/UI/EventInterfaces.h"

namespace game {

class TouchLookArea : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IDragHandler,
                      public engine::IPointerUpHandler {
public:
    static constexpr int MaxFingers = 4;

    float sensitivity = 0.15f;  // clamped to 0..10 where read

    int FingerCount() const { return static_cast<int>(fingers_.size()); }
    bool IsHeld() const { return !fingers_.empty(); }

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnDisable() override;

private:
    struct Finger {
        int pointerId = -1;
        engine::Vec2 lastPos{0.0f};
    };
    Finger* Find(int pointerId);

    std::vector<Finger> fingers_;
};

}  // namespace game
