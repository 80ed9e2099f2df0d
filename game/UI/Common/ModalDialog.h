#pragma once
// The game's one reusable dialog box: a title, a message, a confirm button, an optional cancel
// button and a backdrop that can dismiss it. Requests that arrive while one is on screen wait
// in a first-in first-out queue; a request shown from a closing dialog's callback goes first
// (a multi-page flow keeps its pages together). Texts are translated when shown and again when
// the language changes. Button places are anchored positions and sizes in UI units.
#include <deque>
#include <string_view>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/UI/Common/ModalDialogRequest.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class ModalDialog : public engine::Component {
public:
    static inline const engine::Vec2 ConfirmSingleButtonPosition{0.0f, 72.0f};
    static inline const engine::Vec2 ConfirmDualButtonPosition{-170.0f, 72.0f};
    static inline const engine::Vec2 CancelDualButtonPosition{170.0f, 72.0f};
    static inline const engine::Vec2 SingleButtonSize{320.0f, 80.0f};
    static inline const engine::Vec2 DualButtonSize{280.0f, 80.0f};

    // Missing references are found at initialisation: the root is the own object, the
    // backdrop a button on it, the rest by name below it ("TitleText", "MessageText",
    // "ConfirmButton", "CancelButton", "ConfirmLabel", "CancelLabel").
    engine::Ref<engine::Object> root;
    engine::Ref<engine::Button> backdropButton;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> messageText;
    engine::Ref<engine::Button> confirmButton;
    engine::Ref<engine::Text> confirmButtonText;
    engine::Ref<engine::Button> cancelButton;
    engine::Ref<engine::Text> cancelButtonText;

    bool IsVisible() const;
    bool HasActiveRequest() const { return hasActiveRequest_; }
    const ModalDialogRequest* ActiveRequest() const { return hasActiveRequest_ ? &activeRequest_ : nullptr; }
    size_t QueuedCount() const { return queue_.size(); }

    // Shows the request now when none is active, else queues it.
    void Show(ModalDialogRequest request);
    // Cancels the active request (its cancel callback runs); without one just hides the panel.
    void Hide();

    // The first object named `name` in a depth-first walk from `start` (start first; children
    // are stacked in index order, so later children are visited first). Null when none.
    static engine::Object* FindByName(engine::Object& start, std::string_view name);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Initialize();
    void ShowNow(ModalDialogRequest request);
    void ApplyVisuals();
    void HidePanel();
    void Dismiss(bool confirm);
    void OnBackdrop();

    std::deque<ModalDialogRequest> queue_;
    ModalDialogRequest activeRequest_;
    bool hasActiveRequest_ = false;
    bool isInitialized_ = false;
    engine::EventHandle languageSubscription_ = 0;
};

}  // namespace game
