#pragma once
// The UI toolkit: screen-space canvases (Canvas, CanvasScaler) holding trees of rectangles
// (RectTransform) with graphics (Image, Text, CustomMeshGraphic), widgets (Button, Toggle and
// ToggleGroup, Slider), layout groups (VerticalLayoutGroup, HorizontalLayoutGroup,
// LayoutElement) and alpha groups (CanvasGroup); the EventSystem turns the mouse and every
// finger into pointer events; the UiRenderer draws it all over the 3D picture.
//
// Units: screen positions are pixels from the bottom-left corner (y up), like Input's; sizes
// inside a canvas are UI units, pixels divided by the canvas scale factor. Colours are straight
// alpha in [0, 1].
//
// Each frame, after the Update calls, the UI delivers the frame's pointer events against the
// layout that was drawn last; after LateUpdate it lays out, once, every canvas that changed
// (layout groups, then the Transforms' local positions) so the picture shows this frame's
// changes; the
// renderer's pass then draws the canvases in sorting order. This file is the frame glue: draw order, layout, the scene hook.
// Nothing here keeps a pointer past the frame step that gathered it.
#include <cstdint>
#include <vector>

#include "engine/Core/Math.h"

namespace engine {

class Canvas;
class Graphic;
class Scene;
class Transform;

// A graphic as it is drawn this frame.
struct UiDrawItem {
    Graphic* graphic = nullptr;
    Mat4 localToScreen{1.0f};
    float alpha = 1.0f;        // product of the canvas groups above
    bool raycastable = false;  // catches the pointer: target flag, canvas switch, groups
    float canvasScale = 1.0f;
    int sortingOrder = 0;
};

class UiSystem {
public:
    // Makes the scene run the UI's frame steps (canvases call it when they are enabled).
    static void Hook(Scene& scene);

    // Every live graphic of every live canvas, first drawn first (so the last one is on top).
    static std::vector<UiDrawItem> CollectDrawList();

    // Runs the layout groups of every canvas and writes the Transforms' local positions.
    static void LayoutAll();
    // Lays out only the canvases whose rectangles, active objects, layout groups or the sizes
    // of those groups' children changed since their last layout here.
    static void LayoutChanged();
    // Canvases laid out by the frame step since the start.
    static std::uint64_t FrameLayoutPasses();
    // The same for one subtree (both axes).
    static void LayoutSubtree(Transform& root);

    // The frame step after Update: this frame's pointer events.
    static void AfterUpdate();
    // The frame step after LateUpdate: layout.
    static void AfterLateUpdate();
};

}  // namespace engine
