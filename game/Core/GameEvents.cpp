/*
 * Owns the one instance of each game-wide event and hands out references to it, so raisers and
 * listeners in different units meet on the same object. Payloads passed by reference need only
 * their forward declarations here, which keeps this unit free of the systems that define them.
 * Listeners stay attached until they are removed or ResetAll clears them.
 */
#include "game/Core/GameEvents.h"

namespace game::events {

// Function-local statics: each event exists from its first use, whatever the order in which
// the units start.
engine::Event<const StimulusEvent&>& Stimuli() {
    static engine::Event<const StimulusEvent&> e;
    return e;
}

engine::Event<const CrimeEvent&>& Crimes() {
    static engine::Event<const CrimeEvent&> e;
    return e;
}

engine::Event<engine::Scene&, const PlayerWantedStatus&>& WantedStatus() {
    static engine::Event<engine::Scene&, const PlayerWantedStatus&> e;
    return e;
}

engine::Event<const UserNotificationRequest&>& Notifications() {
    static engine::Event<const UserNotificationRequest&> e;
    return e;
}

engine::Event<const NpcKillNotice&>& NpcKills() {
    static engine::Event<const NpcKillNotice&> e;
    return e;
}

engine::Event<ZoneAnchor&, INpcBrain&>& ZoneNpcSpawned() {
    static engine::Event<ZoneAnchor&, INpcBrain&> e;
    return e;
}

engine::Event<const MissionProfileHandOff&>& MissionProfiles() {
    static engine::Event<const MissionProfileHandOff&> e;
    return e;
}

engine::Event<NpcHealth&, const DamageInfo&>& MoneyDrops() {
    static engine::Event<NpcHealth&, const DamageInfo&> e;
    return e;
}

engine::Event<engine::Object&>& NpcRecycled() {
    static engine::Event<engine::Object&> e;
    return e;
}

engine::Event<engine::Scene&>& NpcAggroReset() {
    static engine::Event<engine::Scene&> e;
    return e;
}

// ExplosionSystem::Exploded returns this same event, so its ResetDomainState drops the listeners
// added here too.
engine::Event<const ExplosionReport&>& Explosions() {
    static engine::Event<const ExplosionReport&> e;
    return e;
}

engine::Event<engine::Scene&, MusicCue>& MusicCues() {
    static engine::Event<engine::Scene&, MusicCue> e;
    return e;
}

// Has to name each event above: one left out would carry its listeners over into the next start.
void ResetAll() {
    Stimuli().Clear();
    Crimes().Clear();
    WantedStatus().Clear();
    Notifications().Clear();
    NpcKills().Clear();
    ZoneNpcSpawned().Clear();
    MissionProfiles().Clear();
    MoneyDrops().Clear();
    NpcRecycled().Clear();
    NpcAggroReset().Clear();
    Explosions().Clear();
    MusicCues().Clear();
}

}  // namespace game::events
