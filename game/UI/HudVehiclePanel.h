#pragma once
// The HUD's vehicle panel: speed (km/h) with its label, the D, N and R gear letters and the
// car's health bar. Fed by the car the player drives; shown on entry, hidden on exit and death.
// Elements the content does not assign are found by name below the HUD, inactive ones included.
#include <string_view>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"

namespace engine {
class Text;
class UiImage;
}  // namespace engine

namespace game {

class HudVehiclePanel : public engine::Component {
public:
    engine::Ref<engine::Text> vehicleSpeedText;           // "VehicleSpeedText"
    engine::Ref<engine::Text> vehicleSpeedLabelText;      // "VehicleSpeedLabel"
    engine::Ref<engine::Text> vehicleGearDText;           // "VehicleGearD"
    engine::Ref<engine::Text> vehicleGearNText;           // "VehicleGearN"
    engine::Ref<engine::Text> vehicleGearRText;           // "VehicleGearR"
    engine::Color vehicleGearActiveColor{155.0f / 255.0f, 155.0f / 255.0f, 97.0f / 255.0f, 1.0f};
    engine::Color vehicleGearInactiveColor{0.29f, 0.263f, 0.235f, 1.0f};
    engine::Ref<engine::UiImage> vehicleHealthBarBack;    // "VehicleHealthBarBack"
    engine::Ref<engine::UiImage> vehicleHealthBarFill;    // "HealthBarFill"
    engine::Ref<engine::UiImage> vehicleHealthIconImage;  // "vehicleHealthIcon"

    void SetVisible(bool visible);
    // "{0} km/h" rounded half to even, negatives as 0.
    void SetSpeed(float kmh);
    // Lights D, N or R by the label's first letter ("N" for an empty label).
    void SetGear(std::string_view label);
    void SetHealth(float current, float max);

    // Finds the elements by name and gives the bar its picture and fill setup.
    void Resolve();
};

}  // namespace game
