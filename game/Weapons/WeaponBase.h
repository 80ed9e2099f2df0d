#pragma once
// The weapon component on a weapon's view instance: the base of ranged and melee weapons. It
// holds the definition, the camera the weapon aims with and the root of whoever holds it (hits
// on the holder's own hierarchy are skipped; crimes are the holder's). The holder's controller
// (the player's weapon controller or an NPC's) drives it through the virtual operations.
// Every crime a weapon commits goes out on the crime channel (events::Crimes), which the wanted
// system hears: every shot is a Gunshot; a shot that damages a character is a GunshotHit; a blow
// that damages anything is a MeleeHitCopVisible (it counts only when an officer sees it).
#include "engine/Core/Component.h"
#include "engine/Core/Math.h"
#include "engine/Core/Ref.h"
#include "game/Core/CrimeEvent.h"
#include "game/Weapons/WeaponData.h"

namespace engine {
class AudioSource;
class Camera;
class Object;
class Transform;
}  // namespace engine

namespace game {

class WeaponBase : public engine::Component {
public:
    const WeaponData* Data() const { return data_.get(); }
    const WeaponDataPtr& DataPtr() const { return data_; }
    engine::Camera* OwnerCamera() const { return ownerCamera_.Get(); }
    // The holder's root transform (null once the holder is gone).
    engine::Transform* OwnerRoot() const;

    // Stores the data; camera = the given one, else the main camera; owner = the given
    // transform, else the root of the camera's transform, else the root of this weapon's own.
    virtual void Bind(WeaponDataPtr data, engine::Camera* camera, engine::Transform* owner);
    virtual bool CanUse() const { return data_ != nullptr; }
    virtual void OnSelected() {}
    virtual void OnDeselected() {}
    // The trigger: `held` is true on the frames the holder uses the weapon.
    virtual void OnPrimary(bool held) = 0;
    virtual void OnReload() {}
    // Whether the holder is the player.
    bool OwnerIsPlayer() const;

protected:
    // The camera shots and blows leave from: the owner's, else the main camera (may be null).
    engine::Camera* AimCamera() const;
    // Who the law holds responsible: the owner root's object, else the weapon's own.
    engine::Object& OffenderObject() const;
    void Report(CrimeType crime, engine::Object* victim, const engine::Vec3& position) const;
    // The weapon's own audio source, found or added once. The player's weapon sounds in his ears,
    // an NPC's from where he stands.
    engine::AudioSource* BindAudioSource();

    WeaponDataPtr data_;
    engine::Ref<engine::Camera> ownerCamera_;
    engine::Ref<engine::Object> ownerRoot_;
    engine::Ref<engine::AudioSource> audioSource_;
};

}  // namespace game
