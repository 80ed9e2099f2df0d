/*
 * Gives a camera mode its link back to the rig.
 */
#include "game/CameraSystem/CameraModeBase.h"

#include "game/CameraSystem/CameraManager.h"

namespace game {

void CameraModeBase::Initialize(CameraManager& manager) { manager_ = &manager; }

}  // namespace game
