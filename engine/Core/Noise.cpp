/*
 * Computes smooth 2D noise from a fixed table of shuffled bytes. PerlinNoise splits each
 * coordinate into a lattice cell and an offset inside it, hashes the four corners of the cell to
 * gradients, and blends the corner values with the faded offsets. Nothing is kept between calls,
 * so equal inputs give equal results.
 */
#include "engine/Core/Noise.h"

#include <cmath>

// Same float results on every platform: no fused multiply-add (GCC in ISO mode never fuses).
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace engine {

namespace {

constexpr unsigned char Permutation[256] = {
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225,
    140, 36, 103, 30, 69, 142, 8, 99, 37, 240, 21, 10, 23, 190, 6, 148,
    247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32,
    57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175,
    74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122,
    60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54,
    65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169,
    200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64,
    52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212,
    207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213,
    119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9,
    129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104,
    218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241,
    81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157,
    184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93,
    222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180,
};

// The mask wraps the index, so xi + 1 = 256 lands on entry 0 and the field joins up with itself
// where it repeats.
int Hash(int i) { return Permutation[i & 255]; }

float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float Mix(float a, float b, float t) { return a + t * (b - a); }

// Dot product of the gradient picked by the low three hash bits with the offset from that corner.
float Gradient(int hash, float x, float y) {
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}

// Lattice cell index in [0, 256) and the offset inside the cell. Works in double so large or
// negative coordinates neither overflow an int nor lose the fraction early.
int Cell(float v, float& fraction) {
    double f = std::floor(double(v));
    fraction = float(double(v) - f);
    // Floored remainder, so negatives stay in range: v = -0.25 gives f = -1, fraction 0.75 and
    // index -1 + 256 = 255.
    return int(f - 256.0 * std::floor(f / 256.0));
}

}  // namespace

float PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    float fx, fy;
    int xi = Cell(x, fx);
    int yi = Cell(y, fy);
    float u = Fade(fx);
    float v = Fade(fy);
    // Hashing x before adding y keeps (1, 2) and (2, 1) apart: 160 + 2 against 137 + 1. The sum
    // can reach 510, which the next Hash masks.
    int a = Hash(xi) + yi;
    int b = Hash(xi + 1) + yi;
    float n00 = Gradient(Hash(a), fx, fy);
    float n10 = Gradient(Hash(b), fx - 1.0f, fy);
    float n01 = Gradient(Hash(a + 1), fx, fy - 1.0f);
    float n11 = Gradient(Hash(b + 1), fx - 1.0f, fy - 1.0f);
    float n = Mix(Mix(n00, n10, u), Mix(n01, n11, u), v);
    // n = -0.5 becomes 0.25; the clamp below keeps rounding from leaving [0, 1].
    float r = (n + 1.0f) * 0.5f;
    return r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
}

}  // namespace engine
