/*
 * Runs particle effects on the CPU. Simulate first ages and moves the living particles, then
 * advances the emission clock and hands each stretch of it to EmitWindow, which fires bursts and
 * the steady rate through EmitOne. Two flags drive this: emitting_ allows new particles, while
 * playing_ stays set after a one-shot's emission ends until its last particle dies. Settings are
 * public fields that may hold bad values, so many are checked or clamped where they are read.
 */
#include "engine/Rendering/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Transform.h"
#include "engine/Rendering/Detail/RenderRegistry.h"

namespace engine {
namespace {
float Finite(float v, float fallback) {
    return IsFinite(v) ? v : fallback;
}
}  // namespace

// A non-finite min reads as 0 and a non-finite max as min. Equal ends return without drawing a
// random number, so constants do not advance the sequence.
float MinMax::Sample(Random& rng) const {
    float a = Finite(min, 0.0f), b = Finite(max, a);
    return a == b ? a : rng.Range(a, b);
}

void ParticleSystem::Awake() {
    // A stream of its own, so effects never shift the game's random sequence; the same
    // order of creation gives the same particles.
    static std::uint64_t created = 0;
    // Overwrites a seed given through SetSeed before Awake.
    rng_.Seed((++created * 0x9E3779B97F4A7C15ull) ^ GetObject().Id());
}

void ParticleSystem::OnEnable() {
    detail::RenderRegistry::Get().particles.Add(this);
    detail::RenderRegistry::EnsureEffectsStepper();
    // Leaves the children alone: each system follows its own playOnAwake when it is enabled.
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    detail::RenderRegistry::Get().particles.Remove(this);
    Stop(false, ParticleStop::StopEmittingAndClear);
}

float ParticleSystem::Duration() const {
    return Clamp(Finite(duration, 5.0f), 0.01f, 3600.0f);
}
int ParticleSystem::MaxParticles() const {
    return std::clamp(maxParticles, 0, 100000);
}

bool ParticleSystem::IsEmitting() const {
    return playing_ && emitting_;
}

std::vector<ParticleSystem*> ParticleSystem::Systems(bool withChildren) {
    if (!withChildren) return {this};
    return GetObject().GetComponentsInChildren<ParticleSystem>(true);
}

// Systems already emitting are skipped, so a repeated call does not restart their cycle. Others
// begin a new cycle but keep the particles still alive.
void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* s : Systems(withChildren)) {
        if (s->playing_ && s->emitting_) continue;
        s->playing_ = true;
        s->emitting_ = true;
        s->time_ = 0.0f;
        s->delay_ = std::max(s->startDelay.Sample(s->rng_), 0.0f);
        s->rateAccumulator_ = 0.0f;
        s->distanceAccumulator_ = 0.0f;
        s->hasLastPosition_ = false;
    }
}

void ParticleSystem::Stop(bool withChildren, ParticleStop behaviour) {
    for (ParticleSystem* s : Systems(withChildren)) {
        s->playing_ = false;
        s->emitting_ = false;
        if (behaviour == ParticleStop::StopEmittingAndClear) s->particles_.clear();
    }
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* s : Systems(withChildren)) s->particles_.clear();
}

void ParticleSystem::Restart(bool withChildren) {
    for (ParticleSystem* s : Systems(withChildren)) {
        s->particles_.clear();
        // Play skips systems that are emitting, so both flags must be cleared first.
        s->playing_ = false;
        s->emitting_ = false;
    }
    Play(withChildren);
}

void ParticleSystem::Emit(int count) {
    count = std::clamp(count, 0, MaxParticles());
    for (int i = 0; i < count; ++i) EmitOne();
}

// Adds one particle, or none when the system is full. Position and direction are chosen in the
// object's space and converted afterwards if particles live in world space.
void ParticleSystem::EmitOne() {
    if (static_cast<int>(particles_.size()) >= MaxParticles()) return;
    float r = std::max(Finite(shapeRadius, 1.0f), 0.0f);
    Vec3 pos(0.0f), dir(0.0f, 0.0f, 1.0f);
    switch (shape) {
        case ParticleShape::Point:
            break;
        case ParticleShape::Sphere:
            dir = rng_.OnUnitSphere();
            // The cube root spreads particles evenly through the volume. Half the radius encloses
            // one eighth of it, and a draw of 0.125 gives just that half.
            pos = dir * (r * std::cbrt(rng_.NextFloat01()));
            break;
        case ParticleShape::Hemisphere:
            dir = rng_.OnUnitSphere();
            if (dir.z < 0.0f) dir.z = -dir.z;
            pos = dir * (r * std::cbrt(rng_.NextFloat01()));
            break;
        case ParticleShape::Cone: {
            Vec2 d = rng_.InsideUnitCircle();
            float angle = Clamp(Finite(shapeAngle, 25.0f), 0.0f, 89.0f) * Deg2Rad;
            pos = Vec3(d.x * r, d.y * r, 0.0f);
            // The tilt grows with the distance from the axis: the centre of the disc emits
            // straight ahead and the rim at the full angle. The 89 degree limit keeps the z part
            // positive.
            dir = SafeNormalize(Vec3(d.x * std::sin(angle), d.y * std::sin(angle), std::cos(angle)),
                                Vec3Forward());
            break;
        }
        case ParticleShape::Box: {
            Vec3 size = IsFinite(shapeBoxSize) ? glm::abs(shapeBoxSize) : Vec3(1.0f);
            pos = Vec3(rng_.Range(-0.5f, 0.5f) * size.x, rng_.Range(-0.5f, 0.5f) * size.y,
                       rng_.Range(-0.5f, 0.5f) * size.z);
            break;
        }
        case ParticleShape::Circle: {
            Vec2 d = rng_.InsideUnitCircle();
            pos = Vec3(d.x * r, d.y * r, 0.0f);
            dir = SafeNormalize(Vec3(d.x, d.y, 0.0f), Vec3Right());
            break;
        }
    }
    // Replaces the direction only; the position still comes from the shape.
    if (randomDirection) dir = rng_.OnUnitSphere();
    Particle p{};
    if (space == ParticleSpace::World) {
        const Transform& t = GetTransform();
        p.position = t.TransformPoint(pos);
        dir = t.TransformDirection(dir);
    } else {
        p.position = pos;
    }
    p.velocity = dir * startSpeed.Sample(rng_);
    p.age = 0.0f;
    // The floor keeps SizeOf and ColorOf from dividing by zero.
    p.lifetime = std::max(startLifetime.Sample(rng_), 0.001f);
    p.startSize = std::max(startSize.Sample(rng_), 0.0f);
    p.rotation = startRotation.Sample(rng_);
    p.angularVelocity = angularVelocity.Sample(rng_);
    p.startColor = Color::Lerp(startColor, startColor2, rng_.NextFloat01());
    if (!IsFinite(p.position) || !IsFinite(p.velocity)) return;
    particles_.push_back(p);
}

void ParticleSystem::EmitWindow(float from, float to) {
    float dur = Duration();
    for (const ParticleBurst& b : bursts) {
        float start = Finite(b.time, 0.0f);
        float interval = std::max(Finite(b.interval, 0.01f), 0.001f);
        int cycles = std::max(b.cycles, 0);
        float k0 = std::max(0.0f, std::ceil((from - start) / interval));
        // A burst fires once per cycle time inside [from, to).
        for (int k = static_cast<int>(k0), n = 0; n < 100000; ++k, ++n) {
            if (cycles > 0 && k >= cycles) break;
            float at = start + static_cast<float>(k) * interval;
            if (at >= to || at >= dur) break;
            if (at < from) continue;
            if (b.probability < 1.0f && !rng_.Chance(b.probability)) continue;
            Emit(std::clamp(b.count, 0, 100000));
        }
    }
    float rate = Clamp(Finite(rateOverTime, 0.0f), 0.0f, 10000.0f);
    // Carries the fraction over to later windows. At 10 per second and 60 steps per second each
    // step adds about 0.167, so a particle appears roughly every sixth step.
    rateAccumulator_ += rate * (to - from);
    int n = static_cast<int>(rateAccumulator_);
    rateAccumulator_ -= static_cast<float>(n);
    for (int i = 0; i < n; ++i) EmitOne();
}

void ParticleSystem::Simulate(float dt) {
    if (!IsFinite(dt) || dt <= 0.0f) return;
    const Transform& t = GetTransform();
    Vec3 gravity = Vec3(0.0f, -Gravity * Finite(gravityModifier, 0.0f), 0.0f);
    // Local particles keep their velocity in the object's space, so world down has to be expressed
    // there too.
    if (space == ParticleSpace::Local) gravity = t.InverseTransformDirection(gravity);
    // With drag 2 and dt 0.1 particles keep 0.8 of their speed. The outer max stops them on a long
    // step instead of reversing them.
    float keep = std::max(0.0f, 1.0f - std::max(Finite(drag, 0.0f), 0.0f) * dt);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // Fills the gap with the last particle, so removal is cheap but the order changes. `i`
            // stays put because the particle moved here has not been stepped yet.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        ++i;
    }

    if (playing_ && emitting_) {
        float remaining = dt;
        // Time left after the delay still counts: a delay of 0.05 and a dt of 0.08 leave 0.03 for
        // emission.
        if (delay_ > 0.0f) {
            float d = std::min(delay_, remaining);
            delay_ -= d;
            remaining -= d;
        }
        float dur = Duration();
        // Splits the step at cycle ends. With a duration of 1, time_ at 0.9 and dt 0.3 the windows
        // are 0.9 to 1 and 0 to 0.2, so bursts at the start of the next cycle are not missed. The
        // guard limits the work for a huge dt.
        for (int guard = 0; remaining > 0.0f && emitting_ && guard < 1000; ++guard) {
            float step = std::min(remaining, dur - time_);
            EmitWindow(time_, time_ + step);
            time_ += step;
            remaining -= step;
            if (time_ >= dur) {
                if (looping) {
                    time_ = 0.0f;
                } else {
                    time_ = dur;
                    emitting_ = false;
                }
            }
        }
        float perMetre = Clamp(Finite(rateOverDistance, 0.0f), 0.0f, 10000.0f);
        Vec3 here = t.Position();
        // The first step after Play only records the position, so movement made while stopped
        // emits nothing.
        if (perMetre > 0.0f && hasLastPosition_) {
            distanceAccumulator_ += glm::distance(here, lastPosition_) * perMetre;
            // Whatever exceeds the cap, and the fraction, stays in the accumulator for later
            // steps.
            int n = static_cast<int>(std::min(distanceAccumulator_, 100000.0f));
            distanceAccumulator_ -= static_cast<float>(n);
            for (int i = 0; i < n; ++i) EmitOne();
        }
        lastPosition_ = here;
        hasLastPosition_ = true;
    }
    // A finished one-shot system stops playing once its last particle is gone.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    return space == ParticleSpace::World ? p.position : GetTransform().TransformPoint(p.position);
}

float ParticleSystem::SizeOf(const Particle& p) const {
    return std::max(p.startSize * sizeOverLifetime.Evaluate(p.age / p.lifetime), 0.0f);
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    return p.startColor * colorOverLifetime.Evaluate(p.age / p.lifetime);
}

// Starts as a point at the object's position, which is what remains when there are no particles.
// The box first takes in the particle centres and is then widened by the largest size among them.
Bounds ParticleSystem::GetBounds() const {
    Bounds b(GetTransform().Position(), Vec3(0.0f));
    float size = 0.0f;
    for (const Particle& p : particles_) {
        b.Encapsulate(WorldPosition(p));
        size = std::max(size, SizeOf(p));
    }
    float stretch =
        renderMode == ParticleRenderMode::Stretched ? std::max(Finite(lengthScale, 1.0f), 1.0f) : 1.0f;
    b.Expand(size * stretch);
    return b;
}

}  // namespace engine
