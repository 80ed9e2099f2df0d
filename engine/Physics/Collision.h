#pragma once
// What a contact call receives: the other collider and body, up to four contact points, the
// relative velocity and the impulse the solver applied in the step. Everything is seen from the
// receiver's side: normals point from the other collider towards the receiver's, the impulse is
// the one applied to the receiver, and the relative velocity is the other's velocity minus the
// receiver's at the first contact point, taken before the step (the speed of the impact).
#include <array>
#include <cstddef>

#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"

namespace engine {

class Collider;
class Rigidbody;
class Object;

struct ContactPoint {
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float separation = 0.0f;  // negative while the shapes overlap
};

struct Collision {
    static constexpr int MaxContacts = 4;

    Ref<Collider> collider;      // the other collider
    Ref<Rigidbody> rigidbody;    // the other collider's body, empty for a static collider
    Ref<Collider> thisCollider;  // the receiver's own collider of the pair
    Vec3 relativeVelocity{0.0f};
    Vec3 impulse{0.0f};
    int contactCount = 0;
    std::array<ContactPoint, MaxContacts> contacts{};

    const ContactPoint& GetContact(int index) const {
        return contacts[static_cast<size_t>(index < 0 ? 0 : (index >= MaxContacts ? MaxContacts - 1 : index))];
    }
    // The other collider's object (null once it is gone).
    Object* GetObject() const;
};

}  // namespace engine
