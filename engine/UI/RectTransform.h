#pragma once
// The rectangle of a UI element, a component beside the object's Transform.
//
// Units are UI units of the canvas (pixels divided by the canvas scale factor), y up. The
// rectangle is placed inside the parent's rectangle by two anchors (normalised corners of the
// parent: min lower-left, max upper-right), a pivot (normalised point of the element the
// position and the rotation refer to), the anchored position (pivot relative to the anchor
// point) and the size delta (size minus the distance between the anchors). Offsets are the
// element's corners relative to the anchor corners; setting them adjusts position and size.
//
// This component owns the x/y of the Transform's local position: the UI writes them from the
// anchors, so move elements through the anchored position. The Transform keeps supplying the
// local scale, the rotation (normally about z) and the sibling order (later siblings draw on top).
// A root canvas places its own Transform on the screen (position of its pivot in pixels, scale
// the canvas scale factor), so an element's Transform world position is in screen pixels.
// "Screen" coordinates are pixels from the bottom-left corner of the window, like Input's.
#include <array>
#include <cstdint>
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/UI/UiRect.h"

namespace engine {

class Canvas;
class Scene;

class RectTransform : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 AnchoredPosition() const { return anchoredPosition_; }
    Vec2 SizeDelta() const { return sizeDelta_; }
    Vec2 OffsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    Vec2 OffsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vec2(1.0f) - pivot_); }

    // Setters ignore values that are not finite (with a warning).
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v);
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Anchors, pivot, position and size in one call.
    void Set(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta);
    // Anchors at the parent's corners, zero offsets, pivot in the middle: fills the parent.
    void StretchToParent();
    // Sets the size along an axis keeping the anchors (the size delta absorbs the difference).
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The local rectangle, relative to the pivot (so x = -pivot.x * width).
    UiRect Rect() const;
    Vec2 Size() const { return Rect().Size(); }
    // The parent's local rectangle (the screen in canvas units for a root canvas, empty without
    // a parent rectangle).
    UiRect ParentRect() const;
    // Where the pivot sits in the parent's local space.
    Vec2 LocalPivotPosition() const;
    // The same for a given parent rectangle (lets a walk down the tree pass it along).
    UiRect RectIn(const UiRect& parentRect) const;
    Vec2 LocalPivotPositionIn(const UiRect& parentRect) const;
    // Local rectangle coordinates -> the parent's, for a given parent rectangle.
    Mat4 LocalMatrixIn(const UiRect& parentRect) const;
    // A root canvas sizes and places its own rectangle.
    bool IsDrivenByCanvas() const { return DrivingCanvas() != nullptr; }

    // Local rectangle coordinates -> screen pixels, through every parent up to the root canvas.
    Mat4 LocalToScreenMatrix() const;
    // Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> WorldCorners() const;
    // Corners in local rectangle coordinates, same order.
    std::array<Vec3, 4> LocalCorners() const;

    // Converts a screen point to a point in the rectangle's local space (the space of Rect()).
    // False when the point is not finite or the element is edge-on or collapsed to nothing.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                                   Vec2& localPoint);
    // True when the screen point lies inside the rectangle.
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint);

    // The nearest live canvas on this object or above it.
    Canvas* GetCanvas() const;
    // The rectangle of the parent object, or null.
    RectTransform* ParentRectTransform() const;

    // Writes the x/y of the Transform's local position from the anchors (the UI does this each
    // frame after it lays out).
    void SyncTransform();
    void SyncTransformIn(const UiRect& parentRect);

    // Increases on every change of anchors, pivot, position or size.
    std::uint64_t Version() const { return version_; }

private:
    friend class Canvas;
    bool Accept(Vec2 v, const char* what) const;
    void Changed() { ++version_; }
    // Set while a root canvas lives on this object: the canvas then sizes this rectangle.
    const Canvas* DrivingCanvas() const;

    Vec2 anchorMin_{0.5f};
    Vec2 anchorMax_{0.5f};
    Vec2 pivot_{0.5f};
    Vec2 anchoredPosition_{0.0f};
    Vec2 sizeDelta_{100.0f, 100.0f};
    std::uint64_t version_ = 1;
    Ref<Canvas> canvas_;  // the live canvas on this object (set by Canvas while enabled)
};

// Screen point -> local point for an element whose local-to-screen matrix is given; see
// ScreenPointToLocalPointInRectangle.
bool ScreenPointToLocal(const Mat4& localToScreen, Vec2 screenPoint, Vec2& localPoint);

// The object's rectangle, added when it has none.
RectTransform& EnsureRectTransform(Object& object);
// A new object with a rectangle under `parent` (in the parent's scene; the current scene when
// there is no parent).
RectTransform& CreateUiObject(std::string name, Transform* parent);

}  // namespace engine
