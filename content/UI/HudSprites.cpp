/*
 * Turns small distance functions into pictures. A shape answers how far a point lies from its
 * edge; Paint asks every layer's shape at every pixel centre, turns the distance into coverage and
 * outline, blends the layers and wraps the texture in a sprite. MakeSprites describes each HUD
 * picture as a stack of layers, bottom first, and GetHudSprites keeps the one finished set, while
 * PaintAppIcon runs the same painter anew on each call. Coordinates have y up, and wide pictures
 * reach beyond -1..1 in x.
 */
#include "content/UI/HudSprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "engine/Core/Math.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"

namespace content {
namespace {

using engine::Color;
using engine::Vec2;

// Signed distance in picture units (the picture spans -1..1 on its shorter side), negative
// inside the shape.
using Sdf = std::function<float(Vec2)>;

float Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

// `half` is the full half size including the rounding: the box is shrunk by `radius` and the
// distance then lowered by it. With half 0.5 and radius 0.1, a point 0.7 to the right gives q =
// (0.3, -0.4) and a distance of 0.2. Keep `radius` no larger than the smaller half size; when
// equal, the ends become half circles.
float Box(Vec2 p, Vec2 c, Vec2 half, float radius = 0.0f) {
    Vec2 q = glm::abs(p - c) - half + Vec2(radius);
    return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// Takes the nearest edge for the distance and the parity of edge crossings for the sign, so
// concave outlines and either winding work. It needs at least three points, and no two neighbours
// (the last and first included) may coincide, because an edge of zero length divides by zero.
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vec2 e = v[j] - v[i];
        Vec2 w = p - v[i];
        // The clamp keeps the nearest point on the edge itself and off the endless line through
        // it. Distances stay squared until the return, which saves a root per edge.
        Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // An edge counts when p's height lies between its ends, the lower end included and the
        // upper one not, and p is to its left. The half-open range makes a ray through a shared
        // corner count once instead of twice; each crossing flips the sign, and an odd number
        // leaves it negative, which means inside.
        bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float Union(float a, float b) { return std::min(a, b); }
float SmoothStep01(float t) { return t * t * (3.0f - 2.0f * t); }

// The shape grown by k about the picture's centre, then moved by `offset` (distances stay true).
Sdf Scaled(Sdf shape, float k, Vec2 offset = Vec2(0.0f)) {
    // The point is taken back into the shape's own space, and the result is multiplied by k
    // because Paint reads it as a picture distance: at k = 1.25 an inner distance of 0.08 is 0.1
    // in the picture. Without that, edges and outlines would come out at the wrong width. k must
    // be above zero.
    return [shape = std::move(shape), k, offset](Vec2 p) { return shape((p - offset) / k) * k; };
}
float Subtract(float a, float b) { return std::max(a, -b); }

// Outer and inner corners alternate, starting straight up. Five points give ten corners 36 degrees
// apart, the even ones on the outer radius.
std::vector<Vec2> StarPoints(int points, float outer, float inner, Vec2 centre = Vec2(0.0f)) {
    std::vector<Vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        float a = std::numbers::pi_v<float> / 2 + static_cast<float>(i) * std::numbers::pi_v<float> / points;
        float r = i % 2 == 0 ? outer : inner;
        v.push_back(centre + Vec2(std::cos(a), std::sin(a)) * r);
    }
    return v;
}

// The outline runs inward from the shape's edge, so it never enlarges the silhouette. At width 0
// the outline colour is ignored and the layer is plain fill.
struct Layer {
    Sdf shape;
    Color fill;
    Color outline = Color::Clear;
    float outlineWidth = 0.0f;  // picture units
};

// Paints the layers bottom to top with one pixel of anti-aliasing at every edge.
std::shared_ptr<engine::Sprite> Paint(const char* name, int width, int height, const std::vector<Layer>& layers) {
    auto texture = engine::Texture2D::Create(width, height, Color::Clear);
    texture->name = name;
    // The size of one pixel in picture units. A 256 x 128 picture gets 1/64, so x runs from -2 to
    // 2 and y from -1 to 1. Both sides must be positive.
    const float unit = 2.0f / static_cast<float>(std::min(width, height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Sampling at pixel centres keeps the picture symmetric: in a 256-wide picture the
            // first column is at -1.992 and the last at 1.992. Row 0 gets the lowest y.
            Vec2 p{(static_cast<float>(x) + 0.5f - width * 0.5f) * unit, (static_cast<float>(y) + 0.5f - height * 0.5f) * unit};
            Color out = Color::Clear;
            for (const Layer& layer : layers) {
                float d = layer.shape(p) / unit;  // pixels
                // Coverage falls from 1 at half a pixel inside the edge to 0 at half a pixel
                // outside, and is 0.5 right on it.
                float outer = engine::Clamp01(0.5f - d);
                if (outer <= 0.0f) continue;
                // The same ramp, moved inward by the outline's width, separates outline from fill.
                // The heart's 0.1 at 96 pixels is 4.8 pixels, so the fill is pure from 5.3 pixels
                // inside.
                float inner = engine::Clamp01(0.5f - (d + layer.outlineWidth / unit));
                Color c = layer.outlineWidth > 0.0f ? Color::Lerp(layer.outline, layer.fill, inner) : layer.fill;
                float a = c.a * outer;
                // Straight-alpha "over".
                float oa = a + out.a * (1.0f - a);
                // Stored colours are not multiplied by alpha, hence the division: a half-covered
                // edge over an empty pixel keeps its full colour at alpha 0.5 instead of
                // darkening. The test avoids 0 / 0 where nothing is painted.
                if (oa > 0.0f) {
                    out.r = (c.r * a + out.r * out.a * (1.0f - a)) / oa;
                    out.g = (c.g * a + out.g * out.a * (1.0f - a)) / oa;
                    out.b = (c.b * a + out.b * out.a * (1.0f - a)) / oa;
                }
                out.a = oa;
            }
            texture->SetPixel(x, y, out);
        }
    }
    texture->Apply();
    return engine::Sprite::Create(texture);
}

const Color Outline{0.04f, 0.04f, 0.05f, 0.9f};

// Each layer list is in painting order, so a later layer covers the earlier ones; swapping two
// changes the picture.
HudSprites MakeSprites() {
    HudSprites s;

    std::vector<Vec2> heart;
    // i / 96 stops short of a full turn, so the last point does not repeat the first, which
    // Polygon could not take.
    for (int i = 0; i < 96; ++i) {
        float t = static_cast<float>(i) / 96.0f * 2.0f * std::numbers::pi_v<float>;
        // The sine is negative for half the turn. pow accepts that only because the exponent is a
        // whole number; a fractional one would give NaN.
        float hx = 16.0f * std::pow(std::sin(t), 3.0f);
        float hy = 13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t);
        // The curve is 32 wide and its lowest point is -17. Raising it by 2 and dividing by 19
        // puts the sides at about 0.84 and the tip at about -0.79, within the picture.
        heart.push_back(Vec2(hx, hy + 2.0f) / 19.0f);
    }
    s.heart = Paint("HUD heart", 96, 96,
                    {{[heart](Vec2 p) { return Polygon(p, heart); }, Color{0.9f, 0.16f, 0.18f, 1.0f}, Outline, 0.1f}});

    std::vector<Vec2> shield{{-0.78f, 0.78f}, {0.0f, 0.95f}, {0.78f, 0.78f}, {0.74f, 0.05f},
                             {0.45f, -0.55f}, {0.0f, -0.95f}, {-0.45f, -0.55f}, {-0.74f, 0.05f}};
    // Only the right half, for a lighter facet. Its points stay more than 0.1 inside the shield's
    // edge, so the facet does not cover the outline.
    std::vector<Vec2> shieldHalf{{0.0f, 0.8f}, {0.62f, 0.66f}, {0.6f, 0.08f}, {0.34f, -0.45f}, {0.0f, -0.78f}};
    s.shield = Paint("HUD shield", 96, 96,
                     {{[shield](Vec2 p) { return Polygon(p, shield); }, Color{0.24f, 0.52f, 0.95f, 1.0f}, Outline, 0.1f},
                      {[shieldHalf](Vec2 p) { return Polygon(p, shieldHalf); }, Color{0.45f, 0.7f, 1.0f, 1.0f}}});

    std::vector<Vec2> star = StarPoints(5, 0.98f, 0.42f, {0.0f, -0.04f});
    s.starActive = Paint("HUD star lit", 96, 96,
                         {{[star](Vec2 p) { return Polygon(p, star); }, Color{1.0f, 0.8f, 0.16f, 1.0f}, Outline, 0.12f}});
    // The same corners as the lit star, and outlines run inward, so the two pictures have one
    // silhouette and can be swapped without a jump.
    s.starInactive =
        Paint("HUD star unlit", 96, 96,
              {{[star](Vec2 p) { return Polygon(p, star); }, Color{0.12f, 0.12f, 0.14f, 0.55f},
                Color{0.75f, 0.75f, 0.78f, 0.85f}, 0.09f}});

    std::vector<Vec2> badgeStar = StarPoints(6, 0.5f, 0.28f, {0.0f, 0.02f});
    s.copBadge = Paint("HUD police badge", 128, 128,
                       {{[shield](Vec2 p) { return Polygon(p, shield); }, Color{0.12f, 0.25f, 0.62f, 1.0f}, Outline, 0.08f},
                        {[badgeStar](Vec2 p) { return Polygon(p, badgeStar); }, Color{1.0f, 0.82f, 0.25f, 1.0f},
                         Color{0.45f, 0.3f, 0.05f, 1.0f}, 0.05f}});

    s.gangSkull = Paint(
        "HUD gang skull", 128, 128,
        {{[](Vec2 p) { return Circle(p, Vec2(0.0f), 0.96f); }, Color{0.72f, 0.1f, 0.12f, 1.0f}, Outline, 0.07f},
         {[](Vec2 p) {
              // Cranium and jaw are joined before anything is cut out; otherwise the jaw would
              // fill the tooth gaps again. The red disc below shows through the holes.
              float head = Union(Circle(p, {0.0f, 0.12f}, 0.5f), Box(p, {0.0f, -0.38f}, {0.26f, 0.16f}, 0.06f));
              head = Subtract(head, Circle(p, {-0.2f, 0.08f}, 0.14f));
              head = Subtract(head, Circle(p, {0.2f, 0.08f}, 0.14f));
              head = Subtract(head, Polygon(p, {{0.0f, -0.05f}, {0.07f, -0.18f}, {-0.07f, -0.18f}}));
              head = Subtract(head, Box(p, {-0.09f, -0.42f}, {0.025f, 0.1f}));
              return Subtract(head, Box(p, {0.09f, -0.42f}, {0.025f, 0.1f}));
          },
          Color{0.96f, 0.94f, 0.88f, 1.0f}}});

    s.car = Paint("HUD car", 128, 96,
                  {{[](Vec2 p) {
                        float body = Box(p, {0.0f, -0.12f}, {1.15f, 0.26f}, 0.12f);
                        float cabin = Polygon(p, {{-0.62f, 0.1f}, {-0.32f, 0.5f}, {0.38f, 0.5f}, {0.7f, 0.1f}});
                        return Union(body, cabin);
                    },
                    Color{0.92f, 0.92f, 0.9f, 1.0f}, Outline, 0.08f},
                   {[](Vec2 p) {
                        // The panes stop at 0 and resume at 0.07, which leaves about three pixels
                        // of body colour as the pillar between them.
                        return Union(Polygon(p, {{-0.5f, 0.16f}, {-0.28f, 0.42f}, {0.0f, 0.42f}, {0.0f, 0.16f}}),
                                     Polygon(p, {{0.07f, 0.16f}, {0.07f, 0.42f}, {0.34f, 0.42f}, {0.56f, 0.16f}}));
                    },
                    Color{0.35f, 0.5f, 0.62f, 1.0f}},
                   {[](Vec2 p) { return Union(Circle(p, {-0.62f, -0.4f}, 0.24f), Circle(p, {0.62f, -0.4f}, 0.24f)); },
                    Color{0.15f, 0.15f, 0.16f, 1.0f}, Outline, 0.05f}});

    s.pistol = Paint("HUD pistol", 256, 128,
                     {{[](Vec2 p) {
                           float slide = Box(p, {0.35f, 0.42f}, {1.35f, 0.2f}, 0.04f);
                           float grip = Polygon(p, {{-0.6f, 0.3f}, {-0.05f, 0.3f}, {-0.32f, -0.9f}, {-0.95f, -0.82f}});
                           // The hole is cut before the guard joins the rest. It reaches up to
                           // 0.25 and the slide starts at 0.22, so cutting it from the whole
                           // pistol would nick the slide.
                           float guard = Subtract(Box(p, {0.12f, 0.05f}, {0.3f, 0.22f}, 0.14f),
                                                  Box(p, {0.12f, 0.1f}, {0.2f, 0.15f}, 0.1f));
                           return Union(Union(slide, grip), guard);
                       },
                       Color{0.82f, 0.83f, 0.86f, 1.0f}, Outline, 0.07f},
                      {[](Vec2 p) { return Box(p, {0.5f, 0.48f}, {1.05f, 0.035f}); }, Color{0.55f, 0.56f, 0.6f, 1.0f}}});

    const Color skin{0.93f, 0.76f, 0.6f, 1.0f};
    const Color knuckle{0.8f, 0.6f, 0.46f, 1.0f};
    // The fist fills the picture's height; it is drawn small and grown to fit.
    const float FistScale = 1.25f;
    // Grown and moved, the knuckles top out at about 0.81 and the wrist ends at about -1.01, just
    // past the lower edge. The three layers need the same scale and offset to stay aligned.
    const Vec2 FistOffset{0.0f, 0.2f};
    s.fists = Paint("HUD fists", 256, 128,
                    {{Scaled([](Vec2 p) {
                          // A clenched fist: the palm block, four knuckles on top, the thumb across.
                          float palm = Box(p, {0.0f, -0.1f}, {0.62f, 0.42f}, 0.18f);
                          // The knuckles stand 0.3 apart with a radius of 0.19, so they overlap
                          // into one bumpy edge.
                          for (int i = 0; i < 4; ++i) palm = Union(palm, Circle(p, {-0.45f + 0.3f * i, 0.3f}, 0.19f));
                          float wrist = Box(p, {0.0f, -0.75f}, {0.36f, 0.22f}, 0.06f);
                          return Union(palm, wrist);
                      }, FistScale, FistOffset),
                      skin, Outline, 0.07f},
                     {Scaled([](Vec2 p) { return Box(p, {-0.05f, -0.05f}, {0.5f, 0.1f}, 0.1f); }, FistScale, FistOffset), knuckle},
                     {Scaled([](Vec2 p) {
                          // A huge distance stands for an empty shape, so the first Union simply
                          // takes the first line. The lines fall at -0.3, 0 and 0.3, midway
                          // between the knuckles.
                          float lines = 1e9f;
                          for (int i = 0; i < 3; ++i) lines = Union(lines, Box(p, {-0.3f + 0.3f * i, 0.32f}, {0.015f, 0.14f}));
                          return lines;
                      }, FistScale, FistOffset),
                      Outline}});

    const Color wood{0.72f, 0.5f, 0.28f, 1.0f};
    s.bat = Paint("HUD bat", 256, 128,
                  {{[](Vec2 p) {
                        // Lying diagonally: a thin handle with a knob widening to the barrel.
                        const Vec2 a{-1.55f, -0.55f}, b{1.55f, 0.55f};
                        const Vec2 ab = b - a;
                        const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
                        // t runs from 0 at the knob to 1 at the barrel's end. The radius is 0.07
                        // up to t = 0.25, 0.15 at 0.55 and 0.23 from 0.85 on; the clamp is needed
                        // because the smooth step turns back outside 0..1.
                        const float r = 0.07f + 0.16f * SmoothStep01(std::clamp((t - 0.25f) / 0.6f, 0.0f, 1.0f));
                        float body = glm::length(p - (a + ab * t)) - r;
                        return Union(body, Circle(p, a, 0.12f));
                    },
                    wood, Outline, 0.06f},
                   {[](Vec2 p) {
                        // The grip follows the handle's line with a radius of 0.06 against the
                        // handle's 0.07, so it stays within the bat.
                        const Vec2 a{-1.45f, -0.52f}, b{-0.7f, -0.25f};
                        const Vec2 ab = b - a;
                        const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
                        return glm::length(p - (a + ab * t)) - 0.06f;
                    },
                    Color{0.15f, 0.12f, 0.1f, 1.0f}}});

    const Color steel{0.78f, 0.8f, 0.84f, 1.0f};
    const Color stock{0.55f, 0.34f, 0.18f, 1.0f};
    s.shotgun = Paint("HUD shotgun", 256, 128,
                      {{[](Vec2 p) {
                            float barrel = Box(p, {0.45f, 0.18f}, {1.45f, 0.08f}, 0.03f);
                            float pump = Box(p, {0.75f, 0.02f}, {0.42f, 0.08f}, 0.04f);
                            float body = Box(p, {-0.45f, 0.05f}, {0.35f, 0.16f}, 0.04f);
                            return Union(Union(barrel, pump), body);
                        },
                        steel, Outline, 0.06f},
                       {[](Vec2 p) {
                            // The pump's wooden part is the steel pump box made slightly smaller
                            // around the same centre, which leaves a steel rim; move both
                            // together.
                            return Union(Polygon(p, {{-0.8f, 0.15f}, {-0.8f, -0.1f}, {-1.85f, -0.55f}, {-1.85f, -0.05f}}),
                                         Box(p, {0.75f, 0.02f}, {0.38f, 0.06f}, 0.03f));
                        },
                        stock, Outline, 0.05f}});

    s.tommyGun = Paint("HUD tommy gun", 256, 128,
                       {{[](Vec2 p) {
                             float barrel = Box(p, {0.7f, 0.25f}, {1.0f, 0.07f}, 0.03f);
                             float body = Box(p, {-0.1f, 0.22f}, {0.55f, 0.15f}, 0.04f);
                             // The hub in the last layer shares this centre, so the two have to
                             // move together.
                             float drum = Circle(p, {0.05f, -0.18f}, 0.33f);
                             return Union(Union(barrel, body), drum);
                         },
                         steel, Outline, 0.06f},
                        {[](Vec2 p) {
                             float stockShape = Polygon(p, {{-0.6f, 0.3f}, {-0.6f, 0.05f}, {-1.8f, -0.35f}, {-1.8f, 0.1f}});
                             float grip = Polygon(p, {{0.75f, 0.18f}, {0.95f, 0.18f}, {0.9f, -0.35f}, {0.72f, -0.35f}});
                             float rear = Polygon(p, {{-0.45f, 0.1f}, {-0.25f, 0.1f}, {-0.35f, -0.45f}, {-0.55f, -0.42f}});
                             return Union(Union(stockShape, grip), rear);
                         },
                         stock, Outline, 0.05f},
                        {[](Vec2 p) { return Circle(p, {0.05f, -0.18f}, 0.12f); }, Color{0.45f, 0.46f, 0.5f, 1.0f}}});
    return s;
}

}  // namespace

// Each call paints a new sprite. Shapes and outline scale with `size`, which must be positive: the
// 0.05 outline is 6.4 pixels at 256 but only 0.8 at 32.
std::shared_ptr<engine::Sprite> PaintAppIcon(int size) {
    std::vector<Vec2> star = StarPoints(5, 0.5f, 0.21f, {0.0f, 0.3f});
    // Towers of the skyline: centre x, half width, top.
    struct Tower {
        float x, half, top;
    };
    const Tower towers[] = {{-0.68f, 0.14f, -0.3f}, {-0.42f, 0.12f, -0.05f}, {-0.16f, 0.13f, -0.38f},
                            {0.1f, 0.11f, -0.12f},  {0.36f, 0.15f, -0.26f},  {0.66f, 0.13f, -0.02f}};
    // The final max keeps only what lies inside the inner square. Its half size of 0.89 is the
    // background's 0.94 less the 0.05 outline, so the skyline leaves the rim visible.
    auto skyline = [towers](Vec2 p) {
        float d = Box(p, {0.0f, -0.78f}, {0.86f, 0.14f});
        for (const Tower& t : towers) {
            float bottom = -0.78f;
            // Box wants a centre and a half height, so the first tower, from -0.78 to -0.3,
            // becomes centre -0.54 and half 0.24. The feet end inside the ground strip, which
            // hides the joint.
            d = Union(d, Box(p, {t.x, (t.top + bottom) * 0.5f}, {t.half, (t.top - bottom) * 0.5f}));
        }
        // Cut to the square's rounded corners.
        return std::max(d, Box(p, Vec2(0.0f), Vec2(0.89f), 0.22f));
    };
    const float inset = 0.9f;
    return Paint("App icon", size, size,
                 {{[](Vec2 p) { return Box(p, Vec2(0.0f), Vec2(0.94f), 0.26f); }, Color{0.1f, 0.15f, 0.3f, 1.0f},
                   Outline, 0.05f},
                  {[inset](Vec2 p) { return Box(p, {0.0f, -0.5f}, {inset, 0.4f}, 0.2f); }, Color{0.16f, 0.28f, 0.5f, 1.0f}},
                  {skyline, Color{0.05f, 0.06f, 0.1f, 1.0f}},
                  {[star](Vec2 p) { return Polygon(p, star); }, Color{1.0f, 0.8f, 0.16f, 1.0f}, Outline, 0.05f}});
}

// The first call pays for painting the whole set. Later calls return the same object, which lasts
// until the program ends, so the reference may be kept.
const HudSprites& GetHudSprites() {
    static const HudSprites sprites = MakeSprites();
    return sprites;
}

}  // namespace content
