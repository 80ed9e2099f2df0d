#pragma once
// The HUD's weapon panel: the weapon's name, icon and ammunition, and the crosshair. Fed by the
// weapon controller (values), aiming, dialogs and death (crosshair) and vehicle entry and exit
// (whether the panel shows). The last values are kept, so showing the panel again shows them.
#include <memory>
#include <string>
#include <string_view>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace engine {
class Object;
class Sprite;
class Text;
class UiImage;
}  // namespace engine

namespace game {

class HudWeaponPanel : public engine::Component {
public:
    engine::Ref<engine::Text> weaponNameText;
    engine::Ref<engine::UiImage> weaponIconImage;
    engine::Ref<engine::Text> ammoText;
    engine::Ref<engine::Object> crosshair;  // "Crosshair"

    void SetWeaponName(std::string_view name);
    void SetWeaponIcon(std::shared_ptr<engine::Sprite> icon);
    // "mag/reserve" (negatives as 0) when visible.
    void SetAmmo(int magazine, int reserve, bool visible);
    void SetVisible(bool visible);
    bool Visible() const { return visible_; }
    // Changes the crosshair only when the value differs from the last one set (starts true).
    void SetCrosshairVisible(bool visible);
    bool CrosshairVisible() const { return crosshairVisible_; }

private:
    void Apply();

    bool visible_ = true;
    bool crosshairVisible_ = true;
    std::string currentWeaponName_;
    std::shared_ptr<engine::Sprite> currentWeaponIcon_;
    int currentAmmoInMag_ = 0;
    int currentAmmoReserve_ = 0;
    bool currentAmmoVisible_ = true;
};

}  // namespace game
