#pragma once
// The lettering of a sign in the city: the world label on the same object shows the translation
// of `text`, and translates it again whenever the language changes. Seen through the main camera
// it reads like lettering `letterHeight` metres tall (its pixel size follows the distance,
// clamped to minFontSize..maxFontSize), and it shows only within maxDistance, to a camera in
// front of the sign (its forward side, or either side when doubleSided) with nothing on the
// occluderMask layers in between, so it never floats through the walls of the building it hangs on.
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "engine/Physics/LayerMask.h"

namespace engine {
class WorldLabel;
}

namespace game {

class WorldSign : public engine::Component {
public:
    std::string text;  // English: its own translation key
    engine::Color color = engine::Color::White;
    float letterHeight = 0.42f;  // m; 0.01..10
    float minFontSize = 12.0f;   // px; 4..200
    float maxFontSize = 96.0f;   // px; minFontSize..200
    float maxDistance = 45.0f;   // m; 1..1000
    bool doubleSided = false;
    int occluderMask = engine::LayerMask::AllLayers;

    bool IsShown() const { return shown_; }
    // The text as shown now (translated).
    const std::string& ShownText() const { return shownText_; }
    engine::WorldLabel* Label() const { return label_.Get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Retranslate();
    void Show(bool shown);

    engine::Ref<engine::WorldLabel> label_;
    engine::EventHandle languageHandle_ = 0;
    std::string shownText_;
    std::string translatedFrom_;  // the text shownText_ was made from
    bool shown_ = false;
};

}  // namespace game
