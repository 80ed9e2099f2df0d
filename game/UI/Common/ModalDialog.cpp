/*
 * Runs one dialog box for a stream of requests. Show puts a request on screen or queues it,
 * ApplyVisuals copies the active request into the widgets, and a click ends in Dismiss, which
 * closes the box, runs the matching callback and brings up the next request. hasActiveRequest_
 * decides which path is taken, so it changes before the panel is activated and before a callback
 * runs. Initialize binds the widgets once and is called from both Awake and Show, whichever comes
 * first.
 */
#include "game/UI/Common/ModalDialog.h"

#include <utility>
#include <vector>

#include "engine/UI/Button.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "game/Localization/LocalizationService.h"

namespace game {
namespace {

// Settles on the first object of that name: if it carries no T the result is null, even when a
// later namesake has one.
template <typename T>
T* FindComponentByName(engine::Object& start, std::string_view name) {
    engine::Object* o = ModalDialog::FindByName(start, name);
    return o ? o->GetComponent<T>() : nullptr;
}

void Place(engine::Button* button, engine::Vec2 position, engine::Vec2 size) {
    if (!button) return;
    engine::RectTransform& rt = engine::EnsureRectTransform(button->GetObject());
    rt.SetAnchoredPosition(position);
    rt.SetSizeDelta(size);
}

}  // namespace

// Keeps its own stack instead of recursing and does not look at the active state, so hidden
// widgets are found too.
engine::Object* ModalDialog::FindByName(engine::Object& start, std::string_view name) {
    std::vector<engine::Transform*> stack{&start.GetTransform()};
    while (!stack.empty()) {
        engine::Transform* t = stack.back();
        stack.pop_back();
        if (t->GetObject().Name() == name) return &t->GetObject();
        for (engine::Transform* child : t->Children()) stack.push_back(child);
    }
    return nullptr;
}

bool ModalDialog::IsVisible() const {
    const engine::Object* r = root.Get();
    return r && r->ActiveSelf();
}

void ModalDialog::Initialize() {
    if (isInitialized_) return;
    isInitialized_ = true;
    engine::Object& self = GetObject();
    if (!root) root = &self;
    if (!backdropButton) backdropButton = GetComponent<engine::Button>();
    if (!titleText) titleText = FindComponentByName<engine::Text>(self, "TitleText");
    if (!messageText) messageText = FindComponentByName<engine::Text>(self, "MessageText");
    if (!confirmButton) confirmButton = FindComponentByName<engine::Button>(self, "ConfirmButton");
    if (!cancelButton) cancelButton = FindComponentByName<engine::Button>(self, "CancelButton");
    if (!confirmButtonText) confirmButtonText = FindComponentByName<engine::Text>(self, "ConfirmLabel");
    if (!cancelButtonText) cancelButtonText = FindComponentByName<engine::Text>(self, "CancelLabel");
    // Bound by name: binding again replaces the earlier binding, so no handler runs twice.
    if (confirmButton) confirmButton->onClick.AddListener(this, "ModalDialog.Confirm", [this] { Dismiss(true); });
    if (cancelButton) cancelButton->onClick.AddListener(this, "ModalDialog.Cancel", [this] { Dismiss(false); });
    if (backdropButton) backdropButton->onClick.AddListener(this, "ModalDialog.Backdrop", [this] { OnBackdrop(); });
}

void ModalDialog::Awake() {
    Initialize();
    // Show may have run before Awake; hiding here regardless would take its request off the screen
    // while it still counts as active.
    if (!hasActiveRequest_) HidePanel();
}

void ModalDialog::OnEnable() {
    // Only a dialog on screen needs new texts at once; a queued request is translated when ShowNow
    // reaches it.
    languageSubscription_ = LocalizationService::LanguageChanged.Subscribe([this](GameLanguage) {
        if (hasActiveRequest_) ApplyVisuals();
    });
}

void ModalDialog::OnDisable() {
    LocalizationService::LanguageChanged.Unsubscribe(languageSubscription_);
    languageSubscription_ = 0;
}

void ModalDialog::Show(ModalDialogRequest request) {
    Initialize();
    if (!hasActiveRequest_) {
        ShowNow(std::move(request));
    } else {
        queue_.push_back(std::move(request));
    }
}

void ModalDialog::Hide() {
    if (hasActiveRequest_) {
        Dismiss(false);
    } else {
        HidePanel();
    }
}

void ModalDialog::ShowNow(ModalDialogRequest request) {
    activeRequest_ = std::move(request);
    hasActiveRequest_ = true;
    ApplyVisuals();
    if (engine::Object* r = root.Get()) r->SetActive(true);
}

void ModalDialog::ApplyVisuals() {
    const ModalDialogRequest& r = activeRequest_;
    if (titleText) titleText->text = LocalizationService::Translate(r.TitleKey);
    if (messageText) messageText->text = LocalizationService::Translate(r.MessageKey);
    if (confirmButtonText) confirmButtonText->text = LocalizationService::Translate(r.ConfirmKey);
    if (cancelButton) cancelButton->GetObject().SetActive(r.ShowCancelButton);
    if (cancelButtonText) cancelButtonText->text = LocalizationService::Translate(r.CancelKey);
    if (r.ShowCancelButton) {
        Place(confirmButton.Get(), ConfirmDualButtonPosition, DualButtonSize);
    } else {
        Place(confirmButton.Get(), ConfirmSingleButtonPosition, SingleButtonSize);
    }
    // Placed in both layouts: with a single button the cancel button is inactive, so its position
    // does not matter.
    Place(cancelButton.Get(), CancelDualButtonPosition, DualButtonSize);
    if (backdropButton) backdropButton->interactable = r.CloseOnBackdrop;
}

void ModalDialog::HidePanel() {
    if (engine::Object* r = root.Get()) r->SetActive(false);
}

void ModalDialog::Dismiss(bool confirm) {
    if (!hasActiveRequest_) {
        HidePanel();
        return;
    }
    // The request is moved out and the state cleared before the callback runs. The callback may
    // call Show, which must find no active request and overwrites activeRequest_; the local copy
    // keeps the running function alive meanwhile.
    ModalDialogRequest request = std::move(activeRequest_);
    activeRequest_ = ModalDialogRequest{};
    hasActiveRequest_ = false;
    HidePanel();
    const std::function<void()>& callback = confirm ? request.OnConfirm : request.OnCancel;
    if (callback) callback();
    // A callback that showed a request of its own goes before the queue.
    if (!hasActiveRequest_ && !queue_.empty()) {
        // With A and B waiting, a callback that shows C leaves both queued; closing C then brings
        // up A.
        ModalDialogRequest next = std::move(queue_.front());
        queue_.pop_front();
        ShowNow(std::move(next));
    }
}

void ModalDialog::OnBackdrop() {
    // Tests the flag itself rather than relying on the button state. With no active request the
    // click does nothing, whereas Dismiss would hide the panel.
    if (hasActiveRequest_ && activeRequest_.CloseOnBackdrop) Dismiss(false);
}

}  // namespace game
