/*
 * Moves NPC brains between a set of handed-out entries and one idle queue per profile. Get reuses
 * the oldest idle brain of the profile or instantiates its prefab, and both ways end in Spawn,
 * which records the hand-out under a new lease before the brain starts its life. Release runs the
 * other way: the brain is shut down first, then its object is parented, deactivated and queued.
 * Profiles are matched by address, so two with equal contents keep separate queues.
 */
#include "game/NPC/Pedestrians/PedestrianPool.h"

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Template.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/Core/GameEvents.h"

namespace game {

namespace {
engine::Ref<PedestrianPool>& InstanceRef() {
    static engine::Ref<PedestrianPool> instance;
    return instance;
}

// Routines are stopped per component, so the whole hierarchy is walked; stopping the brain's alone
// would leave those of child objects running.
void StopRoutinesInHierarchy(engine::Object& o) {
    for (engine::Component* c : o.GetComponentsInChildren<engine::Component>(true)) c->StopAllRoutines();
}
}  // namespace

PedestrianPool* PedestrianPool::Instance() { return InstanceRef().Get(); }

void PedestrianPool::Awake() {
    // The source looks the instance up on each call instead of capturing this pool, so it stays
    // valid after this pool is destroyed or replaced.
    INpcPool::SetCurrentSource([]() -> INpcPool* { return Instance(); });
    PedestrianPool* other = Instance();
    // Only a pool of the same scene counts as a duplicate. It returns before isInstance_ is set,
    // which keeps its Start and OnDestroy from touching the instance.
    if (other && other != this && &other->GetScene() == &GetScene()) {
        engine::Log::Warning("PedestrianPool", "A second pool in the scene removes itself.");
        engine::Destroy(&GetObject());
        return;
    }
    // A scene being loaded is built while the previous one still runs: the old scene's pool
    // stays the instance until it goes, and this one takes over when its scene starts.
    if (!other) InstanceRef() = engine::Ref<PedestrianPool>(this);
    isInstance_ = true;
}

void PedestrianPool::Start() {
    if (isInstance_ && Instance() != this) InstanceRef() = engine::Ref<PedestrianPool>(this);
}

void PedestrianPool::OnDestroy() {
    // When the next scene's pool has already taken over in Start, the old one's destruction must
    // leave the reference alone.
    if (isInstance_ && Instance() == this) InstanceRef() = {};
}

engine::Transform& PedestrianPool::Root() {
    engine::Object* o = poolRoot.Get();
    return o ? o->GetTransform() : GetTransform();
}

INpcBrain* PedestrianPool::FindBrain(engine::Object& object) {
    for (engine::Component* c : object.GetComponents<engine::Component>()) {
        if (!c->Enabled()) continue;
        if (auto* b = dynamic_cast<INpcBrain*>(c)) return b;
    }
    return nullptr;
}

// Entries are keyed by raw address, so those of destroyed NPCs are swept out on every 64th spawn.
// The map is only bounded by this sweep and by Release.
INpcBrain* PedestrianPool::Spawn(INpcBrain* brain, const std::shared_ptr<const NpcProfile>& profile) {
    // NPCs destroyed while handed out (bodies removed, scenes cleared) leave stale entries.
    if (++spawnsSincePrune_ >= 64) {
        spawnsSincePrune_ = 0;
        std::erase_if(live_, [](const auto& e) { return !e.second.brain; });
    }
    // Written before Initialize, so LeaseOf already answers while the brain's own start-up code
    // runs. Assignment also replaces a stale entry left at a reused address. Leases start at 1,
    // leaving 0 free to mean "not handed out".
    live_[brain] = Live{BrainRef(brain), nextLease_++, profile};
    brain->Initialize(profile, profile->behaviorProfile);
    brain->OnSpawned();
    return brain;
}

INpcBrain* PedestrianPool::Get(const std::shared_ptr<const NpcProfile>& profile, const engine::Vec3& position,
                               const engine::Quat& rotation) {
    if (!profile || !profile->prefab) return nullptr;
    if (!engine::IsFinite(position)) return nullptr;
    auto q = pool_.find(profile.get());
    if (q != pool_.end()) {
        // Entries whose NPC died while idle are dropped on the way; if the queue runs dry, control
        // falls through to building a new object.
        while (!q->second.idle.empty()) {
            engine::Ref<INpcBrain> ref = q->second.idle.front();
            q->second.idle.pop_front();
            INpcBrain* brain = ref.Get();
            if (!brain) continue;  // destroyed while idle
            pooled_.erase(brain);
            engine::Object& o = BrainComponent(brain)->GetObject();
            if (o.IsDestroyRequested()) continue;
            o.GetTransform().SetParent(nullptr, true);
            // The pose is set before activation, so whatever SetActive wakes up finds the object
            // at its new place.
            o.GetTransform().SetPositionAndRotation(position, rotation);
            o.SetActive(true);
            return Spawn(brain, profile);
        }
    }
    engine::Object* o = engine::Instantiate(*profile->prefab, position, rotation);
    if (!o) return nullptr;
    INpcBrain* brain = FindBrain(*o);
    if (!brain || !BrainComponent(brain)) {
        // Nothing would ever release this object: remove it, and say so once per template.
        if (warnedTemplates_.insert(profile->prefab).second)
            engine::Log::Warning("PedestrianPool",
                                 engine::Str("No INpcBrain found on prefab '{}'", profile->prefab->Name()));
        engine::Destroy(o);
        return nullptr;
    }
    ++created_;
    return Spawn(brain, profile);
}

void PedestrianPool::Release(INpcBrain* brain) {
    // The second test makes a repeated release harmless: queued twice, one NPC could be handed to
    // two holders.
    if (!brain || pooled_.count(brain)) return;
    engine::Component* c = BrainComponent(brain);
    if (!c) return;
    engine::Object& o = c->GetObject();
    // Copied out before the erase, which drops the pool's own reference to the profile; the queue
    // may need it below.
    std::shared_ptr<const NpcProfile> handedOutAs;
    if (auto it = live_.find(brain); it != live_.end()) handedOutAs = it->second.profile;
    live_.erase(brain);
    const NpcProfile* profile = brain->Profile();
    if (!profile || o.IsDestroyRequested()) {
        engine::Destroy(&o);
        return;
    }
    // The brain's shutdown, the routine stop and the recycle event all happen while the object is
    // still active and outside the idle queue.
    brain->OnDespawned();
    StopRoutinesInHierarchy(o);
    // The next life of this object is another NPC: it must not inherit this one's wanted level.
    events::NpcRecycled().Raise(o);
    Queue& q = pool_[profile];
    // The map key is a bare pointer, so the queue holds a shared reference to keep that profile
    // from being freed and its address reused by another.
    if (!q.profile && handedOutAs.get() == profile) q.profile = handedOutAs;
    o.GetTransform().SetParent(&Root(), false);
    o.SetActive(false);
    q.idle.push_back(BrainRef(brain));
    pooled_.insert(brain);
}

// The pointer serves only as a key and is not dereferenced, so a holder may ask about an NPC that
// is already gone. Say one was handed out with lease 7: after release this gives 0, and after
// reuse 8 or higher, so comparing with the stored 7 exposes both cases.
std::uint64_t PedestrianPool::LeaseOf(const INpcBrain* brain) const {
    auto it = live_.find(brain);
    if (it == live_.end() || !it->second.brain) return 0;
    return it->second.lease;
}

bool PedestrianPool::IsPooled(const INpcBrain* brain) const { return pooled_.count(brain) > 0; }

int PedestrianPool::PooledCount() const {
    int n = 0;
    for (const auto& [k, q] : pool_)
        for (const auto& r : q.idle) n += r ? 1 : 0;
    return n;
}

int PedestrianPool::PooledCount(const NpcProfile* profile) const {
    auto it = pool_.find(profile);
    if (it == pool_.end()) return 0;
    int n = 0;
    for (const auto& r : it->second.idle) n += r ? 1 : 0;
    return n;
}

int PedestrianPool::LiveCount() const {
    int n = 0;
    for (const auto& [k, l] : live_) n += l.brain ? 1 : 0;
    return n;
}

// Returns a copy, so a caller can release NPCs while walking the list without disturbing the map
// iteration.
std::vector<INpcBrain*> PedestrianPool::LiveBrains() const {
    std::vector<INpcBrain*> out;
    out.reserve(live_.size());
    for (const auto& [k, l] : live_) {
        if (INpcBrain* b = l.brain.Get()) out.push_back(b);
    }
    return out;
}

// Profiles whose prefabs share a name are added together: 3 idle of one and 2 of another are
// reported as 5. Queues without a stored profile are gathered under "?".
std::map<std::string, int> PedestrianPool::PooledByTemplate() const {
    std::map<std::string, int> out;
    for (const auto& [k, q] : pool_) {
        std::string name = q.profile && q.profile->prefab ? q.profile->prefab->Name() : std::string("?");
        int n = 0;
        for (const auto& r : q.idle) n += r ? 1 : 0;
        out[name] += n;
    }
    return out;
}

}  // namespace game
