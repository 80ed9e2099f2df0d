#include "game/CameraSystem/CameraModifierBase.h"

#include "game/CameraSystem/CameraManager.h"

namespace game {

void CameraModifierBase::OnEnable() {
    // The rig on this object first (modifiers normally live there), else the scene's rig.
    CameraManager* rig = GetComponent<CameraManager>();
    if (!rig) rig = CameraManager::Instance();
    if (rig) rig->RegisterModifier(*this);
}

}  // namespace game
