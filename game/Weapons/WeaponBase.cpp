/*
 * Ties a weapon to its holder and aim camera, and builds crime reports and the weapon's sound on
 * those links. Bind stores them; the other methods read them afresh on each call and, when one
 * yields null, fall back to the main camera or the weapon's own object. BindAudioSource belongs
 * after Bind, because its blend depends on the owner.
 */
#include "game/Weapons/WeaponBase.h"

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Object.h"
#include "engine/Rendering/Camera.h"
#include "game/Core/IPlayerCharacter.h"

namespace game {

engine::Transform* WeaponBase::OwnerRoot() const {
    engine::Object* o = ownerRoot_.Get();
    return o ? &o->GetTransform() : nullptr;
}

void WeaponBase::Bind(WeaponDataPtr data, engine::Camera* camera, engine::Transform* owner) {
    data_ = std::move(data);
    if (!camera) camera = engine::Camera::Main();
    ownerCamera_ = camera;
    // The camera may already be the main one here, so binding with neither argument makes the main
    // camera's root the holder.
    if (!owner) owner = camera ? camera->GetTransform().Root() : GetTransform().Root();
    ownerRoot_ = owner ? &owner->GetObject() : nullptr;
}

engine::Camera* WeaponBase::AimCamera() const {
    if (engine::Camera* c = ownerCamera_.Get()) return c;
    return engine::Camera::Main();
}

engine::Object& WeaponBase::OffenderObject() const {
    engine::Object* root = ownerRoot_.Get();
    return root ? *root : GetObject();
}

void WeaponBase::Report(CrimeType crime, engine::Object* victim, const engine::Vec3& position) const {
    events::Crimes().Raise(CrimeEvent(crime, &OffenderObject(), victim, position));
}

bool WeaponBase::OwnerIsPlayer() const {
    engine::Object* root = ownerRoot_.Get();
    return root && root->GetComponent<IPlayerCharacter>() != nullptr;
}

engine::AudioSource* WeaponBase::BindAudioSource() {
    engine::AudioSource* audio = audioSource_.Get();
    if (!audio) audio = GetComponent<engine::AudioSource>();
    if (!audio) {
        audio = GetObject().AddComponent<engine::AudioSource>();
        audio->SetPlayOnAwake(false);
    }
    audioSource_ = audio;
    audio->SetSpatialBlend(OwnerIsPlayer() ? 0.0f : 1.0f);
    return audio;
}

}  // namespace game
