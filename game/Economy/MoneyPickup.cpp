/*
 * Pays a coin's dollars to one collector and then retires the coin. Trigger contacts and a car's
 * box sweep both end in TryCollect, which sets a latch, credits the player, adds to the shared
 * totals and calls Release. Release hands runtime drops to NpcMoneyDropUtility and destroys or
 * deactivates placed coins. The expiry routine reaches the same Release without paying. OnEnable
 * clears both latches, so a coin taken out of the pool can be collected again.
 */
#include "game/Economy/MoneyPickup.h"

#include <algorithm>
#include <set>

#include "engine/Audio/AudioSource.h"
#include "engine/Core/Object.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Physics.h"
#include "game/Economy/NpcMoneyDropUtility.h"
#include "game/Core/IPlayerVehicle.h"
#include "game/Player/PlayerState.h"
#include "game/UI/Notifications/UserNotificationBus.h"

namespace game {

namespace {

struct Totals {
    std::int64_t dollars = 0;
    int count = 0;
};

Totals& CollectedTotals() {
    static Totals t;
    return t;
}

// The first object at or above `o` with a component that is a vehicle the player can sit in.
engine::Object* VehicleAbove(engine::Object& o) {
    for (engine::Transform* t = &o.GetTransform(); t; t = t->Parent()) {
        engine::Object& candidate = t->GetObject();
        for (size_t i = 0; i < candidate.ComponentCount(); ++i) {
            if (dynamic_cast<IPlayerVehicle*>(candidate.ComponentAt(i))) return &candidate;
        }
    }
    return nullptr;
}

}  // namespace

// Looks for a player at or above the collider first, so someone on foot is found without the
// vehicle search.
PlayerState* MoneyPickup::ResolveCollector(engine::Collider& other) {
    engine::Object& o = other.GetObject();
    if (auto* player = o.GetComponentInParent<PlayerState>()) return player;
    // The driver sits below his car while he drives it.
    if (engine::Object* car = VehicleAbove(o)) {
        for (PlayerState* p : car->GetComponentsInChildren<PlayerState>(true)) {
            if (p->Mode() == PlayerMode::Driving) return p;
        }
    }
    return nullptr;
}

int MoneyPickup::CollectInBox(PlayerState& driver, const engine::Vec3& center, const engine::Vec3& halfExtents,
                              const engine::Quat& orientation, int layerMask) {
    if (!engine::IsFinite(center) || !engine::IsFinite(halfExtents) || !engine::IsFinite(orientation)) return 0;
    // A negative extent becomes zero.
    const engine::Vec3 half = glm::max(halfExtents, engine::Vec3(0.0f));
    // A pickup with several colliders can turn up several times in the overlap; the set lets it be
    // offered once.
    std::set<MoneyPickup*> offered;
    int collected = 0;
    for (engine::Collider* c : engine::Physics::OverlapBox(center, half, orientation, layerMask,
                                                           engine::QueryTriggerInteraction::Collide)) {
        auto* pickup = c ? c->GetObject().GetComponentInParent<MoneyPickup>() : nullptr;
        if (!pickup || !pickup->IsActiveAndEnabled() || !offered.insert(pickup).second) continue;
        if (pickup->TryCollect(driver)) ++collected;
    }
    return collected;
}

std::int64_t MoneyPickup::TotalCollected() { return CollectedTotals().dollars; }
int MoneyPickup::CollectedCount() { return CollectedTotals().count; }
void MoneyPickup::ResetRuntimeState() { CollectedTotals() = {}; }

void MoneyPickup::SetDollars(int value) { dollars_ = std::max(value, 1); }

void MoneyPickup::ConfigureRuntime(int value, float lifetimeSeconds, bool pooled, std::uint64_t key, int maxPoolSize) {
    SetDollars(value);
    isRuntimeDrop_ = true;
    // A non-finite lifetime becomes -1, which StartExpiry treats as no expiry.
    runtimeLifetime_ = engine::IsFinite(lifetimeSeconds) ? lifetimeSeconds : -1.0f;
    usePooling_ = pooled;
    poolKey_ = key;
    poolMaxSize_ = std::max(maxPoolSize, 0);
    StartExpiry();
}

bool MoneyPickup::TryCollect(PlayerState* player) {
    // An expired drop back in the pool pays nothing either.
    if (collected_ || released_ || !player) return false;
    // Latched before any payment, so a call that comes back here during AddMoney or the
    // notification pays nothing.
    collected_ = true;
    player->AddMoney(dollars_);
    UserNotificationBus::RaiseMoneyGain(dollars_);
    CollectedTotals().dollars += dollars_;
    ++CollectedTotals().count;
    if (pickupSfx) {
        const engine::Vec3 at = playAtPlayer ? player->GetTransform().Position() : GetTransform().Position();
        const float volume = engine::IsFinite(pickupVolume) ? std::clamp(pickupVolume, 0.0f, 1.0f) : 1.0f;
        engine::AudioSource::PlayClipAtPoint(pickupSfx, at, volume);
    }
    Release();
    return true;
}

void MoneyPickup::Release() {
    if (released_) return;
    // Set before the coin goes, so OnDestroy does not lower the live count again after ReleaseCoin
    // has done so.
    released_ = true;
    StopExpiry();
    engine::Object* root = pickupRoot ? pickupRoot.Get() : &GetObject();
    if (isRuntimeDrop_) {
        NpcMoneyDropUtility::ReleaseCoin(*root, poolKey_, usePooling_, poolMaxSize_);
    } else if (destroyOnPickup) {
        engine::Destroy(root);
    } else {
        root->SetActive(false);
    }
}

// Stops the old timer first, so a coin has at most one running. A lifetime of zero or less, a
// placed coin or an inactive pickup starts none.
void MoneyPickup::StartExpiry() {
    StopExpiry();
    if (!isRuntimeDrop_ || runtimeLifetime_ <= 0.0f || !IsActiveAndEnabled()) return;
    lifetimeRoutine_ = StartRoutine(ExpiryRoutine(runtimeLifetime_));
}

void MoneyPickup::StopExpiry() {
    if (lifetimeRoutine_) StopRoutine(lifetimeRoutine_);
    lifetimeRoutine_ = 0;
}

engine::Routine MoneyPickup::ExpiryRoutine(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // Cleared before Release, whose StopExpiry would otherwise try to stop the routine that is
    // still running here.
    lifetimeRoutine_ = 0;
    if (!collected_) Release();
}

void MoneyPickup::Awake() {
    if (!pickupRoot) pickupRoot = &GetObject();
}

void MoneyPickup::OnEnable() {
    // A placed coin that was only deactivated also becomes collectable again here.
    collected_ = false;
    released_ = false;
    StartExpiry();
}

void MoneyPickup::OnDisable() {
    StopExpiry();
}

void MoneyPickup::OnDestroy() {
    // A drop destroyed without passing through Release still holds a place in the live count and
    // gives it back here.
    if (isRuntimeDrop_ && !released_) {
        released_ = true;
        NpcMoneyDropUtility::ForgetLive(poolKey_);
    }
}

void MoneyPickup::OnTriggerEnter(engine::Collider& other) { TryCollect(ResolveCollector(other)); }

// Retries while contact lasts, for a collider that had no collector on entry, such as a car whose
// player starts driving inside the trigger.
void MoneyPickup::OnTriggerStay(engine::Collider& other) { TryCollect(ResolveCollector(other)); }

}  // namespace game
