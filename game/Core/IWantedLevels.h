#pragma once
// What code below the wanted system asks of it: an offender's level, clearing it, putting the
// player at a level as a crime would, and an arrest completed by the book (release point, arrest
// event, level cleared). WantedSystem implements it and registers how the current one (its
// Instance) is found; Current() is null without a wanted system.
#include "engine/Core/Object.h"
#include "game/Core/WantedLevel.h"

namespace engine {
class Scene;
}

namespace game {

class IWantedLevels {
public:
    virtual ~IWantedLevels() = default;
    virtual WantedLevel GetWantedLevelFor(engine::Object* offender) const = 0;
    virtual void ClearWanted(engine::Object* offender) = 0;
    virtual void ForceWantedForPlayer(WantedLevel level) = 0;
    // Where an arrested player is released (may be null), and the arrest itself.
    virtual engine::Object* PlayerArrestPoint() const = 0;
    virtual void ArrestTarget(engine::Object* offender) = 0;

    static IWantedLevels* Current();
    static void SetCurrentSource(IWantedLevels* (*source)());
    // The scene's "ArrestPoint", else its "PoliceArrestPoint"; null without either.
    static engine::Object* FindArrestPoint(engine::Scene& scene);
};

}  // namespace game
