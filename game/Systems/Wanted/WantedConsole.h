#pragma once
// The wanted system's developer face: the console commands `wanted [0..4]` (show or set the
// player's level, as crimes or hiding would) and `clearwanted`, and the "wanted" part of the
// state dump (the player's level, heat and arrest progress, tracked offenders, registered
// observers, and the pursuit director's live officers and last spawn time). It sits on the
// wanted system's object (the system adds it when missing) and only reads or asks the system.
#include "engine/Core/Component.h"
#include "engine/Core/Ref.h"

namespace game {

class WantedSystem;

class WantedConsole : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<WantedSystem> wanted_;
    int consoleWanted_ = 0;
    int consoleClear_ = 0;
    int dumpProvider_ = 0;
};

}  // namespace game
