#pragma once
// The base of everything the UI draws: a colour, a pointer-target flag and a mesh built in the
// element's local rectangle. What reaches the screen is the mesh's vertex colours times the
// tint (set by widgets for their pressed/highlighted looks and by toggles to show a checkmark)
// times the alphas of the canvas groups above. A graphic with raycastTarget off lets the pointer
// through to what lies below it.
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/UI/UiMesh.h"

namespace engine {

class Canvas;
class RectTransform;

// Where the mesh will land: the element's local-to-screen matrix and the pixels per UI unit of
// its canvas (text uses both to place glyphs on whole pixels).
struct UiMeshContext {
    Mat4 localToScreen{1.0f};
    float canvasScale = 1.0f;
};

class Graphic : public Component {
public:
    Color color = Color::White;
    bool raycastTarget = true;

    // A multiplier kept apart from `color`, so widget looks do not overwrite the content's colour.
    Color Tint() const { return tint_; }
    void SetTint(const Color& tint) { tint_ = tint; }

    RectTransform& GetRectTransform() const;
    Canvas* GetCanvas() const;

    // Fills `mesh` (which arrives empty) in local rectangle coordinates.
    virtual void PopulateMesh(UiMesh& mesh, const UiMeshContext& context) const;
    // Whether a point in local rectangle coordinates hits this graphic (default: its rectangle).
    virtual bool HitTest(Vec2 localPoint) const;

    void Awake() override;

protected:
    // `color` with NaN channels read as 1, clamped to [0, 1].
    Color SafeColor() const;

private:
    Color tint_ = Color::White;
};

}  // namespace engine
