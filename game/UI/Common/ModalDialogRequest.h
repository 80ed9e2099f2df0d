#pragma once
// What one dialog shows: its texts as localization keys (translated when shown), which buttons
// it has and what runs after it closes. Owned by the caller until it is handed to the dialog.
#include <functional>
#include <string>

namespace game {

struct ModalDialogRequest {
    std::string TitleKey;
    std::string MessageKey;
    std::string ConfirmKey;
    std::string CancelKey;
    bool ShowCancelButton = true;
    bool CloseOnBackdrop = true;
    std::function<void()> OnConfirm;  // runs after the dialog closed by confirming
    std::function<void()> OnCancel;   // runs after the dialog closed by cancelling

    // Two buttons.
    static ModalDialogRequest Confirm(std::string titleKey, std::string messageKey, std::string confirmKey,
                                      std::string cancelKey, std::function<void()> onConfirm = {},
                                      std::function<void()> onCancel = {}, bool closeOnBackdrop = true) {
        ModalDialogRequest r;
        r.TitleKey = std::move(titleKey);
        r.MessageKey = std::move(messageKey);
        r.ConfirmKey = std::move(confirmKey);
        r.CancelKey = std::move(cancelKey);
        r.OnConfirm = std::move(onConfirm);
        r.OnCancel = std::move(onCancel);
        r.CloseOnBackdrop = closeOnBackdrop;
        return r;
    }

    // One button: no cancel button, no cancel callback.
    static ModalDialogRequest Info(std::string titleKey, std::string messageKey, std::string confirmKey,
                                   std::function<void()> onConfirm = {}, bool closeOnBackdrop = true) {
        ModalDialogRequest r;
        r.TitleKey = std::move(titleKey);
        r.MessageKey = std::move(messageKey);
        r.ConfirmKey = std::move(confirmKey);
        r.ShowCancelButton = false;
        r.OnConfirm = std::move(onConfirm);
        r.CloseOnBackdrop = closeOnBackdrop;
        return r;
    }
};

}  // namespace game
