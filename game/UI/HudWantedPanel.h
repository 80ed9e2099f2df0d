#pragma once
// The HUD's wanted panel: four stars and the arrest line with its bar. It hears the player's
// wanted status from the wanted system of its own scene (events::WantedStatus) and blinks the
// stars by itself while the level decays: a triangle wave of alpha between 0.25 and 1 on real
// time, so it goes on while the game is paused. The arrest text is created when absent.
#include <array>
#include <memory>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/Core/WantedLevel.h"
#include "game/Core/WantedStatus.h"

namespace engine {
class Scene;
class Sprite;
class Text;
class UiImage;
}  // namespace engine

namespace game {

class HudWantedPanel : public engine::Component {
public:
    std::array<engine::Ref<engine::UiImage>, 4> wantedStarImages;  // "WantedStar1" ... "WantedStar4"
    std::shared_ptr<engine::Sprite> wantedActiveSprite;    // star 1's picture when unset
    std::shared_ptr<engine::Sprite> wantedInactiveSprite;  // star 2's picture when unset
    engine::Ref<engine::Text> arrestProgressText;  // "ArrestProgressText", created when absent
    engine::Ref<engine::UiImage> arrestBarBack;    // "ArrestBarBack"
    engine::Ref<engine::UiImage> arrestBarFill;    // "ArrestBarFill"
    float wantedBlinkSpeed = 3.0f;                 // blink periods per 2 seconds

    // eliminateStars is 0 for None and Arrest, 1..3 for the eliminate levels; blinking while
    // the level decays.
    void SetWantedStatus(WantedLevel level, int eliminateStars, bool blinking);
    // 0 hides the arrest line; 0..1 fills the bar.
    void SetArrestProgress(float progress);
    bool Blinking() const { return blink_; }

    // The stars' alpha while blinking, one period per 2 / blinkSpeed seconds of real time.
    static float BlinkAlpha(double realTime, float blinkSpeed);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnWantedStatus(engine::Scene& scene, const PlayerWantedStatus& status);
    void ResolveStars();
    engine::UiImage* FirstStar() const;
    engine::Text* ResolveArrestText();

    bool blink_ = false;
    engine::Color baseColor_ = engine::Color::White;
    engine::EventHandle statusHandle_ = 0;
    bool subscribed_ = false;
};

}  // namespace game
