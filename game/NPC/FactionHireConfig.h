#pragma once
// The terms on which a faction's join point hires companions, and the settings a hired officer
// or gang member follows and fights by. Shared by the join point that hires and every companion
// it hired; never changed while the game runs. Every value is read through the accessor of the
// same name, which applies its lower bound and turns a non-finite number into the default.
// Units: dollars, metres, seconds.
#include <memory>
#include <string>

#include "engine/Audio/AudioClip.h"
#include "game/Core/NpcFaction.h"
#include "game/NPC/NpcLoadoutProfile.h"
#include "game/NPC/NpcProfile.h"

namespace game {

struct FactionHireConfig {
    NpcFaction faction = NpcFaction::Police;  // chooses the default texts
    std::string hireLabelOverride;            // blank: "Hire Gangster" / "Hire Cop"
    std::string hireSuccessMessage = "Companion hired";  // blank: "Gangster hired" / "Cop hired"
    std::string limitReachedMessage = "Companion limit reached";
    int hirePrice = 100;
    int maxCompanions = 3;
    NpcProfilePtr companionProfile;
    NpcLoadoutProfilePtr companionLoadoutOverride;
    float spawnRadius = 2.0f;
    float navSampleRadius = 6.0f;
    float stopDistance = 1.0f;
    float followDistance = 2.5f;
    float runDistance = 6.0f;
    float defendRadius = 20.0f;
    bool attackHostileVehicles = true;
    float vehicleDefendRadius = 24.0f;
    bool requireVehiclePursuitThreat = true;
    float scanInterval = 0.25f;
    float repathInterval = 0.2f;
    bool betrayOnOwnerDamage = false;
    engine::AudioClipPtr hireSfx;
    float hireSfxVolume = 1.0f;

    // Translated texts.
    std::string HireLabel() const;
    std::string HireSuccessMessage() const;
    std::string LimitReachedMessage() const;

    int HirePrice() const { return hirePrice > 0 ? hirePrice : 0; }
    int MaxCompanions() const { return maxCompanions > 1 ? maxCompanions : 1; }
    float SpawnRadius() const;        // at least 0.5
    float NavSampleRadius() const;    // at least 0.5
    float StopDistance() const;       // at least 0.2
    float FollowDistance() const;     // at least 0.2
    float RunDistance() const;        // at least 0.2
    float DefendRadius() const;       // at least 1
    float VehicleDefendRadius() const;  // at least 1
    float ScanInterval() const;       // at least 0.05
    float RepathInterval() const;     // at least 0.05
    float HireSfxVolume() const;      // 0..1
};

using FactionHireConfigPtr = std::shared_ptr<const FactionHireConfig>;

}  // namespace game
