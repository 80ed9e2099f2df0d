#pragma once
// Keeps every text label on screen in the chosen language: at its start, after every scene
// load and on every language change it translates the current text of every label in the
// loaded scenes (inactive ones included) and assigns the result when it differs. It lives on
// the persistent object "[LocalizationTextAutoTranslator]"; a second one removes itself. The
// localization service calls ApplyNow when the language is set.
#include "engine/Core/Component.h"
#include "engine/Core/Event.h"

namespace game {

class LocalizationTextAutoTranslator : public engine::Component {
public:
    static constexpr const char* ObjectName = "[LocalizationTextAutoTranslator]";

    // Creates the persistent translator when there is none.
    static void EnsureExists();
    // Translates the labels now; nothing without a translator.
    static void ApplyNow();
    static bool Exists();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::EventHandle sceneSubscription_ = 0;
    bool primary_ = false;
};

}  // namespace game
