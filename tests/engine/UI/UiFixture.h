#pragma once
// A headless scene with a 1920 x 1080 screen, a root canvas and an input feed: tests queue
// mouse and touch events, and the next Step delivers them through Input like the app does.
#include <memory>
#include <string>
#include <vector>

#include "support/QueuedInput.h"
#include "support/SceneFixture.h"

#include "engine/Core/Engine.h"
#include "engine/Input/Input.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasScaler.h"
#include "engine/UI/EventSystem.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/UiImage.h"
#include "engine/UI/UiScreen.h"
#include "engine/UI/UiSystem.h"

namespace testing_support {

// Delivers the queued events at the start of each engine frame, as the app's backends do.
class InputFeedService : public engine::EngineService {
public:
    explicit InputFeedService(QueuedFrameInput& input) : input_(input) {}
    void BeginFrame() override { input_.DeliverFrame(); }

private:
    QueuedFrameInput& input_;
};

class UiFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::UiScreen::SetSize(1920, 1080);
        engine::Input::State().Reset();
        engine::EventSystem::Current().Reset();
        engine_->AddService<InputFeedService>(input_);
        canvasObject = Create("Canvas");
        canvas = canvasObject->AddComponent<engine::Canvas>();
        scaler = canvasObject->AddComponent<engine::CanvasScaler>();
    }
    void TearDown() override {
        engine_.reset();
        engine::EventSystem::Current().Reset();
        engine::Input::State().Reset();
        engine::UiScreen::Reset();
        SceneFixture::TearDown();
    }

    engine::RectTransform& CanvasRect() { return *canvasObject->GetComponent<engine::RectTransform>(); }

    // A child rectangle with the given anchors/pivot/position/size.
    engine::RectTransform& Rect(const char* name, engine::Transform* parent, engine::Vec2 anchorMin,
                                engine::Vec2 anchorMax, engine::Vec2 pivot, engine::Vec2 position,
                                engine::Vec2 size) {
        engine::RectTransform& rt =
            engine::CreateUiObject(name, parent ? parent : &canvasObject->GetTransform());
        rt.Set(anchorMin, anchorMax, pivot, position, size);
        return rt;
    }
    // A centred rectangle of the given size at a position relative to the canvas centre.
    engine::RectTransform& Box(const char* name, engine::Vec2 position, engine::Vec2 size,
                               engine::Transform* parent = nullptr) {
        return Rect(name, parent, engine::Vec2(0.5f), engine::Vec2(0.5f), engine::Vec2(0.5f), position, size);
    }
    engine::UiImage& ImageBox(const char* name, engine::Vec2 position, engine::Vec2 size,
                              engine::Transform* parent = nullptr) {
        return *Box(name, position, size, parent).GetObject().AddComponent<engine::UiImage>();
    }

    // Screen point of a canvas-centre-relative position at the current screen (scale 1 at 1920 x 1080).
    static engine::Vec2 Screen(engine::Vec2 fromCentre) { return engine::Vec2(960.0f, 540.0f) + fromCentre; }

    void MouseTo(engine::Vec2 p) {
        input_.Add([p](engine::InputFrame& f) { f.MousePosition(p.x, p.y); });
    }
    void MouseDown() {
        input_.Add([](engine::InputFrame& f) { f.MouseDown(engine::MouseButton::Left); });
    }
    void MouseUp() {
        input_.Add([](engine::InputFrame& f) { f.MouseUp(engine::MouseButton::Left); });
    }
    void Touch(std::int64_t finger, engine::TouchPhase phase, engine::Vec2 p) {
        input_.Add([=](engine::InputFrame& f) { f.Touch(finger, phase, p.x, p.y); });
    }
    // Mouse click at a point in one frame: move there, press; release on the next frame.
    void Click(engine::Vec2 p) {
        MouseTo(p);
        MouseDown();
        Step();
        MouseUp();
        Step();
    }

    QueuedFrameInput input_;
    engine::Object* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::CanvasScaler* scaler = nullptr;
};

}  // namespace testing_support
