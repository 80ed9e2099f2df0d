/*
 * Turns a guide page's stored keys into the dialog that shows it, with defaults in place of blank
 * confirm and cancel keys.
 */
#include "game/Interaction/GuidanceSequenceConfig.h"

namespace game {

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

std::string GuidanceStepDefinition::ResolveMessageKey(bool phone) const {
    const std::string& preferred = phone ? mobileMessageKey : desktopMessageKey;
    if (!IsBlank(preferred)) return preferred;
    // Reached when the preferred body is blank: a phone gets the desktop text, a desktop gets the
    // mobile one. If both are blank, the result is blank too.
    return IsBlank(desktopMessageKey) ? mobileMessageKey : desktopMessageKey;
}

std::string GuidanceStepDefinition::ResolveConfirmKey() const { return IsBlank(confirmKey) ? "Next" : confirmKey; }

std::string GuidanceStepDefinition::ResolveCancelKey() const { return IsBlank(cancelKey) ? "Skip" : cancelKey; }

ModalDialogRequest PageRequest(const GuidanceStepDefinition& step, bool last, bool phone) {
    ModalDialogRequest r;
    r.TitleKey = step.ResolveTitleKey();
    r.MessageKey = step.ResolveMessageKey(phone);
    r.ConfirmKey = step.ResolveConfirmKey();
    r.CancelKey = step.ResolveCancelKey();
    // The last page has nothing left to skip, so it hides the button whatever the step says.
    r.ShowCancelButton = !last && step.showCancelButton;
    r.CloseOnBackdrop = step.closeOnBackdrop;
    return r;
}

bool GuidanceSequenceConfig::TryGetStep(int index, GuidanceStepDefinition& step) const {
    if (index < 0 || index >= StepCount()) return false;
    step = steps[static_cast<size_t>(index)];
    return true;
}

}  // namespace game
