#pragma once
// A bare Bullet world holding a copy of a scene's physics: every static collider, every body
// with its mass, shape, pose and velocity, every character capsule as a static object swept
// once a step, and one plain ray a step for every wheel collider. Nothing of ours runs on top
// (no layer matrix, no contact tracking, no interpolation, no wheel forces): the reference that
// benchmarks hold PhysicsWorld's per-frame cost against, for the same bodies.
#include <memory>

namespace engine {

class PhysicsWorld;

class PhysicsBaseline {
public:
    // Copies what the world holds now; the shapes are shared, so the world must outlive this.
    explicit PhysicsBaseline(PhysicsWorld& world);
    ~PhysicsBaseline();
    PhysicsBaseline(const PhysicsBaseline&) = delete;
    PhysicsBaseline& operator=(const PhysicsBaseline&) = delete;

    // Advances by dt in fixed steps of `fixedStep` (at most 8 a call), as the engine does.
    void Advance(float dt, float fixedStep);
    int DynamicBodies() const;
    int StaticObjects() const;
    int Sweeps() const;
    int WheelRays() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
