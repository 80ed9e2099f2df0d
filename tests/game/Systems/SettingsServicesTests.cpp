// The stored player settings and the small services that apply them: volumes, the frame-rate
// cap, the frame-rate counter and the settings screen that edits them.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/Audio/AudioListener.h"
#include "engine/Core/Object.h"
#include "engine/Platform/Application.h"
#include "engine/Platform/SettingsStore.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Slider.h"
#include "engine/UI/Text.h"
#include "engine/UI/Toggle.h"
#include "engine/UI/ToggleGroup.h"
#include "game/Audio/AudioSettingsService.h"
#include "game/Localization/LocalizationConfig.h"
#include "game/Localization/LocalizationService.h"
#include "game/Systems/MobilePerformanceSettings.h"
#include "game/Systems/PopulationScale.h"
#include "game/Systems/ViolenceSettings.h"
#include "game/UI/FpsCounter.h"
#include "game/UI/Menu/SettingsUI.h"
#include "support/SceneFixture.h"
#include "support/TempSettings.h"

namespace {

using game::AudioSettingsService;
using game::GameLanguage;
using game::LocalizationService;

// Runs the settings services against a temporary store. Tests write raw values into it, let a
// service or component read them, then reopen the store to see what was really written. The
// services, the application and the audio listener keep static state, so it is reset on both sides
// of each test.
class SettingsServices : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // In place before the services are reset, so whatever they read or write from here on
        // concerns the temporary store.
        settings = std::make_unique<testing_support::TempSettings>();
        AudioSettingsService::ResetDomainState();
        LocalizationService::ResetDomainState();
        game::ViolenceSettings::ResetDomainState();
        engine::Application::ResetForTests();
        // The listener's volume is shared by the whole program and none of the resets above is
        // given it, so it is set to full by hand.
        engine::AudioListener::SetVolume(1.0f);
    }
    void TearDown() override {
        AudioSettingsService::ResetDomainState();
        LocalizationService::ResetDomainState();
        game::ViolenceSettings::ResetDomainState();
        engine::Application::ResetForTests();
        SceneFixture::TearDown();
        // Released last, because components of the scene and the resets may still use the store.
        settings.reset();
    }
    // A counter with a canvas below it, woken with the given interval.
    game::FpsCounter* MakeCounter(float interval) {
        engine::Object* o = Create("Counter");
        // Inactive while it is put together, so that the interval and the canvas are there when
        // the counter wakes. The counter makes its own text, which the tests then find in fpsText.
        o->SetActive(false);
        engine::Object* canvas = Create("Canvas", &o->GetTransform());
        engine::EnsureRectTransform(*canvas);
        canvas->AddComponent<engine::Canvas>();
        auto* counter = o->AddComponent<game::FpsCounter>();
        counter->updateInterval = interval;
        o->SetActive(true);
        return counter;
    }
    std::unique_ptr<testing_support::TempSettings> settings;
};

TEST_F(SettingsServices, VolumesAreClampedStoredOnRequestAndAnnouncedOnlyWhenTheyChange) {
    // Both values lie outside 0 to 1 and are written past the service, as a damaged settings file
    // might hold them.
    settings->Store().SetFloat(AudioSettingsService::SoundVolumeKey, 1.7f);
    settings->Store().SetFloat(AudioSettingsService::MusicVolumeKey, -3.0f);
    AudioSettingsService::Initialize();
    EXPECT_FLOAT_EQ(AudioSettingsService::SoundVolume(), 1.0f);
    EXPECT_FLOAT_EQ(AudioSettingsService::MusicVolume(), 0.0f);

    std::vector<float> sound, music;
    AudioSettingsService::SoundVolumeChanged.Subscribe([&](float v) { sound.push_back(v); });
    AudioSettingsService::MusicVolumeChanged.Subscribe([&](float v) { music.push_back(v); });

    // The value it already has: no event, nothing written.
    settings->Store().DeleteKey(AudioSettingsService::SoundVolumeKey);
    AudioSettingsService::SetSoundVolume(1.0f, true);
    EXPECT_TRUE(sound.empty());
    EXPECT_FALSE(settings->Store().HasKey(AudioSettingsService::SoundVolumeKey));

    AudioSettingsService::SetSoundVolume(0.25f, true);
    // 4.0 is clamped to 1.0 before it is compared with the current 0.0, so the event carries 1.0.
    AudioSettingsService::SetMusicVolume(4.0f, false);  // clamped, not stored
    EXPECT_EQ(sound, std::vector<float>{0.25f});
    EXPECT_EQ(music, std::vector<float>{1.0f});
    // The listener follows the sound volume; the music volume, 1.0 by now, does not touch it.
    EXPECT_FLOAT_EQ(engine::AudioListener::Volume(), 0.25f);
    // Written through at once: a fresh run reads it.
    EXPECT_FLOAT_EQ(settings->Reopen()->GetFloat(AudioSettingsService::SoundVolumeKey, -1), 0.25f);
    // The raw -3 is still stored, so reading a bad value clamps it in memory and does not write
    // the correction back.
    EXPECT_FLOAT_EQ(settings->Reopen()->GetFloat(AudioSettingsService::MusicVolumeKey, 0), -3.0f) << "not stored";
}

TEST_F(SettingsServices, FrameRateModesMapToTheirCapsWithVsyncOff) {
    // A rate of -1 means no cap. Modes outside the known ones, such as 5 and -2, are treated as
    // unlimited.
    const struct {
        int mode, rate;
    } cases[] = {{0, -1}, {1, 30}, {2, 60}, {5, -1}, {-2, -1}};
    for (const auto& c : cases) {
        // Switched on before each case, so that finding it off afterwards is the doing of
        // ApplyFpsMode.
        engine::Application::SetVSync(true);
        game::MobilePerformanceSettings::ApplyFpsMode(c.mode);
        EXPECT_EQ(engine::Application::TargetFrameRate(), c.rate) << "mode " << c.mode;
        EXPECT_FALSE(engine::Application::VSync());
    }
    // The component applies the stored mode, its own default when none is stored.
    engine::Object* o = Create("Perf");
    o->SetActive(false);
    // The default is set while the object is inactive, because the mode is applied when the
    // component wakes. The store is fresh and holds no mode, so mode 1 gives 30.
    o->AddComponent<game::MobilePerformanceSettings>()->defaultFpsMode = 1;
    o->SetActive(true);
    EXPECT_EQ(engine::Application::TargetFrameRate(), 30);
}

// The population scale: caps rounded to the nearest whole number and saturated; the stored
// setting read back, refused (1 applies) when it is out of range; non-finite factors refused.
TEST_F(SettingsServices, PopulationScaleRoundsCapsAndRefusesBadValues) {
    using game::PopulationScale;
    // Halves go up: 0.5 x 1 gives 1 and 1.5 x 3, which is 4.5, gives 5, while 0.4 x 1 gives 0. A
    // negative cap gives 0 instead of a negative count. 8 x 2,000,000,000 is 16 billion and stops
    // at the largest int.
    const struct {
        float scale;
        int cap, scaled;
    } cases[] = {{1, 12, 12}, {2, 9, 18}, {0.5f, 1, 1}, {0.4f, 1, 0}, {1.5f, 3, 5}, {0, 12, 0}, {8, -3, 0},
                 {8, 2000000000, 2147483647}};
    for (const auto& c : cases) {
        ASSERT_TRUE(PopulationScale::Set(c.scale));
        EXPECT_EQ(PopulationScale::Scaled(c.cap), c.scaled) << c.scale << " x " << c.cap;
    }
    EXPECT_FALSE(PopulationScale::Set(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(PopulationScale::Set(std::numeric_limits<float>::infinity()));
    // The refused values left the scale of the last case in place.
    EXPECT_EQ(PopulationScale::Get(), 8.0f);
    // A finite value that is too large is brought down to the limit, unlike NaN and infinity,
    // which change nothing.
    PopulationScale::Set(20.0f);
    EXPECT_EQ(PopulationScale::Get(), PopulationScale::MaxScale);

    PopulationScale::Set(2.5f);
    PopulationScale::Store();
    // Forgets the 2.5 in memory, so the value checked next must come from the store.
    PopulationScale::ResetDomainState();
    PopulationScale::Load();
    EXPECT_EQ(PopulationScale::Get(), 2.5f);
    // Written straight to the store to get past the limit in Set. Load does not clamp such a value
    // to MaxScale but falls back to 1.
    engine::SettingsStore::Instance().SetFloat(PopulationScale::SettingKey, 40.0f);
    PopulationScale::Load();
    EXPECT_EQ(PopulationScale::Get(), 1.0f);
    // The fixture does not reset the population scale, so the test does it itself.
    PopulationScale::ResetDomainState();
}

// A counter on a canvas of its own, stepped at 60 frames a second.
TEST_F(SettingsServices, FrameCounterDividesByTheIntervalItWaits) {
    // The rate is frames divided by the interval really waited: 31 / 0.5 is 62 and 7 / 0.1 is 70.
    // Dividing by the configured 0.05 in the second case would show 140.
    const struct {
        float interval;
        int frames;
        const char* shown;
    } cases[] = {
        {0.5f, 31, "FPS 62"},   // 31 frames over the 0.5 s interval
        {0.05f, 7, "FPS 70"},   // an interval under 0.1 s counts as 0.1 s, both for the wait and the rate
    };
    for (const auto& c : cases) {
        game::FpsCounter* counter = MakeCounter(c.interval);
        ASSERT_NE(counter->fpsText.Get(), nullptr);
        EXPECT_EQ(counter->fpsText->GetObject().Name(), "FpsText");
        // Count exactly `frames` frames whose times add up to the interval.
        const float dt = counter->Interval() / static_cast<float>(c.frames) + 1e-6f;
        Step(c.frames, dt);
        EXPECT_EQ(counter->fpsText->text, c.shown) << "interval " << c.interval;
        // Destroyed and stepped, so that the next case has a single counter in the scene.
        engine::Destroy(&counter->GetObject());
        Step();
    }
}

TEST_F(SettingsServices, FrameCounterFollowsTheShowFpsSetting) {
    // Stored before the counter is made, so it has to read the setting as it wakes.
    settings->Store().SetInt(game::FpsCounter::ShowFpsKey, 0);
    game::FpsCounter* counter = MakeCounter(0.5f);
    EXPECT_FALSE(counter->IsVisible());
    EXPECT_FALSE(counter->fpsText->GetObject().ActiveSelf());
    settings->Store().SetInt(game::FpsCounter::ShowFpsKey, 1);
    // Reaches the living counter through a static call, with no need to build it again.
    game::FpsCounter::ApplySetting();
    EXPECT_TRUE(counter->IsVisible());
    EXPECT_TRUE(counter->fpsText->GetObject().ActiveSelf());
}

// The settings screen's widgets, built as content builds them, with the screen woken last.
class SettingsScreen : public SettingsServices {
protected:
    engine::Slider* AddSlider(engine::Transform& parent, const char* name) {
        engine::Object* o = Create(name, &parent);
        engine::EnsureRectTransform(*o);
        return o->AddComponent<engine::Slider>();
    }
    engine::Text* AddText(engine::Transform& parent, const char* name, const char* text = "") {
        engine::Object* o = Create(name, &parent);
        engine::EnsureRectTransform(*o);
        auto* t = o->AddComponent<engine::Text>();
        t->text = text;
        return t;
    }
    engine::Toggle* AddToggle(engine::Transform& parent, const char* name) {
        engine::Object* o = Create(name, &parent);
        engine::EnsureRectTransform(*o);
        return o->AddComponent<engine::Toggle>();
    }
    // The screen reads the store as it wakes on the last activation, so a test has to store its
    // values before calling Build. Everything it looks for must already be wired or in place under
    // its expected name.
    game::SettingsUI* Build() {
        screen = Create("Settings");
        screen->SetActive(false);
        engine::EnsureRectTransform(*screen);
        screen->AddComponent<engine::Canvas>();
        engine::Transform& t = screen->GetTransform();
        auto* ui = screen->AddComponent<game::SettingsUI>();
        ui->mouseSlider = AddSlider(t, "Mouse");
        // Set before the screen wakes, so that a stored sensitivity such as 72.5 fits the slider's
        // range.
        ui->mouseSlider->SetMaxValue(100);
        ui->mouseValueText = AddText(t, "MouseValue");
        // The volume rows are found by name.
        engine::Object* sound = Create("SoundVolume", &t);
        AddSlider(sound->GetTransform(), "Slider");
        AddText(sound->GetTransform(), "ValueText");
        engine::Object* music = Create("MusicVolume", &t);
        AddSlider(music->GetTransform(), "Slider");
        AddText(music->GetTransform(), "ValueText");
        ui->fpsToggleGroup = Create("FpsGroup", &t)->AddComponent<engine::ToggleGroup>();
        ui->fpsUnlimitedToggle = AddToggle(t, "Unlimited");
        ui->fps60Toggle = AddToggle(t, "Fps60");
        ui->fps30Toggle = AddToggle(t, "Fps30");
        ui->showFpsToggle = AddToggle(t, "ShowFps");
        ui->showFpsLabelText = AddText(t, "ShowFpsLabel", "Show FPS");
        // Also left unassigned; the screen fills disableBloodToggle itself from this name.
        AddToggle(t, "DisableBloodToggle");
        ui->languageEnglishToggle = AddToggle(t, "English");
        ui->languageRussianToggle = AddToggle(t, "Russian");
        // Not handed to the screen, which translates it as one of the labels below it. Its text
        // must equal the English side of the entry.
        heading = AddText(t, "Heading", "Settings");
        auto config = std::make_shared<game::LocalizationConfig>();
        config->entries = {{"Settings", "Настройки"}};
        ui->localizationConfig = config;
        screen->SetActive(true);
        return ui;
    }
    // Both belong to the scene, and destroying the screen takes the heading with it.
    engine::Object* screen = nullptr;
    engine::Text* heading = nullptr;
};

TEST_F(SettingsScreen, ShowsTheStoredValuesAndWritesEachChangeThrough) {
    // Values that differ from the defaults, so widgets left untouched would be noticed.
    settings->Store().SetFloat(game::SettingsUI::SensKey, 72.5f);
    settings->Store().SetFloat(AudioSettingsService::SoundVolumeKey, 0.4f);
    settings->Store().SetInt(game::SettingsUI::FpsKey, 1);
    settings->Store().SetInt(game::FpsCounter::ShowFpsKey, 0);
    settings->Store().SetInt(game::ViolenceSettings::DisableBloodKey, 1);
    game::SettingsUI* ui = Build();

    EXPECT_FLOAT_EQ(ui->mouseSlider->Value(), 72.5f);
    EXPECT_EQ(ui->mouseValueText->text, "72.5");
    ASSERT_NE(ui->soundVolumeSlider.Get(), nullptr);
    // Volumes are stored from 0 to 1 and shown from 0 to 100, so 0.4 becomes 40. No music volume
    // was stored, and its slider shows the full 100.
    EXPECT_FLOAT_EQ(ui->soundVolumeSlider->Value(), 40.0f);
    EXPECT_FLOAT_EQ(ui->soundVolumeSlider->MaxValue(), 100.0f);
    EXPECT_EQ(ui->soundVolumeValueText->text, "40");
    EXPECT_FLOAT_EQ(ui->musicVolumeSlider->Value(), 100.0f);
    EXPECT_TRUE(ui->fps30Toggle->IsOn());
    EXPECT_FALSE(ui->fps60Toggle->IsOn());
    EXPECT_EQ(engine::Application::TargetFrameRate(), 30);
    EXPECT_FALSE(ui->showFpsToggle->IsOn());
    ASSERT_NE(ui->disableBloodToggle.Get(), nullptr);
    EXPECT_TRUE(ui->disableBloodToggle->IsOn());
    EXPECT_TRUE(ui->languageEnglishToggle->IsOn());

    ui->mouseSlider->SetValue(20.0f);
    // The fraction is chosen to separate label from value: the text is rounded to 55 while the
    // volume keeps 0.554.
    ui->soundVolumeSlider->SetValue(55.4f);
    ui->musicVolumeSlider->SetValue(10.0f);
    // Turning one rate on must turn the other off, and it stores mode 2, the number for 60.
    ui->fps60Toggle->SetIsOn(true);
    ui->showFpsToggle->SetIsOn(true);
    ui->disableBloodToggle->SetIsOn(false);

    EXPECT_EQ(ui->mouseValueText->text, "20.0");
    EXPECT_EQ(ui->soundVolumeValueText->text, "55");
    EXPECT_FALSE(ui->fps30Toggle->IsOn());  // one cap at a time
    EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
    EXPECT_NEAR(AudioSettingsService::SoundVolume(), 0.554f, 1e-5f);
    EXPECT_NEAR(AudioSettingsService::MusicVolume(), 0.1f, 1e-5f);
    EXPECT_FALSE(game::ViolenceSettings::DisableBlood());
    // Reads the settings anew, so values that were changed in memory but not yet written would
    // fail.
    auto stored = settings->Reopen();
    EXPECT_FLOAT_EQ(stored->GetFloat(game::SettingsUI::SensKey, -1), 20.0f);
    EXPECT_NEAR(stored->GetFloat(AudioSettingsService::SoundVolumeKey, -1), 0.554f, 1e-5f);
    EXPECT_NEAR(stored->GetFloat(AudioSettingsService::MusicVolumeKey, -1), 0.1f, 1e-5f);
    EXPECT_EQ(stored->GetInt(game::SettingsUI::FpsKey, -1), 2);
    EXPECT_EQ(stored->GetInt(game::FpsCounter::ShowFpsKey, -1), 1);
    EXPECT_EQ(stored->GetInt(game::ViolenceSettings::DisableBloodKey, -1), 0);
}

TEST_F(SettingsScreen, OneLanguageStaysSelectedAndTheScreenFollowsChangesMadeElsewhere) {
    game::SettingsUI* ui = Build();
    // The toggle drives the whole change: the service's language, the other toggle, the heading
    // and the stored value, where 1 stands for Russian.
    ui->languageRussianToggle->SetIsOn(true);
    EXPECT_EQ(LocalizationService::CurrentLanguage(), GameLanguage::Russian);
    EXPECT_FALSE(ui->languageEnglishToggle->IsOn());
    EXPECT_EQ(heading->text, "Настройки");
    EXPECT_EQ(settings->Reopen()->GetInt(LocalizationService::LanguagePrefKey, -1), 1);

    // Turning the selected language off leaves it on.
    ui->languageRussianToggle->SetIsOn(false);
    EXPECT_TRUE(ui->languageRussianToggle->IsOn());
    EXPECT_EQ(LocalizationService::CurrentLanguage(), GameLanguage::Russian);

    // The console's `language` sets it elsewhere: the toggles and the labels follow.
    LocalizationService::SetLanguage(GameLanguage::English, true);
    EXPECT_TRUE(ui->languageEnglishToggle->IsOn());
    EXPECT_FALSE(ui->languageRussianToggle->IsOn());
    EXPECT_EQ(heading->text, "Settings");

    // Gone, it no longer listens.
    engine::Destroy(screen);
    Step();
    // A screen still subscribed would be called here after its destruction. There is nothing to
    // compare, and the test passes by getting through the call.
    LocalizationService::SetLanguage(GameLanguage::Russian, false);
}

}  // namespace
