/*
 * Shows the wanted stars and the arrest line from the status event of this panel's own scene. An
 * event passes through OnWantedStatus to SetWantedStatus, which sets the star pictures and the
 * blink flag, and to SetArrestProgress, which fills the bar. Update then animates the stars' alpha
 * from that flag frame by frame, so blinking needs no further events. Elements are looked up
 * lazily, when a status first needs them.
 */
#include "game/UI/HudWantedPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Time.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"
#include "game/Core/GameEvents.h"
#include "game/Localization/LocalizationService.h"
#include "game/UI/HUDController.h"
#include "game/UI/HudElements.h"

namespace game {
namespace {

const engine::Color ArrestTextColor{1.0f, 0.9f, 0.2f, 1.0f};

void SetAlpha(engine::UiImage& image, float alpha) { image.color.a = alpha; }

}  // namespace

// The player's wanted state comes from the wanted system of this HUD's scene.
void HudWantedPanel::OnEnable() {
    // The callback captures this, so the subscription must end in OnDisable before the panel goes
    // away.
    statusHandle_ = events::WantedStatus().Subscribe(
        [this](engine::Scene& scene, const PlayerWantedStatus& status) { OnWantedStatus(scene, status); });
    subscribed_ = true;
}

void HudWantedPanel::OnDisable() {
    if (subscribed_) events::WantedStatus().Unsubscribe(statusHandle_);
    subscribed_ = false;
}

void HudWantedPanel::OnWantedStatus(engine::Scene& scene, const PlayerWantedStatus& status) {
    // The event reaches subscribers from other scenes as well; a status sent for another scene
    // must not change this HUD.
    if (&scene != &GetScene()) return;
    SetWantedStatus(status.level, status.eliminateStars, status.decayActive);
    SetArrestProgress(status.arrestProgress);
}

void HudWantedPanel::ResolveStars() {
    for (size_t i = 0; i < wantedStarImages.size(); ++i) {
        if (!wantedStarImages[i]) wantedStarImages[i] = hud::FindImageBelow(GetObject(), engine::Str("WantedStar{}", i + 1));
    }
}

engine::UiImage* HudWantedPanel::FirstStar() const {
    for (const auto& star : wantedStarImages) {
        if (star) return star.Get();
    }
    return nullptr;
}

void HudWantedPanel::SetWantedStatus(WantedLevel level, int eliminateStars, bool blinking) {
    // The name lookup runs only while no star is set at all; if the content assigns some of them,
    // the empty slots stay empty and are skipped.
    if (!FirstStar()) ResolveStars();
    engine::UiImage* star1 = wantedStarImages[0].Get();
    engine::UiImage* star2 = wantedStarImages[1].Get();
    // The default pictures must be taken before the loop below overwrites the stars' sprites. Once
    // stored they are not read again.
    if (star1 && !wantedActiveSprite) wantedActiveSprite = star1->sprite;
    if (star2 && !wantedInactiveSprite) wantedInactiveSprite = star2->sprite;
    engine::UiImage* first = FirstStar();
    if (!first) return;

    const bool shown = level != WantedLevel::None;
    // Arrest lights one star; the eliminate levels 1, 2 and 3 light two, three and four. For None
    // the count has no visible effect, as the stars are hidden.
    const int lit = level == WantedLevel::Arrest ? 1 : std::min(std::max(eliminateStars, 1), 3) + 1;
    for (size_t i = 0; i < wantedStarImages.size(); ++i) {
        engine::UiImage* star = wantedStarImages[i].Get();
        if (!star) continue;
        star->GetObject().SetActive(shown);
        star->sprite = static_cast<int>(i) < lit ? wantedActiveSprite : wantedInactiveSprite;
    }
    if (shown) {
        blink_ = blinking;
        // A status may arrive in the middle of a blink, when the star's alpha is below 1, so the
        // base colour is stored with full alpha.
        baseColor_ = (star1 ? star1 : first)->color.WithAlpha(1.0f);
        if (!blinking) {
            for (auto& star : wantedStarImages) {
                if (star) SetAlpha(*star, 1.0f);
            }
        }
    } else {
        blink_ = false;
    }
}

float HudWantedPanel::BlinkAlpha(double realTime, float blinkSpeed) {
    const double speed = std::clamp(static_cast<double>(hud::FiniteOr(blinkSpeed, 3.0f)), 0.0, 100.0);
    double p = std::fmod(std::max(0.0, std::isfinite(realTime) ? realTime : 0.0) * speed, 2.0);
    return static_cast<float>(0.25 + 0.75 * (1.0 - std::fabs(p - 1.0)));
}

void HudWantedPanel::Update() {
    engine::UiImage* first = FirstStar();
    // The first star stands for the whole row, since SetWantedStatus shows and hides the stars
    // together.
    if (!first || !first->GetObject().ActiveInHierarchy()) return;
    if (blink_) {
        const float alpha = BlinkAlpha(engine::Time::RealtimeSinceStartupD(), wantedBlinkSpeed);
        for (auto& star : wantedStarImages) {
            if (star) star->color = baseColor_.WithAlpha(alpha);
        }
    } else if (engine::UiImage* star1 = wantedStarImages[0].Get(); star1 && star1->color.a != 1.0f) {
        // Undoes a leftover faded alpha when blinking is off; star 1 is the one tested, and its
        // alpha of 1 makes this a one-time repair.
        for (auto& star : wantedStarImages) {
            if (star) SetAlpha(*star, 1.0f);
        }
    }
}

engine::Text* HudWantedPanel::ResolveArrestText() {
    if (!arrestProgressText) {
        if (engine::Object* o = hud::DirectChild(GetObject(), "ArrestProgressText")) {
            arrestProgressText = o->GetComponent<engine::Text>();
        }
    }
    // A created text is kept in the Ref, so it is made once although its parent may not be this
    // object.
    if (!arrestProgressText) {
        HUDController* controller = hud::ControllerOf(*this);
        engine::Transform& parent = controller ? controller->CreationParent() : GetTransform();
        engine::Text& t = hud::MakeText(parent, "ArrestProgressText", {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -70.0f},
                                        {520.0f, 50.0f}, 22.0f, engine::TextAnchor::MiddleCenter, ArrestTextColor);
        t.text = LocalizationService::Translate("ARRESTING");
        t.GetObject().SetActive(false);
        arrestProgressText = &t;
    }
    return arrestProgressText.Get();
}

void HudWantedPanel::SetArrestProgress(float progress) {
    engine::Text* text = ResolveArrestText();
    if (!arrestBarBack) arrestBarBack = hud::FindImageBelow(GetObject(), "ArrestBarBack");
    if (!arrestBarFill) arrestBarFill = hud::FindImageBelow(GetObject(), "ArrestBarFill");
    hud::PrepareBarBack(arrestBarBack.Get());
    hud::PrepareBarFill(arrestBarFill.Get());
    engine::UiImage* back = arrestBarBack.Get();
    engine::UiImage* fill = arrestBarFill.Get();
    // The line works as a unit: if the text or either bar image is missing, none of them is shown
    // or changed.
    if (!text || !back || !fill) return;
    // Progress that is not finite counts as 0 and so hides the line.
    const float p = engine::Clamp01(hud::FiniteOr(progress, 0.0f));
    const bool shown = p > 0.0f;
    text->GetObject().SetActive(shown);
    back->GetObject().SetActive(shown);
    fill->GetObject().SetActive(shown);
    text->text = LocalizationService::Translate("ARRESTING");
    fill->fillAmount = p;
}

}  // namespace game
