#pragma once
// An NPC that a population zone owns. Setting an empty zone detaches it; setting a zone clears
// ProtectFromZoneDespawn (true keeps the NPC alive when its zone despawns its population).
namespace game {

class ZoneAnchor;

class INpcZoneResident {
public:
    virtual ~INpcZoneResident() = default;
    virtual void SetOwnerZone(ZoneAnchor* zone) = 0;
    virtual bool ProtectFromZoneDespawn() const = 0;
};

}  // namespace game
