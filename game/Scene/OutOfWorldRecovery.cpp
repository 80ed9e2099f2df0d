/*
 * Compares heights with a single limit on a timer and brings back or removes what lies below it.
 * Update paces RunCheck, which handles the player first, then gathers fallen NPCs and loose
 * bodies, and removes them only after both searches are finished. RecoverPlayer takes its target
 * from FindLanding and falls back on the safe point that earlier passes of RunCheck recorded. The
 * counts in recovered_ grow only when something was really put back or removed, and the state dump
 * reads them live.
 */
#include "game/Scene/OutOfWorldRecovery.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Scene.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"
#include "engine/Core/Transform.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Physics/Rigidbody.h"
#include "game/Core/Damage/FallDamage.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/Pedestrians/PedestrianPool.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/Player/FirstPersonController.h"
#include "game/Core/IPlayerVehicle.h"
#include "game/Player/PlayerState.h"

namespace game {

namespace {

engine::Ref<OutOfWorldRecovery> g_instance;

// Search radii for the player's landing, from close by to the whole city.
constexpr float LandingRadii[] = {2.0f, 8.0f, 32.0f, 128.0f, 512.0f};

bool Below(const engine::Transform& t, float limit) {
    const engine::Vec3 p = t.Position();
    // A position that is no longer finite has left the world as surely as one far below it.
    return !engine::IsFinite(p) || p.y < limit;
}

}  // namespace

OutOfWorldRecovery* OutOfWorldRecovery::Instance() { return g_instance.Get(); }

float OutOfWorldRecovery::LimitHeight() const {
    // Values that are not finite are replaced before the arithmetic, because a NaN limit would
    // make every height comparison false. With the defaults the limit is 0 - 50 = -50, and a
    // margin of 0 is raised to 1, giving -1.
    const float floor = std::isfinite(lowestFloor) ? lowestFloor : 0.0f;
    const float margin = std::isfinite(fallMargin) ? std::clamp(fallMargin, 1.0f, 10000.0f) : 50.0f;
    return floor - margin;
}

void OutOfWorldRecovery::Awake() {
    // The first instance to wake keeps the slot; a later one still runs its own checks but is not
    // returned by Instance.
    if (!g_instance) g_instance = this;
}

void OutOfWorldRecovery::OnEnable() {
    if (dumpProvider_) return;
    dumpProvider_ = engine::StateDump::AddProvider("world", [this](engine::DumpValue& root) {
        auto& w = root["world"];
        w["fallLimit"] = LimitHeight();
        auto& r = w["recoveredFalls"];
        r["player"] = recovered_.player;
        r["npcs"] = recovered_.npcs;
        r["bodies"] = recovered_.bodies;
    });
}

void OutOfWorldRecovery::OnDisable() {
    // The provider's callback captures this, so it has to be removed before the component goes
    // away. Zeroing the id lets the next OnEnable register again.
    if (dumpProvider_) engine::StateDump::RemoveProvider(dumpProvider_);
    dumpProvider_ = 0;
}

void OutOfWorldRecovery::OnDestroy() {
    if (g_instance.Get() == this) g_instance.Reset();
}

void OutOfWorldRecovery::Update() {
    const double now = engine::Time::GameTime();
    if (now < nextCheckTime_) return;
    const float interval = std::isfinite(checkInterval) ? std::clamp(checkInterval, 0.0f, 5.0f) : 0.25f;
    // The next pass is counted from now rather than from the missed due time, so a long frame
    // leads to one pass and not a burst. An interval of 0 runs a pass on every update.
    nextCheckTime_ = now + interval;
    RunCheck();
}

void OutOfWorldRecovery::RunCheck() {
    engine::Scene& scene = GetScene();
    const float limit = LimitHeight();

    if (!player_) player_ = scene.FindObjectOfType<PlayerState>();
    PlayerState* playerState = player_.Get();
    engine::Object* player = playerState ? &playerState->GetObject() : nullptr;
    if (player) {
        if (Below(player->GetTransform(), limit)) {
            RecoverPlayer(*player);
        } else {
            // Recorded on each pass that finds the player above the limit, even in mid-air, so it
            // is a recent position rather than proven ground. Below rejects positions that are not
            // finite, so none is stored here.
            hasSafePoint_ = true;
            lastSafePoint_ = player->GetTransform().Position();
        }
    }

    // NPCs: by their root, or by any body of theirs (a ragdoll falls without its root). Every
    // NPC of a scene with a pool comes from it; only a scene without one needs the full search.
    std::set<NpcHealth*> fallenNpcs;
    // The set keeps one entry per NPC, so a root and several ragdoll bodies below the limit still
    // lead to one removal and one count.
    auto checkNpc = [&](NpcHealth* npc) {
        if (npc && Below(npc->GetTransform(), limit)) fallenNpcs.insert(npc);
    };
    if (PedestrianPool* pool = PedestrianPool::Instance()) {
        for (INpcBrain* brain : pool->LiveBrains()) {
            if (engine::Component* c = BrainComponent(brain)) checkNpc(c->GetObject().GetComponentInParent<NpcHealth>(true));
        }
    } else {
        for (NpcHealth* npc : scene.FindObjectsOfType<NpcHealth>()) checkNpc(npc);
    }
    std::vector<engine::Ref<engine::Object>> fallenBodies;
    engine::PhysicsWorld* physics = scene.GetSystem<engine::PhysicsWorld>();
    // The conditional yields a copy of the body list, and this loop only collects from it; nothing
    // is destroyed while it is being walked.
    const std::vector<engine::Rigidbody*> bodies = physics ? physics->Bodies() : std::vector<engine::Rigidbody*>{};
    for (engine::Rigidbody* body : bodies) {
        engine::Object& o = body->GetObject();
        if (o.IsDestroyRequested() || !o.ActiveInHierarchy() || !Below(body->GetTransform(), limit)) continue;
        // Kinematic bodies go where code puts them; only bodies the simulation moves fall.
        if (body->IsKinematic() && !o.GetComponentInParent<NpcHealth>(true)) continue;
        // The player's own object and its children are left to RecoverPlayer; without this test
        // they could end up in the list to be destroyed.
        if (player && (&o == player || o.GetTransform().IsChildOf(&player->GetTransform()))) continue;
        if (NpcHealth* npc = o.GetComponentInParent<NpcHealth>(true)) {
            fallenNpcs.insert(npc);
        } else {
            fallenBodies.emplace_back(&o);
        }
    }
    // Removing may run other code (pool releases): hold references, look each up again.
    std::vector<engine::Ref<NpcHealth>> npcs(fallenNpcs.begin(), fallenNpcs.end());
    for (const engine::Ref<NpcHealth>& ref : npcs) {
        NpcHealth* npc = ref.Get();
        // An earlier removal in this loop may have destroyed or deactivated this NPC, in which
        // case it must be neither removed again nor counted.
        if (!npc || npc->GetObject().IsDestroyRequested() || !npc->GetObject().ActiveInHierarchy()) continue;
        npc->RemoveBody();
        ++recovered_.npcs;
    }
    for (const engine::Ref<engine::Object>& ref : fallenBodies) {
        engine::Object* o = ref.Get();
        if (!o || o->IsDestroyRequested() || !o->ActiveInHierarchy()) continue;
        engine::Destroy(o);
        ++recovered_.bodies;
    }
}

bool OutOfWorldRecovery::FindLanding(const engine::Vec3& from, engine::Vec3& landing) const {
    if (!engine::IsFinite(from)) return false;
    const float floor = std::isfinite(lowestFloor) ? lowestFloor : 0.0f;
    // The probe keeps the horizontal position but uses floor height, since a search around the
    // fallen height could miss the mesh. From (30, -60, 12) with the floor at 0 it searches around
    // (30, 0, 12), and the smallest radius with a hit wins.
    const engine::Vec3 probe(from.x, floor, from.z);
    for (float radius : LandingRadii) {
        engine::NavMeshHit hit;
        if (engine::NavMesh::SamplePosition(probe, hit, radius, engine::NavMesh::AllAreas)) {
            landing = hit.position;
            return true;
        }
    }
    return false;
}

void OutOfWorldRecovery::RecoverPlayer(engine::Object& player) {
    // In a vehicle the player comes out first, so what is put back is the player on foot.
    for (engine::Transform* t = player.GetTransform().Parent(); t; t = t->Parent()) {
        engine::Object& o = t->GetObject();
        bool left = false;
        for (size_t i = 0; i < o.ComponentCount() && !left; ++i) {
            if (auto* vehicle = dynamic_cast<IPlayerVehicle*>(o.ComponentAt(i))) {
                vehicle->ExitVehicle();
                left = true;
            }
        }
        if (left) break;
    }

    engine::Vec3 landing;
    // The position is read after the exit, so the search starts from wherever the exit left him.
    // If it is not finite, FindLanding returns false and the safe point is used.
    if (!FindLanding(player.GetTransform().Position(), landing)) {
        if (!hasSafePoint_) {
            engine::Log::Warning("OutOfWorldRecovery", "The player fell out of the world and there is nowhere to put him.");
            // Nothing is moved or counted here, so a later pass tries again while he is still
            // below the limit.
            return;
        }
        landing = lastSafePoint_;
    }
    // Only the heading is carried over to the landing; a yaw that is not finite becomes 0.
    const float yaw = engine::QuatToEuler(player.GetTransform().Rotation()).y;
    if (auto* fps = player.GetComponent<FirstPersonController>()) {
        fps->Teleport(landing, std::isfinite(yaw) ? yaw : 0.0f);
    } else {
        player.GetTransform().SetPosition(landing);
    }
    // The drop was never a fall onto the ground: no damage on landing.
    for (FallDamage* fall : player.GetComponentsInChildren<FallDamage>(true)) fall->ResetTracking();
    ++recovered_.player;
    engine::Log::Info("OutOfWorldRecovery",
                      engine::Str("The player fell out of the world; put back at ({}, {}, {}).", landing.x, landing.y,
                                  landing.z));
}

}  // namespace game
