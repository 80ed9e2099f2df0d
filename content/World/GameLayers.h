#pragma once
// The game's physics layer table and collision matrix. Layer numbers are fixed because tuning
// values hold masks of them (money pickups live on layer 10, mask 1024). Apply() names the
// layers and sets which pairs touch; it is process-wide and may run again at every scene load.
//
//  0 Default       2 IgnoreRaycast  5 UI
//  6 Ground        roads, sidewalks, lots, the terrain
//  7 World         buildings, walls, fences, trunks and other static solids
//  8 Player        the player's capsule
//  9 Character     NPC capsules (pedestrians, officers, gang members)
// 10 MoneyPickup   coin triggers
// 11 Vehicle       car bodies
// 12 VehicleHitbox the trigger around a car that hits people and props
// 13 Props         standing street furniture (lamps, benches, hydrants, bins)
// 14 PropsAfterHit knocked-over furniture
// 15 Ragdoll       the hips of a limp body
// 16 RagdollLight  the other parts of a limp body
// 17 Shell         ejected cartridge cases
// 18 Pickup        weapon, health and ammunition pickups
// 19 Trigger       zones, interaction and other trigger volumes
// 20 Debris        small loose bits of effects
#include <initializer_list>

namespace content {

struct GameLayers {
    static constexpr int Default = 0;
    static constexpr int IgnoreRaycast = 2;
    static constexpr int UI = 5;
    static constexpr int Ground = 6;
    static constexpr int World = 7;
    static constexpr int Player = 8;
    static constexpr int Character = 9;
    static constexpr int MoneyPickup = 10;
    static constexpr int Vehicle = 11;
    static constexpr int VehicleHitbox = 12;
    static constexpr int Props = 13;
    static constexpr int PropsAfterHit = 14;
    static constexpr int Ragdoll = 15;
    static constexpr int RagdollLight = 16;
    static constexpr int Shell = 17;
    static constexpr int Pickup = 18;
    static constexpr int Trigger = 19;
    static constexpr int Debris = 20;

    static constexpr int Mask(std::initializer_list<int> layers) {
        int m = 0;
        for (int l : layers) m |= 1 << l;
        return m;
    }
    // What the world is made of: what feet stand on and walls block.
    static constexpr int Environment = (1 << Ground) | (1 << World);

    // Names every layer and sets the collision matrix.
    static void Apply();
};

}  // namespace content
