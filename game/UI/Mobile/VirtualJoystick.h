#pragma once
// The on-screen movement stick. The finger that presses on it pulls the knob away from its rest
// place; the pull, limited to a circle of maxRadius UI units, is written to the input hub as a
// vector of length 0..1 (pull / maxRadius). Lifting the finger, showing or hiding the stick
// puts the knob back and the input to zero. Only the finger that pressed moves it.
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/UI/EventInterfaces.h"

namespace engine {
class RectTransform;
}

namespace game {

class MobileInputState;

class VirtualJoystick : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IDragHandler,
                        public engine::IPointerUpHandler {
public:
    engine::Ref<engine::RectTransform> handle;         // the knob
    float maxRadius = 80.0f;                           // UI units, at least 1 where read
    engine::Ref<engine::RectTransform> rectTransform;  // the stick's own rectangle

    engine::Vec2 StartLocalPos() const { return startLocalPos_; }
    engine::Vec2 Output() const { return output_; }
    bool IsHeld() const { return pointerId_ != NoPointer; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

protected:
    // Where the stick's value goes.
    virtual void Write(MobileInputState& hub, engine::Vec2 value);
    void ResetStick();

private:
    static constexpr int NoPointer = -1000000;
    void Follow(engine::PointerEventData& eventData);

    engine::Vec2 startLocalPos_{0.0f};
    engine::Vec2 output_{0.0f};
    int pointerId_ = NoPointer;
};

}  // namespace game
