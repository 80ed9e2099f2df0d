/*
 * Keeps the health and armor bars in step with two independent inputs: the values and whether the
 * vitals show at all. The value setters write the fill and then reapply visibility, so a value
 * arriving while the vitals are hidden updates the bar without revealing it.
 */
#include "game/UI/HudVitals.h"

#include <algorithm>

#include "engine/UI/UiImage.h"
#include "game/UI/HudElements.h"

namespace game {

using hud::FiniteOr;
using hud::FillOf;
using hud::SetShown;

void HudVitals::PrepareBars() {
    hud::PrepareBarBack(healthBarBack.Get());
    hud::PrepareBarFill(healthBarFill.Get());
    hud::PrepareBarBack(armorBarBack.Get());
    hud::PrepareBarFill(armorBarFill.Get());
}

void HudVitals::SetHealth(float current, float max) {
    max = std::max(FiniteOr(max, 1.0f), 1.0f);
    if (healthBarFill) healthBarFill->fillAmount = FillOf(current, max);
    ApplyHealth();
}

void HudVitals::SetArmor(float current, float max) {
    max = std::max(FiniteOr(max, 0.0f), 0.0f);
    armorShown_ = max > 0.0f;
    armorSet_ = true;
    // No maximum, no fill (and no division by it).
    if (armorBarFill) armorBarFill->fillAmount = armorShown_ ? FillOf(current, max) : 0.0f;
    ApplyArmor();
}

void HudVitals::SetVisible(bool visible) {
    // Before any armor value the bar shows as the scene left it: remember that to come back to.
    if (!armorSet_ && !visible && visible_) armorShown_ = armorBarBack && armorBarBack->GetObject().ActiveSelf();
    // Must follow the check above, which needs the old state: a second hide in a row would
    // otherwise record the already hidden bar as its scene state.
    visible_ = visible;
    ApplyHealth();
    // Showing the vitals with no armor value yet and no earlier hide leaves the armor elements
    // untouched.
    if (armorSet_ || !visible || armorHiddenHere_) ApplyArmor();
    armorHiddenHere_ = !armorSet_ && !visible;
}

void HudVitals::ApplyHealth() {
    SetShown(healthBarBack.Get(), visible_);
    SetShown(healthBarFill.Get(), visible_);
    SetShown(healthIconImage.Get(), visible_);
}

void HudVitals::ApplyArmor() {
    const bool armor = visible_ && armorShown_;
    SetShown(armorBarBack.Get(), armor);
    SetShown(armorBarFill.Get(), armor);
    SetShown(armorIconImage.Get(), armor);
}

}  // namespace game
