/*
 * Passes shots on to the camera's recoil modifier, which is found once and then cached. Kick
 * repeats the lookup while it is missing, so a camera rig that appears after Awake still works.
 */
#include "game/Weapons/WeaponRecoil.h"

#include "engine/Core/Object.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/CameraSystem/CameraRecoilModifier.h"
#include "game/Weapons/WeaponAIM.h"
#include "game/Weapons/WeaponData.h"

namespace game {

void WeaponRecoil::Awake() {
    if (!weaponAim) weaponAim = GetComponentInParent<WeaponAIM>(true);
    if (!weaponAim) weaponAim = GetComponentInChildren<WeaponAIM>(true);
    FindModifier();
}

CameraRecoilModifier* WeaponRecoil::FindModifier() {
    if (CameraRecoilModifier* m = cameraRecoilModifier.Get()) return m;
    CameraManager* rig = CameraManager::Instance();
    if (!rig) return nullptr;
    engine::Object& o = rig->GetObject();
    CameraRecoilModifier* m = o.GetComponent<CameraRecoilModifier>();
    if (!m) m = o.AddComponent<CameraRecoilModifier>();
    // Reached only when the modifier comes from the rig; one already assigned returns earlier and
    // is not given this pivot.
    if (engine::Object* pivot = cameraRecoilPivot.Get()) m->SetPivot(pivot);
    cameraRecoilModifier = m;
    return m;
}

void WeaponRecoil::Kick(const WeaponData& data) {
    CameraRecoilModifier* m = FindModifier();
    if (!m) return;
    const WeaponAIM* aim = weaponAim.Get();
    // Without a WeaponAIM the shot counts as fired from the hip.
    m->Kick(data, aim && aim->IsAiming());
}

}  // namespace game
