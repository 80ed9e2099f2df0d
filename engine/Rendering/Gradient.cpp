/*
 * Samples piecewise-linear keys for gradients and curves through one shared template. Both classes
 * filter, clamp and sort keys when they are stored, so lookup can assume at least one key and
 * ascending times in 0..1. A gradient runs the lookup twice, once per key list, and joins the
 * results into one colour.
 */
#include "engine/Rendering/Gradient.h"

#include <algorithm>

namespace engine {
namespace {

template <typename K, typename F>
auto Sample(const std::vector<K>& keys, float t, F value) -> decltype(value(keys[0])) {
    // The early returns leave t strictly between the first and last key, so the loop finds a pair
    // to blend.
    if (keys.size() == 1 || !(t > keys.front().time)) return value(keys.front());
    if (t >= keys.back().time) return value(keys.back());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const K& a = keys[i - 1];
            const K& b = keys[i];
            float span = b.time - a.time;
            // Keys 10 at 0.2 and 30 at 0.6, read at 0.3, give f = 0.25 and a result of 15.
            float f = span > 0.0f ? (t - a.time) / span : 1.0f;
            return value(a) + (value(b) - value(a)) * f;
        }
    }
    return value(keys.back());
}

}  // namespace

Gradient::Gradient() : colors_{{0.0f, Color::White}}, alphas_{{0.0f, 1.0f}} {}

Gradient Gradient::TwoColor(const Color& start, const Color& end) {
    Gradient g;
    g.SetKeys({{0.0f, start}, {1.0f, end}}, {{0.0f, start.a}, {1.0f, end.a}});
    return g;
}

void Gradient::SetKeys(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas) {
    // Non-finite times must go before sorting, because NaN breaks the ordering the sort needs. A
    // colour key's alpha is not checked, as Evaluate never reads it.
    std::erase_if(colors, [](const ColorKey& k) {
        return !IsFinite(k.time) || !IsFinite(Vec3(k.color.r, k.color.g, k.color.b));
    });
    std::erase_if(alphas, [](const AlphaKey& k) { return !IsFinite(k.time) || !IsFinite(k.alpha); });
    for (auto& k : colors) k.time = Clamp01(k.time);
    for (auto& k : alphas) k.time = Clamp01(k.time);
    auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    // Stable order lets two keys share a time as a hard step: the earlier one ends the blend
    // before it, the later one starts the blend after it.
    std::stable_sort(colors.begin(), colors.end(), byTime);
    std::stable_sort(alphas.begin(), alphas.end(), byTime);
    // Each list is replaced on its own, and an empty one is ignored, so neither can become empty.
    if (!colors.empty()) colors_ = std::move(colors);
    if (!alphas.empty()) alphas_ = std::move(alphas);
}

Color Gradient::Evaluate(float t) const {
    // Infinity also reads as the start, not the end.
    if (!IsFinite(t)) t = 0.0f;
    t = Clamp01(t);
    Vec3 rgb = Sample(colors_, t, [](const ColorKey& k) { return Vec3(k.color.r, k.color.g, k.color.b); });
    float a = Sample(alphas_, t, [](const AlphaKey& k) { return k.alpha; });
    return {rgb.x, rgb.y, rgb.z, a};
}

Curve::Curve(std::vector<Key> keys) {
    std::erase_if(keys, [](const Key& k) { return !IsFinite(k.time) || !IsFinite(k.value); });
    for (auto& k : keys) k.time = Clamp01(k.time);
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    // With no usable key the curve is a constant 1, like the default constructor.
    if (keys.empty()) keys.push_back({0.0f, 1.0f});
    keys_ = std::move(keys);
}

float Curve::Evaluate(float t) const {
    if (!IsFinite(t)) t = 0.0f;
    return Sample(keys_, Clamp01(t), [](const Key& k) { return k.value; });
}

}  // namespace engine
