/*
 * Plays the menus by queuing pointer clicks and drags on widgets that can take them at that
 * moment. Visits, dialogs and the recovery choice share one deadline, nextClick_, and queue
 * nothing before it has passed. A visit step deals with a dialog first, then an open settings or
 * controls panel, then the menu's own buttons. Menus and dialogs come from lists refreshed by a
 * timed scene walk, while named buttons are looked up at the moment of the click.
 */
#include "game/Autopilot/AutopilotMenus.h"

#include <vector>

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/UI/Button.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Slider.h"
#include "engine/UI/Toggle.h"
#include "game/Systems/Save/SaveGameService.h"
#include "game/UI/Common/ModalDialog.h"
#include "game/UI/Menu/MenuManager.h"

namespace game {
namespace {

using engine::Vec2;

// The RectTransform is part of the test because Centre falls back to (0, 0) without one, and the
// click would land in the window's corner.
bool Clickable(const engine::Selectable& s) {
    return s.GetObject().ActiveInHierarchy() && s.IsInteractable() && s.GetObject().GetComponent<engine::RectTransform>();
}

Vec2 Centre(engine::Object& object) {
    auto* rt = object.GetComponent<engine::RectTransform>();
    if (!rt) return Vec2(0.0f);
    const auto c = rt->WorldCorners();
    return Vec2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
}

// `name` is the object to click and `what` the key the action is counted under; the settings
// widgets leave `name` empty, being picked by index.
struct Weighted {
    const char* name;
    const char* what;
    float weight;
};

// One of the choices, by weight; nullptr when they all weigh nothing.
const Weighted* PickWeighted(engine::Random& rng, const std::vector<Weighted>& choices) {
    float total = 0.0f;
    for (const Weighted& c : choices) total += c.weight;
    if (total <= 0.0f) return nullptr;
    // Each weight takes its share off the roll, and the choice that brings it to zero or below
    // wins. With weights 5, 1 and 0.7, a roll of 5.5 leaves 0.5 after the first and -0.5 after the
    // second, so the second is picked.
    float roll = rng.Range(0.0f, total);
    for (const Weighted& c : choices) {
        roll -= c.weight;
        // Without the weight test a roll of exactly 0 could pick a leading choice that weighs
        // nothing.
        if (c.weight > 0.0f && roll <= 0.0f) return &c;
    }
    // Reached only when rounding leaves a little of the roll over after the last subtraction.
    return &choices.back();
}

}  // namespace

void AutopilotMenus::SceneChanged(float now) {
    nextClick_ = now + 1.0f;
    visitSince_ = -1.0f;
    // Makes the next Rescan run at once, since the lists still hold the old scene's objects.
    rescanAt_ = now;
}

// Between walks the lists may be up to RescanSeconds old, so callers test each entry for null and
// for being on screen at every call.
void AutopilotMenus::Rescan(engine::Scene& scene, float now) {
    if (now < rescanAt_) return;
    rescanAt_ = now + RescanSeconds;
    menus_.clear();
    dialogs_.clear();
    for (MenuManager* m : scene.FindObjectsOfType<MenuManager>(true)) menus_.emplace_back(m);
    for (ModalDialog* d : scene.FindObjectsOfType<ModalDialog>(true)) dialogs_.emplace_back(d);
}

// The menu on screen: the menu scene's own, else the pause overlay's copy.
MenuManager* AutopilotMenus::ShownMenu(engine::Scene& scene, float now) {
    Rescan(scene, now);
    for (const auto& m : menus_) {
        if (m && m->GetObject().ActiveInHierarchy()) return m.Get();
    }
    return nullptr;
}

ModalDialog* AutopilotMenus::VisibleDialog(engine::Scene& scene, float now) {
    Rescan(scene, now);
    for (const auto& d : dialogs_) {
        if (d && d->IsVisible()) return d.Get();
    }
    return nullptr;
}

bool AutopilotMenus::MenuShown(engine::Scene& scene, float now) { return ShownMenu(scene, now) != nullptr; }

void AutopilotMenus::Click(engine::Object& object, const char* what) {
    pointer_.Click(Centre(object));
    stats_.Act(what);
}

// False means that nothing was queued or counted, so a caller can go on to another button.
bool AutopilotMenus::ClickNamed(engine::Scene& scene, const char* name, const char* what) {
    engine::Object* object = scene.FindObject(name);
    if (!object) return false;
    auto* selectable = object->GetComponent<engine::Selectable>();
    if (!selectable || !Clickable(*selectable)) return false;
    Click(*object, what);
    return true;
}

bool AutopilotMenus::ClickDialog(engine::Scene& scene, float now) {
    ModalDialog* dialog = VisibleDialog(scene, now);
    if (!dialog) return false;
    // Still true while waiting, and also when no button can be clicked, so that VisitStep leaves
    // the menu behind the dialog alone.
    if (now < nextClick_) return true;
    nextClick_ = now + rng_.Range(0.5f, 1.5f);
    std::vector<engine::Button*> buttons;
    for (engine::Button* b : dialog->GetObject().GetComponentsInChildren<engine::Button>()) {
        if (Clickable(*b)) buttons.push_back(b);
    }
    if (!buttons.empty()) Click((*rng_.Pick(buttons))->GetObject(), "dialogButton");
    return true;
}

void AutopilotMenus::VisitStep(engine::Scene& scene, bool inWorld, float now) {
    // A negative visitSince_ means no visit is under way; the first step of one draws its budget
    // of clicks.
    if (visitSince_ < 0.0f) {
        visitSince_ = now;
        clicksLeft_ = rng_.Range(1, 7);
    }
    if (ClickDialog(scene, now) || now < nextClick_) return;
    nextClick_ = now + rng_.Range(0.4f, 1.2f);
    MenuManager* menu = ShownMenu(scene, now);
    if (!menu) return;
    // A visit begun at 10 s wants to leave once 35 s have passed, even with clicks left.
    const bool leave = clicksLeft_ <= 0 || now - visitSince_ > VisitLimitSeconds;
    const char* play = inWorld ? "resume" : "play";

    if (menu->settingsPanel && menu->settingsPanel->ActiveSelf()) {
        // When leaving, the close button is tried every time, as the play button is only reached
        // with the panel shut; otherwise there is a 15% chance. If it cannot be clicked, the step
        // changes a setting instead.
        if ((leave || rng_.Chance(0.15f)) && ClickNamed(scene, "CloseSettingsButton", "closeSettings")) return;
        SettingsStep(*menu->settingsPanel);
        --clicksLeft_;
        return;
    }
    if (menu->controlsPanel && menu->controlsPanel->ActiveSelf()) {
        // Closing this panel costs nothing from the click budget.
        ClickNamed(scene, "CloseControlsButton", "closeControls");
        return;
    }
    // The budget and the start time stay as they are until the visit ends, so later steps press
    // the button again if this click did not end it.
    if (leave) {
        ClickNamed(scene, "PlayButton", play);
        return;
    }
    // With a save the weights add up to 9.4, so settings open about 53% of the time; without one
    // they add up to 8 and it is 62.5%.
    const std::vector<Weighted> buttons = {
        {"SettingsButton", "openSettings", 5.0f}, {"PlayButton", play, 1.0f},
        {"ShowGuide", "guide", 0.7f},             {"Load Last Save", "loadLastSave", SaveGameService::HasSave(nullptr) ? 2.0f : 0.6f},
        {"ControlsButton", "openControls", 0.4f}, {"ResetProgress", "resetProgress", 0.3f},
    };
    // A button that cannot be clicked leaves the budget alone, and a later step draws again.
    if (const Weighted* pick = PickWeighted(rng_, buttons); pick && ClickNamed(scene, pick->name, pick->what)) {
        --clicksLeft_;
    }
}

// A toggle (the two languages weigh most) or a slider, dragged from one point of it to another.
void AutopilotMenus::SettingsStep(engine::Object& panel) {
    // The two lists run in parallel: a widget and its weight must be added together, or the index
    // taken from the pick points at the wrong widget.
    std::vector<engine::Selectable*> widgets;
    std::vector<Weighted> weights;
    for (engine::Toggle* t : panel.GetComponentsInChildren<engine::Toggle>()) {
        if (!Clickable(*t)) continue;
        const std::string& name = t->GetObject().Name();
        widgets.push_back(t);
        weights.push_back({"", "toggle", (name == "EnglishToggle" || name == "RussianToggle") ? 3.0f : 1.0f});
    }
    for (engine::Slider* s : panel.GetComponentsInChildren<engine::Slider>()) {
        if (!Clickable(*s)) continue;
        widgets.push_back(s);
        weights.push_back({"", "slider", 1.5f});
    }
    const Weighted* pick = weights.empty() ? nullptr : PickWeighted(rng_, weights);
    if (!pick) return;
    // The pick points into `weights`, so its distance from the start is the widget's index.
    engine::Selectable* widget = widgets[static_cast<size_t>(pick - weights.data())];
    ++stats_.settingsChanges;
    if (!dynamic_cast<engine::Slider*>(widget)) {
        Click(widget->GetObject(), pick->what);
        return;
    }
    // No null test is needed here, as Clickable let in only widgets with a RectTransform.
    const auto c = widget->GetObject().GetComponent<engine::RectTransform>()->WorldCorners();
    const float y = (c[0].y + c[2].y) * 0.5f;
    // Both ends are drawn separately along the slider's middle line, so the drag may go either
    // way.
    pointer_.Drag(Vec2(rng_.Range(c[0].x, c[2].x), y), Vec2(rng_.Range(c[0].x, c[2].x), y));
    stats_.Act(pick->what);
}

void AutopilotMenus::BeginRecovery(float now) { nextClick_ = now + rng_.Range(0.8f, 2.0f); }

void AutopilotMenus::RecoverStep(engine::Scene& scene, float now) {
    if (now < nextClick_) return;
    // If neither button can be clicked, the next try comes 1.5 s later with a new draw.
    nextClick_ = now + 1.5f;
    const bool paid = rng_.Chance(0.5f);
    const char* first = paid ? "RespawnHospitalButton" : "RespawnAdButton";
    const char* second = paid ? "RespawnAdButton" : "RespawnHospitalButton";
    // The label and the counter follow the button really clicked: when paid is drawn but only the
    // other button works, it counts as free.
    if (ClickNamed(scene, first, paid ? "recoverPaid" : "recoverFree")) {
        ++(paid ? stats_.recoveriesPaid : stats_.recoveriesFree);
    } else if (ClickNamed(scene, second, paid ? "recoverFree" : "recoverPaid")) {
        ++(paid ? stats_.recoveriesFree : stats_.recoveriesPaid);
    }
}

}  // namespace game
