// The red flash of a hit: its timeline, what a second hit does, the mask and the overlay beside
// the HUD.
#include "support/SceneFixture.h"

#include "engine/Core/Object.h"
#include "engine/Rendering/Sprite.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/UiImage.h"
#include "game/UI/DamageVignetteOverlay.h"

namespace {

using game::DamageVignetteOverlay;

class DamageVignette : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        hud = Create("HUD");
        engine::EnsureRectTransform(*hud);
        hud->AddComponent<engine::Canvas>();
        overlay = DamageVignetteOverlay::EnsureForHud(hud);
    }
    // Steps the animation for `seconds` at the headless frame time.
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / FrameTime + 0.5f); ++i) overlay->Step(FrameTime);
    }
    engine::Object* hud = nullptr;
    DamageVignetteOverlay* overlay = nullptr;
};

TEST_F(DamageVignette, AHitOfAQuarterRisesQuicklyHoldsAndFadesOut) {
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->CurrentAlpha(), 0.0f);
    overlay->OnDamaged(25.0f, 100.0f);
    EXPECT_FLOAT_EQ(overlay->TargetAlpha(), 0.25f);
    Run(2 * FrameTime);  // 8 alpha units a second reach 0.25 within about 0.03 s
    EXPECT_FLOAT_EQ(overlay->CurrentAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(overlay->vignetteImage->color.a, 0.25f);
    EXPECT_FLOAT_EQ(overlay->vignetteImage->color.r, 0.8f);
    Run(4 * FrameTime);  // still within the 0.1 s hold
    EXPECT_FLOAT_EQ(overlay->CurrentAlpha(), 0.25f);
    Run(4 * FrameTime);  // the hold has ended: fading at 1.5 a second
    EXPECT_LT(overlay->CurrentAlpha(), 0.25f);
    EXPECT_GT(overlay->CurrentAlpha(), 0.1f);
    Run(0.17f);
    EXPECT_EQ(overlay->CurrentAlpha(), 0.0f);
}

TEST_F(DamageVignette, ASmallerSecondHitKeepsTheTargetButRestartsTheHoldAndATinyHitShowsNothing) {
    overlay->OnDamaged(0.4f, 100.0f);
    EXPECT_EQ(overlay->TargetAlpha(), 0.0f);
    EXPECT_EQ(overlay->HoldTimer(), 0.0f);

    overlay->OnDamaged(50.0f, 100.0f);
    Run(0.08f);
    overlay->OnDamaged(10.0f, 100.0f);
    EXPECT_FLOAT_EQ(overlay->TargetAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(overlay->HoldTimer(), 0.1f);
    Run(0.08f);  // past the first hold, inside the restarted one
    EXPECT_FLOAT_EQ(overlay->CurrentAlpha(), 0.5f);
    // Without a maximum health a hit counts as a fifth.
    Run(1.0f);
    overlay->OnDamaged(5.0f, 0.0f);
    EXPECT_FLOAT_EQ(overlay->TargetAlpha(), 0.2f);
}

TEST_F(DamageVignette, TheMaskIsClearInTheMiddleAndOpaqueInTheCornersAndTheHudKeepsOneOverlay) {
    const auto sprite = DamageVignetteOverlay::CreateVignetteSprite(64, 0.35f, 0.5f);
    ASSERT_TRUE(sprite && sprite->Texture());
    const engine::Texture2D& t = *sprite->Texture();
    EXPECT_EQ(t.GetPixel(32, 32).a, 0.0f);
    EXPECT_EQ(t.GetPixel(0, 0).a, 1.0f);
    EXPECT_EQ(t.GetPixel(63, 63).a, 1.0f);
    const float edge = t.GetPixel(0, 32).a;  // half-way along an edge: 0.71 of the corner distance
    EXPECT_EQ(edge, 1.0f);
    EXPECT_GT(t.GetPixel(12, 32).a, 0.0f);
    EXPECT_LT(t.GetPixel(12, 32).a, 1.0f);

    EXPECT_EQ(overlay->GetObject().Name(), "DamageVignette");
    EXPECT_FALSE(overlay->vignetteImage->raycastTarget);
    EXPECT_TRUE(overlay->vignetteImage->sprite != nullptr);
    EXPECT_EQ(DamageVignetteOverlay::EnsureForHud(hud), overlay);
    EXPECT_EQ(hud->GetTransform().ChildCount(), 1);
    EXPECT_EQ(DamageVignetteOverlay::EnsureForHud(nullptr), nullptr);
}

}  // namespace
