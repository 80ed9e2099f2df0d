/*
 * Fills the settings controls from stored values and passes the player's changes on to the store
 * or to the service concerned. Awake starts the language and audio services first, because the
 * controls are filled from them, and sets values without notifying, so that filling the screen
 * does not count as a change. Language toggles are also refreshed later, whenever LanguageChanged
 * fires. Listeners are registered under this component and a handler name, and OnDestroy uses the
 * same pair to remove them.
 */
#include "game/UI/Menu/SettingsUI.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Core/NumberText.h"
#include "engine/Core/Object.h"
#include "engine/Platform/SettingsStore.h"
#include "engine/UI/Slider.h"
#include "engine/UI/Text.h"
#include "engine/UI/Toggle.h"
#include "engine/UI/ToggleGroup.h"
#include "game/Audio/AudioSettingsService.h"
#include "game/Localization/LocalizationService.h"
#include "game/Systems/MobilePerformanceSettings.h"
#include "game/Systems/ViolenceSettings.h"
#include "game/UI/Common/ModalDialog.h"
#include "game/UI/FpsCounter.h"

namespace game {
namespace {

// Rounds to the nearest whole number with halves away from zero: 72.5 gives 73, where a plain cast
// would give 72. NaN and infinity are replaced by 0 first, because lround has no specified result
// for them.
std::string WholeText(float v) { return std::to_string(static_cast<int>(std::lround(engine::IsFinite(v) ? v : 0.0f))); }

std::string OneDecimal(float v) { return LocalizationService::FormatValue(FormatArg(engine::IsFinite(v) ? v : 0.0f), "0.0"); }

// Tells whether the slider already carries an enabled binding of this name; a disabled one does
// not count. SetUpVolume asks so that it does not attach the same handler twice.
bool HasBinding(const engine::Slider& slider, const char* name) {
    for (const engine::UiBindingInfo& b : slider.onValueChanged.Bindings()) {
        if (b.enabled && b.name == name) return true;
    }
    return false;
}

}  // namespace

void SettingsUI::Awake() {
    LocalizationService::Initialize(localizationConfig);
    LocalizationService::ApplySavedLanguage();
    AudioSettingsService::Initialize();
    engine::SettingsStore& store = engine::SettingsStore::Instance();

    if (engine::Slider* s = mouseSlider.Get()) {
        float sens = store.GetFloat(SensKey, DefaultSensitivity);
        // A stored NaN or infinity would pass straight into the slider, so it falls back to 50.
        if (!engine::IsFinite(sens)) sens = DefaultSensitivity;
        s->SetValueWithoutNotify(sens);
        // The text is read back from the slider, so it matches the handle even if the slider
        // altered the value.
        if (engine::Text* t = mouseValueText.Get()) t->text = OneDecimal(s->Value());
        s->onValueChanged.AddListener(this, "OnSliderChanged", [this](float v) { OnSliderChanged(v); });
    }
    SetUpVolume(soundVolumeSlider, soundVolumeValueText, "SoundVolume", AudioSettingsService::SoundVolume(),
                "OnSoundVolumeChanged", &SettingsUI::OnSoundVolumeChanged);
    SetUpVolume(musicVolumeSlider, musicVolumeValueText, "MusicVolume", AudioSettingsService::MusicVolume(),
                "OnMusicVolumeChanged", &SettingsUI::OnMusicVolumeChanged);

    SetUpFpsToggles();
    // Wired up when both the toggle and its label are assigned. A missing key counts as on, and a
    // stored value other than 1 shows as off.
    if (engine::Toggle* t = showFpsToggle.Get(); t && showFpsLabelText.IsSet()) {
        t->SetIsOnWithoutNotify(store.GetInt(FpsCounter::ShowFpsKey, 1) == 1);
        t->onValueChanged.AddListener(this, "OnShowFpsToggle", [this](bool on) { OnShowFpsToggle(on); });
    }
    if (!disableBloodToggle.IsSet()) {
        // Fallback for content that leaves the reference empty: inactive children are searched
        // too, and the first one with this name is taken.
        for (engine::Toggle* t : GetComponentsInChildren<engine::Toggle>(true)) {
            if (t->GetObject().Name() == "DisableBloodToggle") {
                disableBloodToggle = t;
                break;
            }
        }
    }
    if (engine::Toggle* t = disableBloodToggle.Get()) {
        t->SetIsOnWithoutNotify(ViolenceSettings::DisableBlood());
        t->onValueChanged.AddListener(this, "OnDisableBloodToggle", [this](bool on) { OnDisableBloodToggle(on); });
    }

    // The stored cap is applied (and stored back) so the screen and the frame pacing agree.
    const int mode = MobilePerformanceSettings::StoredMode(MobilePerformanceSettings::Fps60);
    MobilePerformanceSettings::ApplyFpsMode(mode);
    store.SetInt(FpsKey, mode);
    store.Flush();
    // The listeners were attached in SetUpFpsToggles, so the silent setters keep this from storing
    // the mode again. A mode that is neither 30 nor 60 shows as unlimited.
    if (fpsUnlimitedToggle.IsSet() && fps60Toggle.IsSet() && fps30Toggle.IsSet()) {
        const bool m30 = mode == MobilePerformanceSettings::Fps30, m60 = mode == MobilePerformanceSettings::Fps60;
        fpsUnlimitedToggle->SetIsOnWithoutNotify(!m30 && !m60);
        fps60Toggle->SetIsOnWithoutNotify(m60);
        fps30Toggle->SetIsOnWithoutNotify(m30);
    }

    SetUpLanguageToggles();
    // The handler captures this, so its handle is kept for OnDestroy to unsubscribe.
    languageSubscription_ = LocalizationService::LanguageChanged.Subscribe([this](GameLanguage) { SyncLanguageToggles(); });
    LocalizationService::ApplyLocalizationToSceneTexts();
}

// Slider and label come in by reference: whatever is found under the named holder is stored in the
// component's own fields, where the change handlers and OnDestroy later look for it. References
// that are already set are left as they are.
void SettingsUI::SetUpVolume(engine::Ref<engine::Slider>& slider, engine::Ref<engine::Text>& label, const char* objectName,
                             float volume, const char* handlerName, void (SettingsUI::*handler)(float)) {
    if (!slider.IsSet() || !label.IsSet()) {
        if (engine::Object* holder = ModalDialog::FindByName(GetObject(), objectName)) {
            if (!slider.IsSet()) slider = holder->GetComponentInChildren<engine::Slider>(true);
            if (!label.IsSet()) {
                if (engine::Object* v = ModalDialog::FindByName(*holder, "ValueText")) label = v->GetComponent<engine::Text>();
            }
        }
    }
    engine::Slider* s = slider.Get();
    if (!s) return;
    // The range goes in before the value, so that a volume of 0.8, shown as 80, is set against
    // 0..100 and not against the range the slider came with.
    s->SetMinValue(VolumeSliderMin);
    s->SetMaxValue(VolumeSliderMax);
    s->SetWholeNumbers(false);
    s->SetValueWithoutNotify(volume * 100.0f);
    if (engine::Text* t = label.Get()) t->text = WholeText(s->Value());
    // With a binding of that name already present, a second listener would run the handler twice
    // per change.
    if (!HasBinding(*s, handlerName)) s->onValueChanged.AddListener(this, handlerName, [this, handler](float v) { (this->*handler)(v); });
}

void SettingsUI::SetUpFpsToggles() {
    // All three toggles or none: one missing reference leaves the whole group without listeners,
    // and Awake skips setting their states by the same test.
    if (!fpsUnlimitedToggle.IsSet() || !fps60Toggle.IsSet() || !fps30Toggle.IsSet()) {
        engine::Log::Warning("SettingsUI", "FPS toggles are not assigned in prefab.");
        return;
    }
    engine::ToggleGroup* group = fpsToggleGroup.Get();
    const std::pair<engine::Toggle*, int> toggles[] = {{fpsUnlimitedToggle.Get(), MobilePerformanceSettings::FpsUnlimited},
                                                       {fps60Toggle.Get(), MobilePerformanceSettings::Fps60},
                                                       {fps30Toggle.Get(), MobilePerformanceSettings::Fps30}};
    for (auto [toggle, mode] : toggles) {
        if (group) toggle->SetGroup(group);
        // The init capture gives each listener its own copy of the mode; a structured binding
        // cannot be captured by plain name before C++20.
        toggle->onValueChanged.AddListener(this, "OnFpsToggle", [this, m = mode](bool on) { OnFpsToggle(m, on); });
    }
}

void SettingsUI::SetUpLanguageToggles() {
    engine::Toggle* en = languageEnglishToggle.Get();
    engine::Toggle* ru = languageRussianToggle.Get();
    if (!en || !ru) {
        engine::Log::Warning("SettingsUI", "Language toggles are not assigned in prefab.");
        return;
    }
    if (engine::ToggleGroup* group = languageToggleGroup.Get()) {
        en->SetGroup(group);
        ru->SetGroup(group);
    }
    en->onValueChanged.AddListener(this, "OnEnglishToggle", [this](bool on) { OnEnglishToggle(on); });
    ru->onValueChanged.AddListener(this, "OnRussianToggle", [this](bool on) { OnRussianToggle(on); });
    SyncLanguageToggles();
    LocalizationService::SetLanguage(LocalizationService::CurrentLanguage(), false);
}

void SettingsUI::SyncLanguageToggles() {
    // Every language other than Russian lights the English toggle, so the two states are always
    // opposite.
    const bool russian = LocalizationService::CurrentLanguage() == GameLanguage::Russian;
    if (engine::Toggle* en = languageEnglishToggle.Get()) en->SetIsOnWithoutNotify(!russian);
    if (engine::Toggle* ru = languageRussianToggle.Get()) ru->SetIsOnWithoutNotify(russian);
}

void SettingsUI::OnSliderChanged(float value) {
    // A value that is not finite is dropped before it can reach the label or the store, and the
    // last good setting stays.
    if (!engine::IsFinite(value)) return;
    if (engine::Text* t = mouseValueText.Get()) t->text = OneDecimal(value);
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    store.SetFloat(SensKey, value);
    store.Flush();
}

void SettingsUI::OnSoundVolumeChanged(float value) {
    if (!engine::IsFinite(value)) return;
    // The slider's 75 becomes a volume of 0.75. The finite check has to come first, because clamp
    // lets NaN through.
    AudioSettingsService::SetSoundVolume(std::clamp(value / 100.0f, 0.0f, 1.0f), true);
    if (engine::Text* t = soundVolumeValueText.Get()) t->text = WholeText(value);
}

void SettingsUI::OnMusicVolumeChanged(float value) {
    if (!engine::IsFinite(value)) return;
    AudioSettingsService::SetMusicVolume(std::clamp(value / 100.0f, 0.0f, 1.0f), true);
    if (engine::Text* t = musicVolumeValueText.Get()) t->text = WholeText(value);
}

void SettingsUI::OnFpsToggle(int mode, bool on) {
    // An off report carries the mode being left; acting on it would apply and store the old cap.
    if (!on) return;
    MobilePerformanceSettings::ApplyFpsMode(mode);
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    store.SetInt(FpsKey, mode);
    store.Flush();
}

void SettingsUI::OnShowFpsToggle(bool on) {
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    store.SetInt(FpsCounter::ShowFpsKey, on ? 1 : 0);
    store.Flush();
    // ApplySetting is given no value, so the key is written before the call.
    FpsCounter::ApplySetting();
}

void SettingsUI::OnDisableBloodToggle(bool on) { ViolenceSettings::SetDisableBlood(on); }

// Switching on selects the language. Switching off while Russian is not on would leave neither
// lit, so the toggle is silently put back; if Russian is already on, this is the losing half of a
// switch and nothing is done. OnRussianToggle mirrors it.
void SettingsUI::OnEnglishToggle(bool on) {
    if (on) {
        LocalizationService::SetLanguage(GameLanguage::English, true);
    } else if (engine::Toggle* ru = languageRussianToggle.Get(); !ru || !ru->IsOn()) {
        languageEnglishToggle->SetIsOnWithoutNotify(true);
    }
}

void SettingsUI::OnRussianToggle(bool on) {
    if (on) {
        LocalizationService::SetLanguage(GameLanguage::Russian, true);
    } else if (engine::Toggle* en = languageEnglishToggle.Get(); !en || !en->IsOn()) {
        languageRussianToggle->SetIsOnWithoutNotify(true);
    }
}

void SettingsUI::OnDestroy() {
    LocalizationService::LanguageChanged.Unsubscribe(languageSubscription_);
    for (engine::Slider* s : {mouseSlider.Get(), soundVolumeSlider.Get(), musicVolumeSlider.Get()}) {
        if (!s) continue;
        // All names are tried on each slider instead of tracking which was attached. They must
        // stay equal to the names given to AddListener, or a listener holding this would remain.
        for (const char* n : {"OnSliderChanged", "OnSoundVolumeChanged", "OnMusicVolumeChanged"}) s->onValueChanged.RemoveListener(this, n);
    }
    for (engine::Toggle* t : {fpsUnlimitedToggle.Get(), fps60Toggle.Get(), fps30Toggle.Get(), showFpsToggle.Get(),
                              disableBloodToggle.Get(), languageEnglishToggle.Get(), languageRussianToggle.Get()}) {
        if (!t) continue;
        for (const char* n : {"OnFpsToggle", "OnShowFpsToggle", "OnDisableBloodToggle", "OnEnglishToggle", "OnRussianToggle"}) {
            t->onValueChanged.RemoveListener(this, n);
        }
    }
}

}  // namespace game
