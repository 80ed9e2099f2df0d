/*
 * Turns a held primary input into timed blows that each damage at most one target. OnPrimary must
 * go through CanUse, because Swing reads data_ without checking it; Swing then sweeps a sphere
 * along the owner camera's view, or the weapon's own forward axis without a camera.
 */
#include "game/NPC/NpcMeleeWeapon.h"

#include <algorithm>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Physics/Physics.h"
#include "engine/Rendering/Camera.h"
#include "game/Core/IDamageable.h"

namespace game {

bool NpcMeleeWeapon::CanUse() const {
    return data_ && engine::Time::GameTime() >= nextSwingTime_;
}

void NpcMeleeWeapon::OnPrimary(bool held) {
    if (held && CanUse()) Swing();
}

void NpcMeleeWeapon::Swing() {
    const float now = engine::Time::GameTime();
    // Set before the sweep, so a blow that misses costs the full interval too.
    nextSwingTime_ = now + data_->FireInterval();
    const engine::Camera* cam = ownerCamera_.Get();
    const engine::Transform& aim = cam ? cam->GetTransform() : GetTransform();
    const engine::Vec3 origin = aim.Position();
    const engine::Vec3 direction = aim.Forward();
    if (data_->fireSfx) engine::AudioSource::PlayClipAtPoint(data_->fireSfx, origin, 1.0f);

    const float radius = std::clamp(WeaponData::FiniteOr(hitRadius, 0.3f), 0.05f, 1.0f);
    const engine::Transform* owner = OwnerRoot();
    const std::vector<engine::RaycastHit> hits = engine::Physics::SphereCastAll(
        origin, radius, direction, data_->Range(), data_->hitMask, engine::QueryTriggerInteraction::Ignore);
    for (const engine::RaycastHit& h : hits) {
        engine::Object* struck = h.object.Get();
        // The sweep starts at the owner, so his own body parts are passed over.
        if (!struck || (owner && struck->GetTransform().IsChildOf(owner))) continue;
        IDamageable* target = FindDamageable(*struck);
        if (!target) return;  // a wall or a prop stops the blow
        DamageInfo info;
        info.amount = data_->Damage();
        info.type = DamageType::Melee;
        // At distance 0 the sphere already touches the target at the start, so the target's
        // position serves as the hit point.
        info.hitPoint = h.distance > 0.0f ? h.point : struck->GetTransform().Position();
        info.hitNormal = h.normal;
        info.source = &GetObject();
        info.impulse = data_->HitForce();
        target->ApplyDamage(info);
        return;
    }
}

}  // namespace game
