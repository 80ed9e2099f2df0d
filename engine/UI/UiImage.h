#pragma once
// A UI image: a picture (or plain colour without one) filling the element's rectangle. Simple
// images stretch the sprite over the rectangle; filled images show only the part given by
// fillAmount (0..1), growing from the fill origin (left or bottom for origin 0, right or top for
// origin 1), which is how bars show a value. preserveAspect fits the sprite into the rectangle
// without distortion, placed by the pivot. As a layout element an image asks for its sprite's
// size. (Named UiImage because engine::Image is the renderer's read-back picture.)
#include <memory>

#include "engine/Rendering/Sprite.h"
#include "engine/UI/Graphic.h"
#include "engine/UI/ILayoutElement.h"
#include "engine/UI/UiRect.h"

namespace engine {

class UiImage : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;       // 0 left/bottom, 1 right/top
    float fillAmount = 1.0f;  // clamped to [0, 1] where it is read; NaN reads as 0
    bool preserveAspect = false;

    float FillAmount() const;
    // The rectangle the sprite is drawn into (the whole rectangle unless the aspect is kept).
    UiRect DrawRect() const;
    // Sets the size delta so the rectangle matches the sprite's size in pixels.
    void SetNativeSize();

    void PopulateMesh(UiMesh& mesh, const UiMeshContext& context) const override;
    bool HitTest(Vec2 localPoint) const override;

    float MinSize(int) const override { return 0.0f; }
    float PreferredSize(int axis) const override;
    float FlexibleSize(int) const override { return -1.0f; }
};

}  // namespace engine
