/*
 * Leaves blood marks on the ground when an NPC or player is damaged. Enabled spawners listen to
 * the Damaged events of their owner; a hit that passes the filters is turned into a number of
 * drops, and each drop looks for ground with a downward ray. Marks and counters sit in one
 * registry shared by all spawners, which also feeds the state dump while at least one spawner is
 * enabled.
 */
#include "game/Effects/BloodDropSpawner.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Template.h"
#include "engine/Core/Time.h"
#include "engine/Physics/Physics.h"
#include "engine/Rendering/Material.h"
#include "game/Core/DamageInfo.h"
#include "game/World/DecalUtility.h"
#include "game/NPC/NpcHealth.h"
#include "game/Player/PlayerState.h"
#include "game/Systems/ViolenceSettings.h"

namespace game {

namespace {

struct Registry {
    std::vector<engine::Ref<engine::Object>> marks;
    int bursts = 0;
    int enabledSpawners = 0;
    int dumpProvider = 0;
};

// Built on first use, so it is ready whichever code asks first.
Registry& R() {
    static Registry r;
    return r;
}

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

int BloodDropSpawner::LiveMarks() {
    auto& marks = R().marks;
    std::erase_if(marks, [](const engine::Ref<engine::Object>& m) { return !m || m->IsDestroyRequested(); });
    return static_cast<int>(marks.size());
}

int BloodDropSpawner::TotalBursts() { return R().bursts; }

void BloodDropSpawner::ResetDomainState() {
    // The dump provider stays with the spawners that are still enabled.
    const int enabled = R().enabledSpawners;
    // Both values must survive the reset: later OnDisable calls count down from this number and
    // need the handle to remove the provider.
    const int provider = R().dumpProvider;
    R() = Registry{};
    R().enabledSpawners = enabled;
    R().dumpProvider = provider;
}

void BloodDropSpawner::Awake() {
    // Owners assigned beforehand are kept; the parents are searched only for a missing one.
    if (!npcHealth) npcHealth = GetComponentInParent<NpcHealth>(true);
    if (!playerState) playerState = GetComponentInParent<PlayerState>(true);
}

void BloodDropSpawner::OnEnable() {
    // While anyone can bleed, the blood figures go into the impacts section of the state dump.
    if (R().enabledSpawners++ == 0) {
        R().dumpProvider = engine::StateDump::AddProvider("blood", [](engine::DumpValue& root) {
            auto& d = root["impacts"];
            d["bloodMarks"] = LiveMarks();
            d["bloodBursts"] = TotalBursts();
        });
    }
    // The handlers capture this, so OnDisable has to unsubscribe them through the stored handles.
    if (NpcHealth* h = npcHealth.Get()) {
        npcHandle_ = h->Damaged.Subscribe([this](const DamageInfo& info, float amount, float) { OnDamaged(info, amount); });
    }
    if (PlayerState* p = playerState.Get()) {
        playerHandle_ = p->Damaged.Subscribe([this](const DamageInfo& info, float amount, float) { OnDamaged(info, amount); });
    }
}

void BloodDropSpawner::OnDisable() {
    if (NpcHealth* h = npcHealth.Get(); h && npcHandle_) h->Damaged.Unsubscribe(npcHandle_);
    if (PlayerState* p = playerState.Get(); p && playerHandle_) p->Damaged.Unsubscribe(playerHandle_);
    npcHandle_ = playerHandle_ = 0;
    // The last spawner to be disabled removes the provider that the first one added.
    if (--R().enabledSpawners <= 0) {
        R().enabledSpawners = 0;
        if (R().dumpProvider) engine::StateDump::RemoveProvider(R().dumpProvider);
        R().dumpProvider = 0;
    }
}

int BloodDropSpawner::DropCount(float amount) const {
    const float low = Finite(minDamage, 2.0f);
    const float high = Finite(maxDamage, 25.0f);
    // Equal bounds would divide by zero, so they give t = 0 and the minDrops count. With bounds 2
    // and 25, damage of 13.5 gives t = 0.5.
    const float t = high == low ? 0.0f : engine::Clamp01((Finite(amount, 0.0f) - low) / (high - low));
    // Each drop costs a ray or two: content gets at most MaxDropsPerHit.
    const int lo = std::clamp(minDrops, 0, MaxDropsPerHit);
    const int hi = std::clamp(maxDrops, 0, MaxDropsPerHit);
    // The content may set minDrops above maxDrops, which makes harder hits drop less. std::clamp
    // needs ordered bounds, hence the sorted pair.
    const int a = std::min(lo, hi);
    const int b = std::max(lo, hi);
    // Halves go to the even neighbour (the default rounding mode), so 3.5 gives 4 and 2.5 gives 2.
    const float raw = static_cast<float>(lo) + t * static_cast<float>(hi - lo);
    const int n = static_cast<int>(std::nearbyint(raw));
    return std::clamp(n, a, b);
}

void BloodDropSpawner::OnDamaged(const DamageInfo& info, float amount) {
    if (ViolenceSettings::DisableBlood()) return;
    const float now = engine::Time::GameTime();
    if (now < nextSpawnTime_) return;
    if (decalMaterials.empty() && dropPrefabs.empty()) return;
    // Weak hits return before the cooldown is set, so they cannot suppress a stronger hit that
    // follows at once.
    if (!std::isfinite(amount) || amount < Finite(minDamage, 2.0f)) return;
    // The wait is at least 0.01 seconds, even with a cooldown of 0 or less.
    nextSpawnTime_ = now + std::max(Finite(spawnCooldown, 0.1f), 0.01f);
    ++R().bursts;
    LiveMarks();  // drops the marks that are gone, so the list stays short

    engine::Vec3 centre = info.hitPoint;
    // A hit point at the origin counts as not given, and the spawner's own position is used.
    if (!engine::IsFinite(centre) || glm::length(centre) < 0.00001f) centre = GetTransform().Position();
    const int count = DropCount(amount);
    for (int i = 0; i < count; ++i) SpawnOne(centre);
}

void BloodDropSpawner::SpawnOne(const engine::Vec3& centre) {
    engine::Random& rng = engine::Random::Global();
    const float radius = std::clamp(Finite(spawnRadius, 0.35f), 0.0f, 10.0f);
    const float height = std::clamp(Finite(rayStartHeight, 1.2f), 0.0f, 50.0f);
    const float distance = std::clamp(Finite(rayDistance, 8.0f), 0.0f, 100.0f);
    const engine::Vec2 offset = rng.InsideUnitCircle() * radius;
    const engine::Vec3 down{0.0f, -1.0f, 0.0f};
    engine::RaycastHit ground;
    const engine::Vec3 start = centre + engine::Vec3(offset.x, height, offset.y);
    // The ray starts above the centre, so a height of 1.2 and a distance of 8 reach ground down to
    // 6.8 below it.
    bool found = engine::Physics::Raycast(start, down, ground, distance, groundMask, engine::QueryTriggerInteraction::Ignore);
    if (!found) {
        // When the scattered point has no ground in reach, a second ray straight below the spawner
        // is tried before the drop is given up.
        found = engine::Physics::Raycast(GetTransform().Position() + engine::Vec3(0.0f, height, 0.0f), down, ground, distance,
                                         groundMask, engine::QueryTriggerInteraction::Ignore);
    }
    if (!found) return;

    const float yaw = randomYaw ? rng.Range(0.0f, 360.0f) : 0.0f;
    const float life = Finite(lifetime, 30.0f);
    engine::Object* mark = nullptr;
    // Decal materials take precedence; the prefabs are used only when the material list is empty.
    if (!decalMaterials.empty()) {
        const auto* mat = rng.Pick(decalMaterials);
        const float lo = Finite(decalSizeRange.x, 0.14f);
        // An upper size that is not finite falls back to the lower one, giving a fixed size.
        const float hi = Finite(decalSizeRange.y, lo);
        mark = DecalUtility::SpawnQuadDecal(ground, mat ? *mat : nullptr, rng.Range(lo, hi), life, parentToHit, 0.01f, yaw);
    } else if (const engine::Template* const* pick = rng.Pick(dropPrefabs); pick && *pick) {
        const engine::Vec3 n = engine::SafeNormalize(ground.normal, engine::Vec3Up());
        const engine::Quat upright = engine::FromToRotation(engine::Vec3Up(), n);
        // The yaw is applied first and the tilt after it, so the mark spins around the surface
        // normal on slopes as well.
        const engine::Quat pose = upright * engine::AngleAxis(yaw, engine::Vec3Up());
        mark = engine::Instantiate(**pick, ground.point + n * 0.01f, pose);
        // A lifetime of 0 or less sets no timed removal.
        if (mark && life > 0.0f) engine::Destroy(mark, life);
    }
    if (mark) R().marks.emplace_back(mark);
}

}  // namespace game
