#pragma once
// The HUD's vitals: the player's health and armor bars with their icons. Fed by the player
// state (values) and by vehicle entry and exit (whether the vitals show: they hide together
// while driving). Fills are 0..1; the armor bar shows only for a maximum above 0.
#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace engine {
class UiImage;
}

namespace game {

class HudVitals : public engine::Component {
public:
    engine::Ref<engine::UiImage> healthBarBack;
    engine::Ref<engine::UiImage> healthBarFill;
    engine::Ref<engine::UiImage> armorBarBack;
    engine::Ref<engine::UiImage> armorBarFill;
    engine::Ref<engine::UiImage> healthIconImage;
    engine::Ref<engine::UiImage> armorIconImage;

    // Fill = clamp(current, 0, max) / max with max at least 1.
    void SetHealth(float current, float max);
    // Shown only for a maximum above 0 (and while the vitals show).
    void SetArmor(float current, float max);
    // Hides or shows health and armor together; the values set meanwhile are kept.
    void SetVisible(bool visible);
    bool Visible() const { return visible_; }

    // Gives the bars their picture and fill setup.
    void PrepareBars();

private:
    void ApplyHealth();
    void ApplyArmor();

    bool visible_ = true;
    bool armorShown_ = true;        // the last maximum was above 0
    bool armorSet_ = false;         // an armor value has come in
    bool armorHiddenHere_ = false;  // hidden by SetVisible before any armor value
};

}  // namespace game
