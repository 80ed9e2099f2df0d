#pragma once
// The main menu inside the world: a copy of the menu template built under this object at
// creation (hidden at the start), shown as the pause menu with its play button reading
// "RESUME". The process-wide UI event system always exists, so there is none to create.
#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace engine {
class Template;
}

namespace game {

class MenuManager;

class MenuOverlayController : public engine::Component {
public:
    const engine::Template* menuPrefab = nullptr;
    bool hideOnStart = true;
    bool ensureEventSystem = true;

    engine::Object* Instance() const { return instance_.Get(); }
    MenuManager* Menu() const { return menuManager_.Get(); }
    bool IsVisible() const;

    void ShowPauseMenu() { SetVisible(true, true); }
    void HideMenu() { SetVisible(false, false); }
    void SetVisible(bool visible, bool pauseMode);

    void Awake() override;

private:
    engine::Ref<engine::Object> instance_;
    engine::Ref<MenuManager> menuManager_;
};

}  // namespace game
