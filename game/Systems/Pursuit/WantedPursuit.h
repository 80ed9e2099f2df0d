#pragma once
// The pursuit director: while the player is wanted it brings pursuit officers on foot in behind
// him. It spawns them out of his sight, keeps one handle per officer, sends them to where he was
// last seen while he hides at Arrest, retires them when the chase is over, too long or lost,
// radios officers already in the scene to his crimes, and spawns the officer who escapes from a
// burning police car. It reads levels, sightings and the tuning (the profile's pursuitSpawn and
// radioDispatch) from the wanted system on its object, else the scene's instance, and hears that
// system's applied crimes; it writes nothing of the wanted state.
// Units: seconds of game time, metres. Invariant: the handle list holds only live officers.
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/Random.h"
#include "engine/Core/Ref.h"
#include "game/Systems/Wanted/IPursuitDirector.h"
#include "game/Systems/Wanted/WantedProfile.h"

namespace engine {
class Template;
}

namespace game {

class CopController;
class WantedSystem;
struct CrimeEvent;

// One pursuit officer the director spawned and keeps track of.
struct PursuitCopHandle {
    engine::Ref<CopController> cop;
    std::uint64_t lease = 0;  // the pool's lease when it came from the pool: a reuse ends the handle
    float spawnTime = 0.0f;
    float lastSeenTime = 0.0f;  // when this officer last had line of sight to the player
    float maxDistanceTimer = 0.0f;
    float vehicleDistanceTimer = 0.0f;
    engine::Vec3 lastSeenPosition{0.0f};  // where to search; valid once hasLastSeenPosition
    bool hasLastSeenPosition = false;
    float lastDispatchTime = -999.0f;  // last search order
};

class WantedPursuit : public engine::Component, public IPursuitDirector {
public:
    // The wanted system whose levels it follows (null before Awake without one).
    WantedSystem* Wanted() const { return wanted_.Get(); }

    // A point on the navmesh behind the player that his camera does not see; false when none
    // of the attempts found one.
    bool TryFindPursuitSpawnPoint(engine::Object* player, const PursuitSpawnSettings& settings,
                                  engine::Vec3& point);
    // An officer of the kind at the position, from the pool when there is one, else built from
    // the kind's template; null when the object carries no officer brain (it is then released
    // or destroyed, with one warning per template).
    CopController* SpawnPursuitCop(const std::shared_ptr<const CopProfile>& copProfile,
                                   const engine::Vec3& position);
    // The despawn test for one officer at this distance from the player at this level.
    bool ShouldDespawnPursuit(const PursuitCopHandle& handle, const WantedPursuitDespawnCriteria* criteria,
                              WantedLevel level, float distance, engine::Object* player) const;
    // Back to the pool, else destroyed (at the end of the frame).
    void DespawnPursuitCop(CopController* cop);
    // Sends the nearest officers who are not chasing the player to a crime of his.
    void TryDispatchRadio(const CrimeEvent& crime, WantedLevel level);
    // The officer escaping from a burning police car: only above Arrest, ignores the limit, the
    // cooldown and the visibility test; restarts the cooldown of normal spawning.
    bool TrySpawnVehicleEscapeCop(const engine::Vec3& preferredPosition, CopController*& cop) override;

    const std::vector<PursuitCopHandle>& PursuitCops() const { return pursuitCops_; }
    int LivePursuitCopCount() const override;
    float LastPursuitSpawnTime() const override { return lastPursuitSpawnTime_; }
    float LastRadioDispatchTime() const { return lastRadioDispatchTime_; }
    void SeedPursuit(std::uint64_t seed) { pursuitRandom_.Seed(seed); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    const WantedProfile* Profile() const;
    engine::Object* Player() const;
    void UpdatePursuitSpawning();
    void UpdatePursuitCops(float step);
    CopController* LiveHandleCop(const PursuitCopHandle& handle) const;
    void PrunePursuitCops();
    void StartPursuit(CopController& cop, WantedLevel level, engine::Object& player);
    void WarnNoOfficerBrain(const engine::Template* tmpl);

    engine::Ref<WantedSystem> wanted_;
    engine::EventHandle crimeAppliedHandle_ = 0;
    std::vector<PursuitCopHandle> pursuitCops_;
    float lastPursuitSpawnTime_ = 0.0f;
    float lastRadioDispatchTime_ = 0.0f;
    engine::Random pursuitRandom_;
    std::set<const engine::Template*> warnedBrainlessTemplates_;
    std::vector<std::pair<float, CopController*>> dispatchCandidates_;  // reused per dispatch
};

}  // namespace game
