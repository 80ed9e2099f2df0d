#pragma once
// The autopilot's hand on the mouse in the menus: the menu scene's menu and the pause menu,
// the settings screen, any dialog on screen and the recovery choice after "WASTED" or
// "BUSTED". It clicks through AutopilotPointer, a click at a time with a pause between (0.4 to
// 1.5 s of unscaled time), and never clicks Quit. A menu visit is a few clicks among the menu's
// buttons and the settings' toggles and sliders, then PLAY or RESUME; one that lasts 25 s
// leaves by that button whatever.
#include <vector>

#include "engine/Core/Random.h"
#include "engine/Core/Ref.h"
#include "game/Autopilot/AutopilotPointer.h"
#include "game/Autopilot/AutopilotStats.h"

namespace engine {
class Object;
class Scene;
}  // namespace engine

namespace game {

class MenuManager;
class ModalDialog;

class AutopilotMenus {
public:
    static constexpr float VisitLimitSeconds = 25.0f;
    // The scene's menus and dialogs are looked up again this often (a whole-scene walk).
    static constexpr float RescanSeconds = 2.0f;

    AutopilotMenus(AutopilotPointer& pointer, engine::Random& rng, AutopilotStats& stats)
        : pointer_(pointer), rng_(rng), stats_(stats) {}

    // A new scene: a moment to settle before the first click, and no visit under way.
    void SceneChanged(float now);
    // True when a menu is on screen in this scene (the menu scene's, or the pause overlay).
    bool MenuShown(engine::Scene& scene, float now);

    // Clicks a button of the dialog on screen, when one is; true while one is shown.
    bool ClickDialog(engine::Scene& scene, float now);
    // One step of a menu visit (`inWorld`: the pause menu, whose play button resumes).
    void VisitStep(engine::Scene& scene, bool inWorld, float now);
    // The visit is over (the game runs again): the next starts afresh.
    void EndVisit() { visitSince_ = -1.0f; }
    // The recovery choice: after a moment to read the screen, the paid or the free way back at
    // random (the other when that one cannot be clicked).
    void BeginRecovery(float now);
    void RecoverStep(engine::Scene& scene, float now);

private:
    void Rescan(engine::Scene& scene, float now);
    MenuManager* ShownMenu(engine::Scene& scene, float now);
    ModalDialog* VisibleDialog(engine::Scene& scene, float now);
    bool ClickNamed(engine::Scene& scene, const char* name, const char* what);
    void Click(engine::Object& object, const char* what);
    void SettingsStep(engine::Object& panel);

    AutopilotPointer& pointer_;
    engine::Random& rng_;
    AutopilotStats& stats_;
    float nextClick_ = 0.0f;
    float visitSince_ = -1.0f;
    int clicksLeft_ = 0;
    float rescanAt_ = 0.0f;
    std::vector<engine::Ref<MenuManager>> menus_;
    std::vector<engine::Ref<ModalDialog>> dialogs_;
};

}  // namespace game
