#pragma once
// Deterministic 2D gradient noise for procedural variation (city layout jitter, camera shake,
// flicker). Improved Perlin noise: a fixed 256-entry permutation table (so every platform and
// run gives the same field), quintic fade 6t^5 - 15t^4 + 10t^3, and the eight gradients
// (+-1, +-1), (+-1, 0), (0, +-1). The raw value lies in [-1, 1] and is mapped to [0, 1].
//
// Properties: exactly 0.5 at every integer lattice point; smooth (continuous first and second
// derivatives); repeats every 256 units on each axis; non-finite input returns 0.5.

namespace engine {

// Noise value in [0, 1] at (x, y).
float PerlinNoise(float x, float y);

}  // namespace engine
