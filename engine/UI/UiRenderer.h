#pragma once
// Draws the UI over the 3D picture: an engine service that registers a 2D overlay with the
// renderer and fills it every rendered frame with the world labels (text at points in the world,
// under the canvases) and then every canvas in sorting order. At the start of each frame it
// gives the UI the drawable's size, so layouts and pointer hits use the pixels being drawn.
// Glyph atlas pages are run-time textures the renderer uploads when they change.
//
// Add it after the renderer: engine.AddService<engine::UiRenderer>(renderer).
#include <string>

#include "engine/Core/Engine.h"
#include "engine/Core/Math.h"

namespace engine {

class Font;
class Renderer;
class UiDrawList;

class UiRenderer : public EngineService {
public:
    static constexpr int OverlayOrder = 100;  // above debug overlays of lower order

    explicit UiRenderer(Renderer& renderer, int order = OverlayOrder);
    ~UiRenderer() override;
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    void BeginFrame() override;

    // Everything the UI draws this frame, in screen pixels (also used without a renderer).
    static void BuildDrawList(UiDrawList& list);
    // Canvases only.
    static void AddCanvases(UiDrawList& list);
    // World labels seen by the main camera.
    static void AddWorldLabels(UiDrawList& list);
    // One line of plain text centred on a screen point, at a size in pixels.
    static void AddText(UiDrawList& list, Font& font, const std::string& text, float pixelSize,
                        const Color& color, Vec2 centre);

private:
    Renderer* renderer_;
    int overlayId_ = 0;
};

}  // namespace engine
