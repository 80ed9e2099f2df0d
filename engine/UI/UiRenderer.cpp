/*
 * Turns world labels and canvas graphics into textured triangles and quads in screen pixels.
 * BeginFrame stores the drawable's size in UiScreen, and the overlay callback later compares
 * against it, laying out again on a mismatch before it builds the list. Canvas items take the path
 * from UiSystem's collected list through each graphic's PopulateMesh to transformed, tinted
 * vertices; labels are projected by the main camera and laid out by AddText. The building methods
 * are static and keep no state between calls.
 */
#include "engine/UI/UiRenderer.h"

#include <cmath>
#include <vector>

#include "engine/Core/FrameZones.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/Renderer.h"
#include "engine/Rendering/UiDrawList.h"
#include "engine/Rendering/WorldLabel.h"
#include "engine/UI/Font.h"
#include "engine/UI/Graphic.h"
#include "engine/UI/TextLayout.h"
#include "engine/UI/UiMesh.h"
#include "engine/UI/UiScreen.h"
#include "engine/UI/UiSystem.h"

namespace engine {

UiRenderer::UiRenderer(Renderer& renderer, int order) : renderer_(&renderer) {
    // The callback captures nothing, so it holds no pointer to this object.
    overlayId_ = renderer.AddOverlay(
        [](UiDrawList& list, PixelSize drawable) {
            FrameZone zone(FramePhase::UI);
            if (drawable.width != UiScreen::Width() || drawable.height != UiScreen::Height()) {
                // The drawable changed since the frame began: lay out again for the new size.
                UiScreen::SetSize(drawable.width, drawable.height);
                UiSystem::LayoutAll();
            }
            BuildDrawList(list);
        },
        order);
}

UiRenderer::~UiRenderer() {
    // The stored pointer is compared with the current renderer before it is dereferenced, so
    // removal is skipped once another renderer, or none, is current.
    if (Renderer::Current() == renderer_ && overlayId_) renderer_->RemoveOverlay(overlayId_);
}

void UiRenderer::BeginFrame() {
    if (Renderer::Current() != renderer_) return;
    PixelSize size = renderer_->DrawableSize();
    UiScreen::SetSize(size.width, size.height);
}

void UiRenderer::BuildDrawList(UiDrawList& list) {
    AddWorldLabels(list);
    AddCanvases(list);
}

void UiRenderer::AddCanvases(UiDrawList& list) {
    UiMesh mesh;
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (const UiDrawItem& item : UiSystem::CollectDrawList()) {
        // Written as a negated comparison so that a NaN alpha is skipped too, as is a NaN tint
        // alpha below.
        if (!(item.alpha > 0.0f)) continue;
        Color tint = item.graphic->Tint();
        if (!(tint.a > 0.0f)) continue;
        mesh.Clear();
        UiMeshContext context{item.localToScreen, item.canvasScale};
        item.graphic->PopulateMesh(mesh, context);
        if (mesh.Empty()) continue;
        vertices.clear();
        vertices.reserve(mesh.Vertices().size());
        const Mat4& m = item.localToScreen;
        for (const UiVertex& v : mesh.Vertices()) {
            Vec4 p = m * Vec4(v.position, 0.0f, 1.0f);
            Color c = v.color * tint;
            c.a *= item.alpha;
            vertices.push_back({Vec2(p.x, p.y), v.uv, c});
        }
        for (const UiMeshRun& run : mesh.Runs()) {
            if (run.indexCount == 0) continue;
            // Indices stay absolute, so each run passes the whole vertex array with its own slice
            // of indices. With two quads of different textures, the second run has firstIndex 6
            // and refers to vertices 4 to 7.
            indices.assign(mesh.Indices().begin() + run.firstIndex,
                           mesh.Indices().begin() + run.firstIndex + run.indexCount);
            list.AddTriangles(vertices, indices, run.texture);
        }
    }
}

void UiRenderer::AddText(UiDrawList& list, Font& font, const std::string& text, float pixelSize,
                         const Color& color, Vec2 centre) {
    if (!font.IsValid() || !IsFinite(centre)) return;
    TextLayoutSettings settings;
    settings.pixelSize = Font::ClampPixelSize(pixelSize);
    TextLayoutResult layout = LayoutText(font, text, settings);
    float top = std::round(centre.y + layout.Height() * 0.5f);
    for (const TextLine& line : layout.lines) {
        float left = std::round(centre.x - line.width * 0.5f);
        // The line number is the reference's offset in layout.lines, so the loop must not iterate
        // over copies. With y up, top 115, ascender 12 and lineHeight 15 give baselines 103 and
        // 88.
        float baseline =
            top - layout.ascender - static_cast<float>(&line - layout.lines.data()) * layout.lineHeight;
        for (int k = 0; k < line.glyphCount; ++k) {
            const LaidOutGlyph& g = layout.glyphs[static_cast<size_t>(line.firstGlyph + k)];
            // Spaces and control characters draw nothing; their gap is already in the next glyph's
            // x.
            if (g.ch.codepoint <= 0x20) continue;
            const GlyphInfo& glyph = font.Glyph(g.ch.codepoint, settings.pixelSize, g.style);
            if (glyph.page < 0) continue;
            // The lower edge is baseline + bearingY - height: 103 + 10 - 12 = 101, two pixels
            // below the baseline.
            PixelRect r{std::round(left + g.x) + static_cast<float>(glyph.bearingX),
                        std::round(baseline) + static_cast<float>(glyph.bearingY - glyph.height),
                        static_cast<float>(glyph.width), static_cast<float>(glyph.height)};
            list.AddQuad(r, color, font.AtlasPages()[static_cast<size_t>(glyph.page)], glyph.uvMin,
                         glyph.uvMax);
        }
    }
}

void UiRenderer::AddWorldLabels(UiDrawList& list) {
    std::vector<WorldLabel*> labels = WorldLabel::All();
    if (labels.empty()) return;
    Camera* camera = Camera::Main();
    if (!camera) return;
    Font& font = *Font::Default();
    for (WorldLabel* label : labels) {
        if (label->text.empty()) continue;
        Vec3 screen = camera->WorldToScreenPoint(label->WorldPosition());
        if (!IsFinite(screen) || screen.z <= 0.0f) continue;
        float maxDistance = IsFinite(label->maxDistance) ? label->maxDistance : 40.0f;
        if (screen.z > maxDistance) continue;
        // A size of 500 becomes 200, while NaN or infinity becomes 18.
        float size = IsFinite(label->fontSize) ? Clamp(label->fontSize, 4.0f, 200.0f) : 18.0f;
        AddText(list, font, label->text, size, label->color, Vec2(screen.x, screen.y));
    }
}

}  // namespace engine
