#pragma once
// A headless scene with a physics world, stepped one fixed step per frame (frames of exactly
// the fixed dt), and builders for the few objects a physics test needs.
#include <string>

#include "engine/Core/Object.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CapsuleCollider.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/MeshCollider.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Physics/SphereCollider.h"
#include "support/SceneFixture.h"
#include "support/SolidBox.h"

namespace physics_test {

class PhysicsFixture : public testing_support::SceneFixture {
protected:
    // Step length in seconds, so 50 steps make one simulated second.
    static constexpr float Dt = 0.02f;

    void SetUp() override {
        SceneFixture::SetUp();
        engine::Physics::ResetSettings();
    }
    // Settings are changed through static calls and so outlive the scene. Resetting here as well
    // keeps a test's gravity or trigger default from reaching the next one.
    void TearDown() override {
        SceneFixture::TearDown();
        engine::Physics::ResetSettings();
    }

    // Looked up on each call, not stored, so it follows the scene that GetScene returns.
    engine::PhysicsWorld& World() { return engine::PhysicsWorld::Of(GetScene()); }
    // Frames of one fixed step each.
    void Steps(int n) { Step(n, Dt); }

    engine::Object* StaticBox(const std::string& name, const engine::Vec3& pos, const engine::Vec3& size,
                              const engine::Quat& rot = engine::QuatIdentity()) {
        return testing_support::SolidBox(GetScene(), name.c_str(), pos, size, nullptr, &rot);
    }
    engine::Object* Ground(float topY = 0.0f, float size = 100.0f) {
        return StaticBox("Ground", engine::Vec3(0, topY - 0.5f, 0), engine::Vec3(size, 1, size));
    }
    engine::Rigidbody* DynamicBox(const std::string& name, const engine::Vec3& pos, const engine::Vec3& size,
                                  float mass = 1.0f) {
        engine::Object* o = testing_support::SolidBox(GetScene(), name.c_str(), pos, size);
        auto* rb = o->AddComponent<engine::Rigidbody>();
        rb->SetMass(mass);
        return rb;
    }
    engine::Rigidbody* DynamicSphere(const std::string& name, const engine::Vec3& pos, float radius, float mass = 1.0f) {
        engine::Object* o = Create(name.c_str());
        o->GetTransform().SetPosition(pos);
        o->AddComponent<engine::SphereCollider>(radius);
        auto* rb = o->AddComponent<engine::Rigidbody>();
        rb->SetMass(mass);
        return rb;
    }
};

// The name of a hit's object, or "" for none.
inline std::string NameOf(const engine::RaycastHit& h) { return h.object ? h.object->Name() : std::string(); }

}  // namespace physics_test
