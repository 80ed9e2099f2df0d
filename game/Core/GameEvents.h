#pragma once
// The process-wide events of the game world, declared together. Each is a synchronous
// engine::Event that lives for the whole process: whoever raises it does not know who listens,
// and listeners filter what concerns them (by scene, distance, faction...). Components that
// subscribe unsubscribe in OnDisable; ResetAll drops every listener at once (tests, a fresh
// start). The payload types live with the systems that raise them; only their names are needed
// here, so this header sits below every game folder.
#include "engine/Core/Event.h"

namespace engine {
class Object;
class Scene;
}

namespace game {

struct CrimeEvent;
struct DamageInfo;
struct ExplosionReport;
struct MissionProfileHandOff;
struct NpcKillNotice;
struct PlayerWantedStatus;
struct StimulusEvent;
struct UserNotificationRequest;
class INpcBrain;
class NpcHealth;
class ZoneAnchor;

namespace events {

// ---- the stimulus bus ----
// Something noticeable happened (a shot, a blow, an impact, a blast): officers, gang members,
// pedestrians and drivers hear it and filter by type and distance. Raised through StimulusBus.
engine::Event<const StimulusEvent&>& Stimuli();

// ---- crimes ----
// Every crime as it happens: shots, hits and blows from the weapons, kills from the NPCs. The
// offender is whatever did it; the wanted system resolves the responsible offender once.
engine::Event<const CrimeEvent&>& Crimes();

// ---- the player's wanted status ----
// The level, stars, decay flag and arrest progress the HUD shows, from the wanted system of the
// given scene whenever any of them may have changed.
engine::Event<engine::Scene&, const PlayerWantedStatus&>& WantedStatus();

// ---- notifications ----
// Short on-screen messages, already translated; the HUD's notification centre shows them.
// Raised through UserNotificationBus.
engine::Event<const UserNotificationRequest&>& Notifications();

// ---- kills ----
// An NPC died: for the combat rewards and the gang progression (they decide who did it).
engine::Event<const NpcKillNotice&>& NpcKills();

// ---- zone spawns ----
// A population zone spawned this NPC (after it was initialised and spawned, before the zone
// owns it): the gang progression arms gang members for its current tier.
engine::Event<ZoneAnchor&, INpcBrain&>& ZoneNpcSpawned();

// ---- mission profiles ----
// A scene's wanted system was created and hands on the combat reward and gang progression
// profiles it carries (either may be none): the mission services take them.
engine::Event<const MissionProfileHandOff&>& MissionProfiles();

// ---- money drops ----
// A dead NPC's money drop is due (its profile's money-drop profile decides what falls).
engine::Event<NpcHealth&, const DamageInfo&>& MoneyDrops();

// ---- recycled NPCs ----
// The pool took an NPC back: its object's next life is somebody else, so whoever keeps state
// about it (the wanted system's offenders) forgets it at once, without events of its own.
engine::Event<engine::Object&>& NpcRecycled();

// ---- aggro reset ----
// The player came back from death or arrest in this scene: the gang members there drop their
// fight with him (officers drop the chase through the wanted observers' registry).
engine::Event<engine::Scene&>& NpcAggroReset();

// ---- explosions ----
// A blast was resolved: for the flash, fireball, smoke, boom and camera shake.
engine::Event<const ExplosionReport&>& Explosions();

// ---- music cues ----
// A death or arrest sequence of this scene begins (the music stops at once, so the sequence's
// own music plays alone) or its recovery is complete (the music comes back with a fade).
enum class MusicCue { StopImmediate, ResumeWithFade };
engine::Event<engine::Scene&, MusicCue>& MusicCues();

// Drops every listener of every event above.
void ResetAll();

}  // namespace events
}  // namespace game
