#pragma once
// Colour gradients and scalar curves over a normalised time 0..1 (a line's length, a trail's
// age, a particle's life). Keys are kept sorted by time; values between keys are interpolated
// linearly and held flat beyond the first and last key. A gradient has separate colour and
// alpha keys, so "the same colour fading to transparent" is one colour key and two alpha keys.
#include <vector>

#include "engine/Core/Math.h"

namespace engine {

class Gradient {
public:
    struct ColorKey {
        float time;
        Color color;  // alpha ignored
    };
    struct AlphaKey {
        float time;
        float alpha;
    };

    // Opaque white.
    Gradient();
    // From `start` at 0 to `end` at 1, colour and alpha.
    static Gradient TwoColor(const Color& start, const Color& end);
    static Gradient Constant(const Color& c) { return TwoColor(c, c); }

    // Times are clamped to [0,1]; non-finite keys are dropped. An empty list keeps the old keys.
    void SetKeys(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas);
    const std::vector<ColorKey>& ColorKeys() const { return colors_; }
    const std::vector<AlphaKey>& AlphaKeys() const { return alphas_; }

    Color Evaluate(float t) const;

private:
    std::vector<ColorKey> colors_;
    std::vector<AlphaKey> alphas_;
};

class Curve {
public:
    struct Key {
        float time;
        float value;
    };
    Curve() : keys_{{0.0f, 1.0f}} {}
    static Curve Constant(float v) { return Curve({{0.0f, v}}); }
    static Curve Linear(float start, float end) { return Curve({{0.0f, start}, {1.0f, end}}); }
    explicit Curve(std::vector<Key> keys);

    float Evaluate(float t) const;
    const std::vector<Key>& Keys() const { return keys_; }

private:
    std::vector<Key> keys_;
};

}  // namespace engine
