#pragma once
// The settings screen: look sensitivity ("MouseSensitivity", 0..100 on the slider, 50 when
// absent), sound and music volume (sliders 0..100 for 0..1), the frame-rate cap (unlimited,
// 60, 30), the frame-rate counter, blood and the language. Each control writes its setting at
// once (and flushes the store) through the service that owns it; the screen only mirrors the
// stored values when it is created and follows language changes made elsewhere. Exactly one
// language toggle is on at any time.
#include <memory>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Ref.h"

namespace engine {
class Slider;
class Text;
class Toggle;
class ToggleGroup;
}  // namespace engine

namespace game {

class LocalizationConfig;

class SettingsUI : public engine::Component {
public:
    static constexpr const char* SensKey = "MouseSensitivity";
    static constexpr const char* FpsKey = "FpsLimitMode";
    static constexpr float VolumeSliderMin = 0.0f;
    static constexpr float VolumeSliderMax = 100.0f;
    static constexpr float DefaultSensitivity = 50.0f;

    engine::Ref<engine::Slider> mouseSlider;
    engine::Ref<engine::Text> mouseValueText;
    engine::Ref<engine::Slider> soundVolumeSlider;
    engine::Ref<engine::Text> soundVolumeValueText;
    engine::Ref<engine::Slider> musicVolumeSlider;
    engine::Ref<engine::Text> musicVolumeValueText;
    engine::Ref<engine::Toggle> fpsUnlimitedToggle;
    engine::Ref<engine::Toggle> fps60Toggle;
    engine::Ref<engine::Toggle> fps30Toggle;
    engine::Ref<engine::Text> fpsLabelText;
    engine::Ref<engine::ToggleGroup> fpsToggleGroup;
    engine::Ref<engine::Toggle> showFpsToggle;
    engine::Ref<engine::Text> showFpsLabelText;
    engine::Ref<engine::Toggle> languageEnglishToggle;
    engine::Ref<engine::Toggle> languageRussianToggle;
    engine::Ref<engine::Text> languageLabelText;
    engine::Ref<engine::ToggleGroup> languageToggleGroup;
    std::shared_ptr<const LocalizationConfig> localizationConfig;
    engine::Ref<engine::Toggle> disableBloodToggle;

    void OnSliderChanged(float value);
    void OnSoundVolumeChanged(float value);
    void OnMusicVolumeChanged(float value);
    void OnFpsToggle(int mode, bool on);
    void OnShowFpsToggle(bool on);
    void OnDisableBloodToggle(bool on);
    void OnEnglishToggle(bool on);
    void OnRussianToggle(bool on);

    void Awake() override;
    void OnDestroy() override;

private:
    void SetUpVolume(engine::Ref<engine::Slider>& slider, engine::Ref<engine::Text>& label, const char* objectName,
                     float volume, const char* handlerName, void (SettingsUI::*handler)(float));
    void SetUpFpsToggles();
    void SetUpLanguageToggles();
    void SyncLanguageToggles();

    engine::EventHandle languageSubscription_ = 0;
};

}  // namespace game
