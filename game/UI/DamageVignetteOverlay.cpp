/*
 * Paints a tinted mask across the HUD's canvas whose strength follows the damage the player takes.
 * While enabled it listens to one player's damage event. OnDamaged only sets a target alpha and
 * restarts the hold timer; Step, run from Update, moves the shown alpha towards that target and
 * writes it to the image. Tuning values are checked where they are used, so they can be changed at
 * run time.
 */
#include "game/UI/DamageVignetteOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Time.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/UiImage.h"
#include "game/Core/IPlayerStatus.h"

namespace game {

namespace {

// Goes inside the clamps below because std::clamp hands NaN back unchanged.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Prefers a canvas on the HUD's direct parent, then one found from the HUD downwards, then the HUD
// itself, so the overlay has a parent in every case.
engine::Transform& CanvasRootOf(engine::Object& hud) {
    if (engine::Transform* parent = hud.GetTransform().Parent()) {
        if (parent->GetObject().GetComponent<engine::Canvas>()) return *parent;
    }
    if (auto* canvas = hud.GetComponentInChildren<engine::Canvas>(true)) return canvas->GetObject().GetTransform();
    return hud.GetTransform();
}

}  // namespace

// A child that already bears the name is stretched again and reused, gaining the component if it
// lacks one, so repeated calls do not stack a second mask.
DamageVignetteOverlay* DamageVignetteOverlay::EnsureForHud(engine::Object* hud) {
    if (!hud) return nullptr;
    engine::Transform& root = CanvasRootOf(*hud);
    for (int i = 0; i < root.ChildCount(); ++i) {
        engine::Object& child = root.GetChild(i)->GetObject();
        if (child.Name() != ObjectName) continue;
        engine::EnsureRectTransform(child).StretchToParent();
        if (auto* overlay = child.GetComponent<DamageVignetteOverlay>()) return overlay;
        return child.AddComponent<DamageVignetteOverlay>();
    }
    engine::RectTransform& rt = engine::CreateUiObject(ObjectName, &root);
    rt.StretchToParent();
    engine::Object& o = rt.GetObject();
    auto* image = o.AddComponent<engine::UiImage>();
    image->raycastTarget = false;
    auto* overlay = o.AddComponent<DamageVignetteOverlay>();
    overlay->vignetteImage = image;
    return overlay;
}

std::shared_ptr<engine::Sprite> DamageVignetteOverlay::CreateVignetteSprite(int size, float innerRadius, float outerRadius) {
    size = std::clamp(size, 2, 2048);
    auto texture = engine::Texture2D::Create(size, size);
    texture->name = "DamageVignette";
    texture->wrap = engine::TextureWrap::Clamp;
    texture->filter = engine::TextureFilter::Bilinear;
    const float c = (static_cast<float>(size) - 1.0f) * 0.5f;
    const float corner = c * std::sqrt(2.0f);
    // For 256 pixels c is 127.5 and corner about 180.3, so radii 0.35 and 0.5 become about 63.1
    // and 90.2 pixels.
    const float rIn = Finite(innerRadius, 0.35f) * corner;
    const float rOut = Finite(outerRadius, 0.5f) * corner;
    // Equal or reversed radii give a one-pixel ramp from rIn instead of a division by zero or a
    // negative slope.
    const float k = rOut > rIn ? 1.0f / (rOut - rIn) : 1.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(static_cast<float>(x) - c, static_cast<float>(y) - c);
            const float t = std::clamp((d - rIn) * k, 0.0f, 1.0f);
            // Smoothstep flattens both ends of the ramp, so no ring shows where it starts or
            // stops; t = 0.25 gives about 0.16.
            texture->SetPixel(x, y, engine::Color{1.0f, 1.0f, 1.0f, t * t * (3.0f - 2.0f * t)});
        }
    }
    texture->Apply();
    return engine::Sprite::Create(texture, 100.0f);
}

void DamageVignetteOverlay::Awake() {
    if (!vignetteImage.IsSet()) vignetteImage = GetObject().GetComponent<engine::UiImage>();
    if (engine::UiImage* image = vignetteImage.Get()) {
        if (!image->sprite) image->sprite = CreateVignetteSprite(256, 0.35f, 0.5f);
    }
    currentAlpha_ = 0.0f;
    ApplyAlpha();
}

void DamageVignetteOverlay::OnEnable() {
    if (!playerState.IsSet()) playerState = GetScene().FindObjectOfType<IPlayerStatus>();
    IPlayerStatus* player = playerState.Get();
    if (!player) return;
    subscription_ = player->DamagedEvent().Subscribe(
        [this](const DamageInfo&, float amount, float maxHealth) { OnDamaged(amount, maxHealth); });
    // playerState is public and may be reassigned while enabled; OnDisable must unsubscribe from
    // the player that issued the handle.
    subscribedTo_ = playerState;
}

void DamageVignetteOverlay::OnDisable() {
    if (IPlayerStatus* player = subscribedTo_.Get()) player->DamagedEvent().Unsubscribe(subscription_);
    subscribedTo_.Reset();
    subscription_ = 0;
}

// 25 damage of 100 at maxAlpha 1 asks for alpha 0.25. Without a usable maximum the share counts as
// 0.2.
void DamageVignetteOverlay::OnDamaged(float amount, float maxHealth) {
    if (!std::isfinite(amount) || amount < std::clamp(Finite(minDamageToShow, 0.5f), 0.0f, 1000.0f)) return;
    const float ratio = std::isfinite(maxHealth) && maxHealth > 0.0f ? std::clamp(amount / maxHealth, 0.0f, 1.0f) : 0.2f;
    targetAlpha_ = std::max(targetAlpha_, ratio * std::clamp(Finite(maxAlpha, 1.0f), 0.0f, 1.0f));
    holdTimer_ = std::clamp(Finite(holdTime, 0.1f), 0.0f, 10.0f);
}

// The hold runs from the hit, so it includes the rise. At the default speeds a target of 0.25 is
// reached in about 0.03 s and fades in about 0.17 s.
void DamageVignetteOverlay::Step(float dt) {
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    if (holdTimer_ > 0.0f) {
        holdTimer_ -= dt;
    } else {
        targetAlpha_ = 0.0f;
    }
    const float speed = targetAlpha_ > currentAlpha_ ? std::clamp(Finite(fadeInSpeed, 8.0f), 0.01f, 1000.0f)
                                                     : std::clamp(Finite(fadeOutSpeed, 1.5f), 0.01f, 1000.0f);
    currentAlpha_ = engine::MoveTowards(currentAlpha_, targetAlpha_, speed * dt);
    ApplyAlpha();
}

void DamageVignetteOverlay::Update() { Step(engine::Time::DeltaTime()); }

void DamageVignetteOverlay::ApplyAlpha() {
    engine::UiImage* image = vignetteImage.Get();
    if (!image) return;
    // The alpha set in color is replaced, so only its red, green and blue matter.
    engine::Color c = color;
    c.a = std::clamp(currentAlpha_, 0.0f, 1.0f);
    image->color = c;
}

}  // namespace game
