#pragma once
// Particles simulated on the CPU: muzzle flashes, smoke, sparks, blood, flames. A system plays
// for `duration` seconds (again and again when looping), emitting `rateOverTime` particles
// per second, `rateOverDistance` per metre its object moves, and the listed bursts. Each
// particle starts on the emitter's shape with random start values from the given ranges,
// falls with gravityModifier x 9.81 m/s^2, slows with `drag` (fraction of speed lost per
// second), and changes size (sizeOverLifetime, a multiplier) and colour (colorOverLifetime,
// multiplied in) over its life. Shapes emit along the object's forward axis (z).
// Particles live in world space (they stay where they were emitted) or in the object's local
// space (they move with it). Systems step once per frame after LateUpdate with game time (or
// real time with useUnscaledTime); disabling a system stops and clears it. Play, Stop, Clear
// and Restart reach the systems on child objects too unless told otherwise.
// Values are clamped when read: duration 0.01..3600 s, lifetimes >= 0.001 s, rates 0..10000,
// maxParticles 0..100000, drag >= 0.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Random.h"
#include "engine/Rendering/Bounds.h"
#include "engine/Rendering/Gradient.h"
#include "engine/Rendering/Material.h"

namespace engine {

namespace detail {
template <typename T>
class SlotList;
}

// A value picked uniformly between min and max (equal for a constant).
struct MinMax {
    float min = 1.0f;
    float max = 1.0f;
    MinMax() = default;
    MinMax(float v) : min(v), max(v) {}
    MinMax(float a, float b) : min(a), max(b) {}
    float Sample(Random& rng) const;
};

enum class ParticleShape { Point, Sphere, Hemisphere, Cone, Box, Circle };
enum class ParticleSpace { World, Local };
enum class ParticleRenderMode {
    Billboard,   // faces the camera
    Stretched,   // stretched along the velocity (sparks, tracer bits)
    Horizontal,  // lies flat, facing up (puddles, ground dust)
};
enum class ParticleStop { StopEmitting, StopEmittingAndClear };

struct ParticleBurst {
    float time = 0.0f;  // seconds into the cycle
    int count = 10;
    int cycles = 1;  // 0: every `interval` seconds for the rest of the cycle
    float interval = 0.01f;
    float probability = 1.0f;
};

struct Particle {
    Vec3 position;  // world or local, as the system's space
    Vec3 velocity;
    float age;
    float lifetime;
    float startSize;
    float rotation;         // degrees, in the view plane
    float angularVelocity;  // degrees per second
    Color startColor;
};

class ParticleSystem : public Component {
public:
    static constexpr float Gravity = 9.81f;

    // Main
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    MinMax startDelay{0.0f};
    MinMax startLifetime{5.0f};
    MinMax startSpeed{5.0f};
    MinMax startSize{1.0f};
    MinMax startRotation{0.0f};
    MinMax angularVelocity{0.0f};
    Color startColor = Color::White;
    Color startColor2 = Color::White;  // start colours are picked between the two
    float gravityModifier = 0.0f;
    float drag = 0.0f;
    ParticleSpace space = ParticleSpace::World;
    int maxParticles = 1000;
    // Emission
    float rateOverTime = 10.0f;
    float rateOverDistance = 0.0f;
    std::vector<ParticleBurst> bursts;
    // Shape (in the object's space; emits along +z)
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25.0f;  // cone half-angle, degrees
    float shapeRadius = 1.0f;
    Vec3 shapeBoxSize{1.0f, 1.0f, 1.0f};
    bool randomDirection = false;
    // Over the particle's life (0 = born, 1 = dies)
    Curve sizeOverLifetime = Curve::Constant(1.0f);
    Gradient colorOverLifetime;
    // Drawing. Null material: alpha-blended soft dots.
    std::shared_ptr<Material> material;
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    float lengthScale = 2.0f;  // stretched: length = size x lengthScale + speed x velocityScale
    float velocityScale = 0.0f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStop behaviour = ParticleStop::StopEmitting);
    void Clear(bool withChildren = true);
    // Clear, then play from the start.
    void Restart(bool withChildren = true);
    // Emits particles at once, playing or not.
    void Emit(int count);
    // Advances the system by dt seconds (the frame loop calls this; tests may too).
    void Simulate(float dt);

    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const;
    // Playing or still showing particles.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float PlaybackTime() const { return time_; }
    const std::vector<Particle>& Particles() const { return particles_; }
    // Particle position in world space.
    Vec3 WorldPosition(const Particle& p) const;
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;
    Bounds GetBounds() const;

    void SetSeed(std::uint64_t seed) { rng_.Seed(seed); }

private:
    friend class detail::SlotList<ParticleSystem>;
    std::vector<ParticleSystem*> Systems(bool withChildren);
    void EmitOne();
    void EmitWindow(float from, float to);
    float Duration() const;
    int MaxParticles() const;

    std::vector<Particle> particles_;
    Random rng_;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0.0f;
    float delay_ = 0.0f;
    float rateAccumulator_ = 0.0f;
    float distanceAccumulator_ = 0.0f;
    Vec3 lastPosition_{0.0f};
    bool hasLastPosition_ = false;
    int renderSlot_ = -1;
};

}  // namespace engine
