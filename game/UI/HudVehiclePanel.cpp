/*
 * Shows the driven car's speed, gear and health on elements that Resolve finds by name. Resolve
 * has to run before the setters for elements the content leaves unassigned, since the setters look
 * nothing up themselves and skip a missing element. No value is stored here: the setters write
 * directly to the elements, whether or not the panel is visible.
 */
#include "game/UI/HudVehiclePanel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"
#include "game/Localization/LocalizationService.h"
#include "game/UI/HudElements.h"

namespace game {

using hud::SetShown;

// Fills empty slots only, so references assigned in the content win and a repeated call keeps what
// was found. The bars are prepared last, once their slots have been looked up.
void HudVehiclePanel::Resolve() {
    auto text = [&](engine::Ref<engine::Text>& slot, const char* name) {
        if (!slot) slot = hud::FindTextBelow(GetObject(), name);
    };
    auto image = [&](engine::Ref<engine::UiImage>& slot, const char* name) {
        if (!slot) slot = hud::FindImageBelow(GetObject(), name);
    };
    text(vehicleSpeedText, "VehicleSpeedText");
    text(vehicleSpeedLabelText, "VehicleSpeedLabel");
    text(vehicleGearDText, "VehicleGearD");
    text(vehicleGearNText, "VehicleGearN");
    text(vehicleGearRText, "VehicleGearR");
    image(vehicleHealthBarBack, "VehicleHealthBarBack");
    image(vehicleHealthBarFill, "HealthBarFill");
    image(vehicleHealthIconImage, "vehicleHealthIcon");
    hud::PrepareBarBack(vehicleHealthBarBack.Get());
    hud::PrepareBarFill(vehicleHealthBarFill.Get());
}

void HudVehiclePanel::SetVisible(bool visible) {
    SetShown(vehicleSpeedText.Get(), visible);
    SetShown(vehicleSpeedLabelText.Get(), visible);
    SetShown(vehicleGearDText.Get(), visible);
    SetShown(vehicleGearNText.Get(), visible);
    SetShown(vehicleGearRText.Get(), visible);
    SetShown(vehicleHealthBarBack.Get(), visible);
    SetShown(vehicleHealthBarFill.Get(), visible);
    SetShown(vehicleHealthIconImage.Get(), visible);
}

void HudVehiclePanel::SetSpeed(float kmh) {
    // Rounded half to even; a speed that is not a number reads 0, an absurd one is capped.
    const double speed = std::clamp(static_cast<double>(hud::FiniteOr(kmh, 0.0f)), 0.0, 1.0e6);
    // The clamp above keeps the value well inside the integer's range. With the default rounding
    // mode 42.5 reads 42 and 43.5 reads 44.
    const auto shown = static_cast<std::int64_t>(std::nearbyint(speed));
    if (vehicleSpeedText) vehicleSpeedText->text = LocalizationService::Format("{0} km/h", shown);
    if (vehicleSpeedLabelText) vehicleSpeedLabelText->text = LocalizationService::Translate("SPEED");
}

void HudVehiclePanel::SetGear(std::string_view label) {
    // "reverse" gives 'R' and lights R; a label starting with another letter, such as "P", leaves
    // the three letters inactive. The unsigned char cast keeps std::toupper defined for negative
    // char values.
    char gear = label.empty() ? 'N' : static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    auto paint = [&](engine::Text* text, char letter) {
        if (text) text->color = gear == letter ? vehicleGearActiveColor : vehicleGearInactiveColor;
    };
    paint(vehicleGearDText.Get(), 'D');
    paint(vehicleGearNText.Get(), 'N');
    paint(vehicleGearRText.Get(), 'R');
}

void HudVehiclePanel::SetHealth(float current, float max) {
    // A maximum below 1 or not finite counts as 1, so the fill never divides by zero.
    max = std::max(hud::FiniteOr(max, 1.0f), 1.0f);
    if (vehicleHealthBarFill) vehicleHealthBarFill->fillAmount = hud::FillOf(current, max);
}

}  // namespace game
