/*
 * Reaches the wanted system through a registered function, asked again on each call, so no pointer
 * to it is kept here.
 */
#include "game/Core/IWantedLevels.h"

#include "engine/Core/Scene.h"

namespace game {

namespace {
IWantedLevels* (*g_source)() = nullptr;
}

IWantedLevels* IWantedLevels::Current() { return g_source ? g_source() : nullptr; }

void IWantedLevels::SetCurrentSource(IWantedLevels* (*source)()) { g_source = source; }

engine::Object* IWantedLevels::FindArrestPoint(engine::Scene& scene) {
    engine::Object* marker = scene.FindObject("ArrestPoint");
    return marker ? marker : scene.FindObject("PoliceArrestPoint");
}

}  // namespace game
