/*
 * Keeps the latest weapon name, icon and ammunition and redraws them together through Apply. The
 * value setters store first and then apply, so values set while the panel is hidden appear when
 * SetVisible brings it back. The crosshair has its own flag and does not follow the panel's
 * visibility.
 */
#include "game/UI/HudWeaponPanel.h"

#include <algorithm>

#include "engine/Core/Object.h"
#include "engine/Rendering/Sprite.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"
#include "game/Localization/LocalizationService.h"
#include "game/UI/HudElements.h"

namespace game {

void HudWeaponPanel::SetWeaponName(std::string_view name) {
    currentWeaponName_ = std::string(name);
    Apply();
}

void HudWeaponPanel::SetWeaponIcon(std::shared_ptr<engine::Sprite> icon) {
    currentWeaponIcon_ = std::move(icon);
    Apply();
}

void HudWeaponPanel::SetAmmo(int magazine, int reserve, bool visible) {
    currentAmmoInMag_ = std::max(0, magazine);
    currentAmmoReserve_ = std::max(0, reserve);
    currentAmmoVisible_ = visible;
    Apply();
}

void HudWeaponPanel::SetVisible(bool visible) {
    // Skipping an unchanged value loses nothing, because the value setters call Apply themselves.
    if (visible == visible_) return;
    visible_ = visible;
    Apply();
}

void HudWeaponPanel::SetCrosshairVisible(bool visible) {
    if (visible == crosshairVisible_) return;
    crosshairVisible_ = visible;
    hud::SetShown(crosshair.Get(), visible);
}

void HudWeaponPanel::Apply() {
    if (engine::Text* name = weaponNameText.Get()) {
        // The name is stored untranslated and translated at each Apply; the visibility test uses
        // the stored name.
        name->text = LocalizationService::Translate(currentWeaponName_);
        name->GetObject().SetActive(visible_ && !currentWeaponName_.empty());
    }
    if (engine::UiImage* icon = weaponIconImage.Get()) {
        icon->sprite = currentWeaponIcon_;
        icon->preserveAspect = true;
        // Needs both the panel visible and a sprite, so a weapon without an icon leaves no empty
        // image.
        icon->GetObject().SetActive(visible_ && currentWeaponIcon_ != nullptr);
    }
    if (engine::Text* ammo = ammoText.Get()) {
        ammo->text = currentAmmoVisible_
                         ? LocalizationService::Format("{0}/{1}", currentAmmoInMag_, currentAmmoReserve_)
                         : std::string();
        ammo->GetObject().SetActive(visible_ && currentAmmoVisible_);
    }
}

}  // namespace game
