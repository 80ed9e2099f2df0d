#pragma once
// The pages of a guide: each page is a dialog with a title, a body (one for desktops and one
// for phones), a confirm button and, except on the last page, a skip button. All texts are
// translation keys, translated when the page is shown.
#include <string>
#include <vector>

#include "game/UI/Common/ModalDialogRequest.h"

namespace game {

struct GuidanceStepDefinition {
    std::string titleKey;
    std::string desktopMessageKey;
    std::string mobileMessageKey;
    std::string confirmKey = "Next";
    std::string cancelKey = "Skip";
    bool showCancelButton = true;
    bool closeOnBackdrop = false;

    std::string ResolveTitleKey() const { return titleKey; }
    // The body for this platform; falls back to the other one when it is blank.
    std::string ResolveMessageKey(bool phone) const;
    std::string ResolveConfirmKey() const;
    std::string ResolveCancelKey() const;
};

struct GuidanceSequenceConfig {
    std::string promptKey = "Read guide";
    std::vector<GuidanceStepDefinition> steps;

    int StepCount() const { return static_cast<int>(steps.size()); }
    // False (and `step` untouched) for a negative index or one past the end.
    bool TryGetStep(int index, GuidanceStepDefinition& step) const;
};

bool IsBlank(const std::string& text);

// The dialog of one page (callbacks left to the caller): its resolved keys, its own backdrop
// flag, and its cancel button unless it is the last page.
ModalDialogRequest PageRequest(const GuidanceStepDefinition& step, bool last, bool phone);

}  // namespace game
