/*
 * Paints the layout into a square RGBA8 image on the CPU using nothing but opaque rectangle fills.
 * There is no depth or blending, so a later fill replaces an earlier one and the order of the
 * passes in DrawCityMap decides what stays visible. DrawCityMap sets the picture's size, world
 * bounds and pixel storage before it builds the Canvas, which takes its scale from them and writes
 * into that storage. World z grows northwards while rows grow southwards, so Canvas and
 * WorldToPixel both flip that axis and have to agree.
 */
#include "content/World/CityMap.h"

#include <algorithm>
#include <cmath>

namespace content {

using engine::Color;
using engine::Vec2;

namespace {

// Clamping first keeps an out-of-range channel from wrapping around in the cast; rounding sends
// 0.5 to 128 rather than 127.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(engine::Clamp01(v) * 255.0f)); }

class Canvas {
public:
    // One scale, taken from x, serves both axes, so the world rectangle must have the proportions
    // of the picture. Only a reference is kept: the picture has to outlive the canvas.
    explicit Canvas(CityMapPicture& pic) : pic_(pic) {
        scale_ = static_cast<float>(pic.width) / (pic.worldMax.x - pic.worldMin.x);
    }

    void Set(int x, int y, const Color& c) {
        // Pixels outside the picture are dropped silently. The alpha of the colour is ignored, as
        // everything drawn is opaque.
        if (x < 0 || y < 0 || x >= pic_.width || y >= pic_.height) return;
        size_t i = (static_cast<size_t>(y) * static_cast<size_t>(pic_.width) + static_cast<size_t>(x)) * 4;
        pic_.rgba[i] = Byte(c.r);
        pic_.rgba[i + 1] = Byte(c.g);
        pic_.rgba[i + 2] = Byte(c.b);
        pic_.rgba[i + 3] = 255;
    }

    // Fills the pixels whose centres lie in the rectangle; a rectangle thinner than a pixel still
    // paints the pixels along its middle so lines stay visible.
    void Fill(const RectXZ& r, const Color& c) {
        float x0 = (r.minX - pic_.worldMin.x) * scale_, x1 = (r.maxX - pic_.worldMin.x) * scale_;
        // The northern edge (maxZ) gives the smaller row, hence the swapped order of maxZ and
        // minZ.
        float y0 = (pic_.worldMax.y - r.maxZ) * scale_, y1 = (pic_.worldMax.y - r.minZ) * scale_;
        // Pixel i has its centre at i + 0.5. With x0 = 2.3 and x1 = 4.6 this gives ceil(1.8) = 2
        // to floor(4.1) = 4, the centres 2.5, 3.5 and 4.5.
        int px0 = static_cast<int>(std::ceil(x0 - 0.5f)), px1 = static_cast<int>(std::floor(x1 - 0.5f));
        int py0 = static_cast<int>(std::ceil(y0 - 0.5f)), py1 = static_cast<int>(std::floor(y1 - 0.5f));
        // From 2.6 to 3.4 no centre is covered (3 to 2), so the middle, pixel 3, is painted. A
        // rectangle that Inset has turned inside out ends up here too.
        if (px1 < px0) px0 = px1 = static_cast<int>(std::floor((x0 + x1) * 0.5f));
        if (py1 < py0) py0 = py1 = static_cast<int>(std::floor((y0 + y1) * 0.5f));
        // Clipping comes after the thin-line rule. A rectangle wholly outside leaves its first
        // index past its last, so the loops do nothing.
        px0 = std::max(px0, 0);
        py0 = std::max(py0, 0);
        px1 = std::min(px1, pic_.width - 1);
        py1 = std::min(py1, pic_.height - 1);
        for (int y = py0; y <= py1; ++y) {
            for (int x = px0; x <= px1; ++x) Set(x, y, c);
        }
    }

    void Disc(Vec2 center, float radius, const Color& c) {
        // Three overlapping rectangles stand in for a circle: the square's corners lie at about
        // 0.99 radius, those of the two bars at about 1.08.
        Fill(RectXZ::FromCenter(center, {radius * 1.4f, radius * 1.4f}), c);
        Fill(RectXZ::FromCenter(center, {radius * 2.0f, radius * 0.8f}), c);
        Fill(RectXZ::FromCenter(center, {radius * 0.8f, radius * 2.0f}), c);
    }

private:
    CityMapPicture& pic_;
    float scale_ = 1;
};

Color SurfaceColor(SurfaceKind kind) {
    switch (kind) {
        case SurfaceKind::Road:
        case SurfaceKind::Intersection:
        case SurfaceKind::Crosswalk: return {0.22f, 0.23f, 0.25f, 1};
        case SurfaceKind::Sidewalk: return {0.70f, 0.70f, 0.68f, 1};
        case SurfaceKind::Lot: return {0.60f, 0.57f, 0.50f, 1};
        case SurfaceKind::Park: return {0.36f, 0.58f, 0.30f, 1};
        case SurfaceKind::Plaza: return {0.84f, 0.80f, 0.71f, 1};
        case SurfaceKind::Yard: return {0.50f, 0.52f, 0.56f, 1};
        case SurfaceKind::Interior: return {0.55f, 0.5f, 0.45f, 1};
    }
    return Color::Gray;
}

Color BuildingColor(const Building& b) {
    switch (b.kind) {
        case BuildingKind::Hospital:
        case BuildingKind::Clinic: return {0.95f, 0.95f, 0.96f, 1};
        case BuildingKind::PoliceStation: return {0.22f, 0.36f, 0.70f, 1};
        case BuildingKind::GunShop:
        case BuildingKind::Pharmacy:
        case BuildingKind::ArmorShop: return {0.95f, 0.70f, 0.20f, 1};
        case BuildingKind::Safehouse: return {0.30f, 0.70f, 0.45f, 1};
        case BuildingKind::Regular: break;
    }
    // Roof tone: the facade colour darkened, taller buildings a little darker still.
    float k = 0.62f - engine::Clamp01(b.height / 60.0f) * 0.2f;
    // Mixing in 45% grey mutes the facade colour. k falls from 0.62 at height 0 to 0.42 at 60 m
    // and above, so after the division by 0.6 a 30 m building keeps about 87% of its brightness.
    Color base = Color::Lerp(b.color, {0.35f, 0.35f, 0.38f, 1}, 0.45f);
    return {base.r * k / 0.6f, base.g * k / 0.6f, base.b * k / 0.6f, 1};
}

}  // namespace

Color CityMapPicture::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear;
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

bool CityMapPicture::WorldToPixel(Vec2 xz, int& px, int& py) const {
    if (width <= 0 || height <= 0) return false;
    // The lower limit avoids a division by zero when the world bounds are empty.
    float u = (xz.x - worldMin.x) / std::max(worldMax.x - worldMin.x, 0.001f);
    float v = (worldMax.y - xz.y) / std::max(worldMax.y - worldMin.y, 0.001f);
    // The range is half open so that the far edges do not give an index equal to width or height.
    // Written as a negation, the test also rejects NaN. px and py stay untouched on failure.
    if (!(u >= 0 && u < 1 && v >= 0 && v < 1)) return false;
    px = static_cast<int>(u * static_cast<float>(width));
    py = static_cast<int>(v * static_cast<float>(height));
    return true;
}

CityMapPicture DrawCityMap(const CityLayout& city, int size) {
    CityMapPicture pic;
    size = std::clamp(size, 16, 2048);
    pic.width = pic.height = size;
    RectXZ b = city.Bounds();
    const float margin = 4.0f;
    pic.worldMin = {b.minX - margin, b.minZ - margin};
    pic.worldMax = {b.maxX + margin, b.maxZ + margin};
    pic.rgba.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
    Canvas canvas(pic);

    canvas.Fill({pic.worldMin.x, pic.worldMin.y, pic.worldMax.x, pic.worldMax.y}, {0.30f, 0.42f, 0.28f, 1});
    // The whole slab is laid down as sidewalk first; the surfaces then paint their own kinds over
    // it.
    for (const CityBlock& blk : city.blocks) canvas.Fill(blk.outer, SurfaceColor(SurfaceKind::Sidewalk));
    for (const Surface& s : city.surfaces) {
        if (s.kind != SurfaceKind::Interior) canvas.Fill(s.rect, SurfaceColor(s.kind));
    }
    // Gang turf: a reddish tint over its sidewalks' outline.
    if (!city.gangTurfBlocks.empty()) {
        const RectXZ& t = city.gangTurf;
        const float w = 1.2f;
        const Color turf{0.72f, 0.22f, 0.22f, 1};
        // Four strips drawn just inside the bounding rectangle, leaving the ground within it
        // visible.
        canvas.Fill({t.minX, t.minZ, t.maxX, t.minZ + w}, turf);
        canvas.Fill({t.minX, t.maxZ - w, t.maxX, t.maxZ}, turf);
        canvas.Fill({t.minX, t.minZ, t.minX + w, t.maxZ}, turf);
        canvas.Fill({t.maxX - w, t.minZ, t.maxX, t.maxZ}, turf);
    }
    for (const Marking& m : city.markings) {
        switch (m.kind) {
            case MarkingKind::CentreLine: canvas.Fill(m.rect, {0.80f, 0.70f, 0.25f, 1}); break;
            case MarkingKind::CrosswalkStripe: canvas.Fill(m.rect, {0.62f, 0.62f, 0.62f, 1}); break;
            case MarkingKind::ParkPath: canvas.Fill(m.rect, {0.76f, 0.70f, 0.55f, 1}); break;
            case MarkingKind::LaneLine:
            case MarkingKind::StopLine: break;  // too fine for the map
        }
    }
    for (const Building& bld : city.buildings) {
        // The dark full footprint shows as an outline 0.7 m wide around the inset roof, which
        // separates adjoining buildings.
        canvas.Fill(bld.footprint, {0.16f, 0.16f, 0.18f, 1});
        canvas.Fill(bld.footprint.Inset(0.7f), BuildingColor(bld));
        if (bld.kind == BuildingKind::Hospital || bld.kind == BuildingKind::Clinic) {
            Vec2 c = bld.footprint.Center();
            // For a shorter side of 20 m, arm is 6 and the bars measure 12 x 3.6 m, so the cross
            // stays inside the footprint.
            float arm = std::min(bld.footprint.Width(), bld.footprint.Depth()) * 0.3f;
            canvas.Fill(RectXZ::FromCenter(c, {arm * 2.0f, arm * 0.6f}), {0.85f, 0.12f, 0.12f, 1});
            canvas.Fill(RectXZ::FromCenter(c, {arm * 0.6f, arm * 2.0f}), {0.85f, 0.12f, 0.12f, 1});
        }
    }
    for (const SolidBox& s : city.solids) {
        if (s.kind == SolidKind::Fountain) canvas.Fill(s.Footprint(), {0.45f, 0.62f, 0.78f, 1});
        if (s.kind == SolidKind::CityEdge || s.kind == SolidKind::Fence) canvas.Fill(s.Footprint(), {0.25f, 0.25f, 0.26f, 1});
    }
    for (const Prop& p : city.props) {
        // Trees come last so that their crowns cover whatever they overhang.
        if (p.kind == PropKind::Tree) canvas.Disc({p.position.x, p.position.z}, 2.0f, {0.18f, 0.40f, 0.18f, 1});
    }
    return pic;
}

}  // namespace content
