/*
 * Turns the siren state of the car's horn into material swaps. Update derives from the game clock
 * which half is lit, and Show touches a renderer only when that half's state changes.
 */
#include "game/Vehicles/PoliceLightBar.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Rendering/MeshRenderer.h"
#include "game/Vehicles/VehicleHorn.h"

namespace game {

void PoliceLightBar::Start() {
    if (!horn) horn = GetComponentInParent<VehicleHorn>(true);
}

void PoliceLightBar::Update() {
    if (!horn) horn = GetComponentInParent<VehicleHorn>(true);
    const VehicleHorn* h = horn.Get();
    if (!h || !h->IsSirenActive()) {
        Show(false, false);
        return;
    }
    const float period = std::clamp(std::isfinite(flashPeriod) ? flashPeriod : 0.5f, 0.05f, 5.0f);
    // With a period of 0.5 s, red is lit from 0 to 0.25 s and blue from 0.25 to 0.5 s; bars with
    // equal periods flash in step, as they share the clock.
    const bool redTurn = std::fmod(engine::Time::GameTime(), period) < period * 0.5f;
    Show(redTurn, !redTurn);
}

void PoliceLightBar::Show(bool redLit, bool blueLit) {
    if (redLit != redLit_) {
        if (engine::MeshRenderer* r = red.Get(); r && (redLit ? redOn : redOff)) r->SetSharedMaterial(redLit ? redOn : redOff);
        redLit_ = redLit;
    }
    if (blueLit != blueLit_) {
        if (engine::MeshRenderer* b = blue.Get(); b && (blueLit ? blueOn : blueOff)) b->SetSharedMaterial(blueLit ? blueOn : blueOff);
        blueLit_ = blueLit;
    }
}

}  // namespace game
