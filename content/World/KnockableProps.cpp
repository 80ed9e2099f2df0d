/*
 * Picks out the prop kinds a car can topple and fits each with a held body, a mass and the
 * behaviour that reacts to the hit.
 */
#include "content/World/KnockableProps.h"

#include "content/World/GameLayers.h"
#include "engine/Core/Object.h"
#include "engine/Physics/Rigidbody.h"
#include "game/World/Props/KnockableProp.h"

namespace content {

bool IsKnockable(PropKind kind) {
    switch (kind) {
        case PropKind::Lamp:
        case PropKind::Bench:
        case PropKind::Hydrant:
        case PropKind::Bin: return true;
        default: return false;
    }
}

float KnockedPropMass(PropKind kind) {
    switch (kind) {
        case PropKind::Lamp: return 90.0f;
        case PropKind::Bench: return 45.0f;
        case PropKind::Hydrant: return 70.0f;
        case PropKind::Bin: return 18.0f;
        default: return 50.0f;
    }
}

void MakeKnockable(engine::Object& prop, PropKind kind) {
    auto* body = prop.AddComponent<engine::Rigidbody>();
    // A kinematic body ignores forces and gravity, so the prop stands still, and the mass set next
    // matters only once the body is made dynamic.
    body->SetKinematic(true);
    body->SetMass(KnockedPropMass(kind));
    auto* knock = prop.AddComponent<game::KnockableProp>();
    // Cars knock them over, by their bodies or their hitboxes; people walk into them.
    knock->hitLayers = GameLayers::Mask({GameLayers::Vehicle, GameLayers::VehicleHitbox});
}

}  // namespace content
