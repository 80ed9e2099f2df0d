#pragma once
// A screen-space canvas: the root of a tree of UI elements drawn over the 3D view.
//
// A root canvas covers the screen: its rectangle is the screen size divided by the scale factor
// (from a CanvasScaler on the same object, else the canvas's own factor). Canvases draw in
// ascending sorting order (ties in the order they were enabled); a canvas nested in another
// draws inside its parent's order unless it overrides sorting, in which case it is sorted on its
// own with its own order. Each canvas has its own switch for pointer hits: with it off, none of
// its graphics catch the pointer (a nested canvas's graphics follow the nested canvas's switch).
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"
#include "engine/UI/UiRect.h"

namespace engine {

class RectTransform;

class Canvas : public Component {
public:
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    // Only meaningful on nested canvases; root canvases are always sorted on their own.
    bool OverrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool value) { overrideSorting_ = value; }
    // Whether the graphics of this canvas can catch the pointer (on by default).
    bool RaycastEnabled() const { return raycastEnabled_; }
    void SetRaycastEnabled(bool value) { raycastEnabled_ = value; }

    // The factor used by a root canvas without a CanvasScaler; clamped to [0.01, 100] (a value
    // that is not finite is ignored).
    void SetScaleFactor(float factor);
    // Pixels per UI unit: the root canvas's scaler (or factor) for every canvas of a tree.
    float ScaleFactor() const;

    // No live canvas above this one.
    bool IsRootCanvas() const;
    // The nearest live canvas above this one, or null.
    Canvas* ParentCanvas() const;
    // The outermost live canvas of this tree (this one when it is the root).
    Canvas* RootCanvas();
    const Canvas* RootCanvas() const;
    // The canvas whose order places this one's graphics: itself when it is a root or overrides
    // sorting, else its parent's sorting canvas.
    const Canvas* SortingCanvas() const;
    int EffectiveSortingOrder() const { return SortingCanvas()->sortingOrder_; }

    // The screen in canvas units, as the local rectangle of a root canvas with the given pivot.
    UiRect ScreenRect(Vec2 pivot) const;

    // Every live canvas of the process, in the order they were enabled.
    static std::vector<Canvas*> LiveCanvases();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    bool raycastEnabled_ = true;
    float scaleFactor_ = 1.0f;
};

}  // namespace engine
