// The car and the player: entering (the theft report, the player's controls off, the chase
// camera and the vehicle HUD), leaving (back on foot at the exit point, exit damage at speed),
// money pickups swept while driving, and the player's fate when the car blows up.
#include <algorithm>
#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Time.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Physics/WheelCollider.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/Core/Damage/DamageInfo.h"
#include "game/Core/Physics/IImpulseReceiver.h"
#include "game/Core/Physics/ImpulseInfo.h"
#include "game/Core/GameEvents.h"
#include "game/Core/IDamageable.h"
#include "game/Core/PlayerIntent.h"
#include "game/Core/ICollectablePickup.h"
#include "game/Player/PlayerInteractor.h"
#include "game/Localization/LocalizationService.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/Player/PlayerWeaponController.h"
#include "game/Systems/Wanted/CrimeEvent.h"
#include "game/Systems/Wanted/WantedSystem.h"
#include "game/UI/HUDController.h"
#include "game/UI/Notifications/UserNotificationBus.h"
#include "game/Vehicles/IVehicleHooks.h"
#include "game/Vehicles/VehicleController_Wheel.h"

namespace game {

using engine::Vec3;

// Null stands for the scene root, so a player who had no parent before entering goes back there;
// ExitVehicle and HandleExploded both hand the result straight to SetParent.
engine::Transform* VehicleController_Wheel::OriginalParent() const {
    engine::Object* o = driverOriginalParent_.Get();
    return o ? &o->GetTransform() : nullptr;
}

// Refuses without side effects when the car is occupied or there is no player. After that it
// succeeds even if the car cannot be driven: he still sits down, but gets the engine-fail sound
// instead of a running engine.
bool VehicleController_Wheel::TryEnter(engine::Object* player) {
    if (IsOccupied() || !player) return false;
    // Traffic and AI let go before driver_ is set, which keeps the rule that an occupied car is
    // never AI-controlled.
    if (IVehicleTrafficDriver* traffic = GetComponentInChildren<IVehicleTrafficDriver>(true)) traffic->DetachFromTraffic();
    SetAIControl(false);

    driver_ = player;
    // Must be read before he is put under the seat further down; later it would name the seat, and
    // leaving would hang him back on the car.
    engine::Transform* parent = player->GetTransform().Parent();
    driverOriginalParent_ = parent ? &parent->GetObject() : nullptr;
    PlayerState* state = player->GetComponentInParent<PlayerState>(true);
    // Raised once per car, because ownedByPlayer stays set after the first entry. Without a
    // PlayerState there is neither a crime nor a change of ownership.
    if (state && !ownedByPlayer) {
        events::Crimes().Raise(CrimeEvent(CrimeType::VehicleTheftCopVisible, WantedSystem::ResolveOffender(player),
                                          &GetObject(), GetTransform().Position()));
        ownedByPlayer = true;
    }

    driverState_ = state;
    driverController_ = player->GetComponent<FirstPersonController>();
    driverWeapons_ = player->GetComponent<PlayerWeaponController>();
    driverInteractor_ = player->GetComponent<PlayerInteractor>();
    driverCharacterController_ = player->GetComponent<engine::CharacterController>();
    // Works through the references cached just above, so it has to come after them; a component
    // the player lacks is skipped.
    SetDriverControls(false);
    // ForgetDriver clears hud, so the search runs again on each entry after an exit, inactive
    // objects included.
    if (!hud) hud = GetScene().FindObjectOfType<HUDController>(true);
    if (state) state->SetMode(PlayerMode::Driving);

    if (FirstPersonController* fps = driverController_.Get()) {
        cameraManager_ = CameraManager::EnsureForPlayer(*fps);
    } else if (!cameraManager_) {
        cameraManager_ = CameraManager::Instance();
    }
    // Dropping the world pose and zeroing the local one puts him exactly on the seat's origin,
    // turned as the seat is, and he then moves with the car.
    if (engine::Object* seat = driverSeat.Get()) {
        player->GetTransform().SetParent(&seat->GetTransform(), false);
        player->GetTransform().SetLocalPose(Vec3(0.0f), engine::QuatIdentity());
    }
    if (CameraManager* rig = cameraManager_.Get()) rig->EnterVehicle(GetObject());
    if (HUDController* h = hud.Get()) {
        h->SetVehicleHudVisible(true);
        h->SetPlayerHealthVisible(false);
        h->SetWeaponHudVisible(false);
    }
    RefreshVehicleHud();

    lastEnterTime_ = engine::Time::GameTime();
    // An empty car is braked until its body sleeps, so it is woken here for the wheels to act on
    // it again.
    if (engine::Rigidbody* rb = rb_.Get()) rb->WakeUp();
    // The press that got the player in is spent: it must not count as the exit press as well.
    PlayerIntent::Current().Consume(IntentPress::EnterExit);

    const IVehicleCondition* condition = Condition();
    // A car without an IVehicleCondition counts as drivable. Either branch overwrites what
    // SetDrivingEnabled set before the entry.
    if (condition && !condition->CanDrive()) {
        drivingEnabled_ = false;
        FadeOutEngine();
        PlayEngineFail();
    } else {
        drivingEnabled_ = true;
        StartEngine();
    }
    return true;
}

// The order matters: the wheels are set to idle braking, then he is unparented, placed, put on
// foot, hurt, and given his controls back. The driver references are dropped last because nearly
// all of these steps read them.
void VehicleController_Wheel::ExitVehicle() {
    engine::Object* player = driver_.Get();
    if (!player) {
        driver_.Reset();
        return;
    }
    throttle_ = steer_ = 0.0f;
    braking_ = false;
    // The clamp to 0..1 keeps both axle shares from going negative. With the defaults, 50 Nm at a
    // bias of 0.6 gives 30 to the front and 20 to the rear.
    const float bias = engine::Clamp01(std::isfinite(frontBrakeBias) ? frontBrakeBias : 0.6f);
    const float idle = std::isfinite(emptyBrakeTorque) ? std::max(emptyBrakeTorque, 0.0f) : 50.0f;
    currentSteer_ = 0.0f;
    SetWheelInputs(0.0f, 0.0f, idle * bias, idle * (1.0f - bias), 0.0f);
    currentGear_ = Gear::Neutral;

    if (CameraManager* rig = cameraManager_.Get()) rig->ExitVehicle();
    engine::Transform& pt = player->GetTransform();
    // The world pose is saved, then written back after the reparenting, so without an exit point
    // he stays where he sat.
    if (driverSeat) {
        const Vec3 p = pt.Position();
        const engine::Quat q = pt.Rotation();
        pt.SetParent(OriginalParent(), true);
        pt.SetPositionAndRotation(p, q);
    }
    if (engine::Object* exit = exitPoint.Get()) {
        // Upright at the door, facing the way the car faces (never tilted with a rolled car).
        const float yaw = engine::QuatToEuler(exit->GetTransform().Rotation()).y;
        pt.SetPositionAndRotation(exit->GetTransform().Position(), engine::Euler(0.0f, std::isfinite(yaw) ? yaw : 0.0f, 0.0f));
        if (FirstPersonController* fps = driverController_.Get()) fps->Teleport(exit->GetTransform().Position(), yaw);
    }
    PlayerState* state = driverState_.Get();
    if (state) state->SetMode(PlayerMode::OnFoot);

    // Needs driver_ still set, and runs after he has been moved, so the hit point is his place
    // outside. It comes before the mode check below because this damage may kill him.
    ApplyExitDamage();

    // A death on the way out (or a death that made him leave) keeps the controls off.
    if (!state || state->Mode() != PlayerMode::Dead) {
        SetDriverControls(true);
        // The key that got him out must not reach what he can use again on foot this frame.
        PlayerIntent::Current().Consume(IntentPress::Interact);
    }
    // Only now, since SetDriverControls above needs the references this clears.
    ForgetDriver();
}

// Shared by ExitVehicle and HandleExploded. The original parent, the camera manager and
// ownedByPlayer are kept: the parent is overwritten on the next entry, and ownership must last.
void VehicleController_Wheel::ForgetDriver() {
    FadeOutEngine();
    if (HUDController* h = hud.Get()) {
        h->SetVehicleHudVisible(false);
        h->SetPlayerHealthVisible(true);
        h->SetWeaponHudVisible(true);
    }
    driver_.Reset();
    driverState_.Reset();
    driverController_.Reset();
    driverWeapons_.Reset();
    driverInteractor_.Reset();
    driverCharacterController_.Reset();
    hud.Reset();
}

// The two directions mirror each other so that SetWeaponsActive is called while the weapon
// controller is enabled: before it is switched off, and after it is switched on.
void VehicleController_Wheel::SetDriverControls(bool enabled) {
    if (!enabled) {
        if (PlayerWeaponController* w = driverWeapons_.Get()) {
            w->SetWeaponsActive(false);
            w->SetEnabled(false);
        }
    }
    if (FirstPersonController* c = driverController_.Get()) c->SetEnabled(enabled);
    if (PlayerInteractor* i = driverInteractor_.Get()) i->SetEnabled(enabled);
    if (engine::CharacterController* cc = driverCharacterController_.Get()) cc->SetEnabled(enabled);
    if (enabled) {
        if (PlayerWeaponController* w = driverWeapons_.Get()) {
            w->SetEnabled(true);
            w->SetWeaponsActive(true);
        }
    }
}

// Deals the damage as well as returning it, so calling it just to read the value hurts the driver.
// Returns 0 with no driver, no body, exit damage disabled or no wheel on the ground.
float VehicleController_Wheel::ApplyExitDamage() {
    engine::Object* player = driver_.Get();
    engine::Rigidbody* rb = rb_.Get();
    if (!player || !exitDamage.enabled || !rb) return 0.0f;
    bool grounded = false;
    // One wheel touching is enough, and a missing wheel counts as touching: with FL unset and the
    // other three in the air, the car is still grounded.
    for (engine::WheelCollider* w : Wheels()) grounded |= !w || w->IsGrounded();
    if (!grounded) return 0.0f;
    const float speed = SpeedKmh();
    const float damage = exitDamage.EvaluateDamage(speed);
    // Written as a negated comparison so that NaN is turned away too; damage <= 0 would let it
    // through.
    if (!(damage > 0.0f)) return 0.0f;
    const Vec3 v = rb->Velocity();
    // Below 0.1 m/s (0.01 squared) the velocity gives no reliable direction and normalizing zero
    // would yield NaN, so the car's forward is used.
    const Vec3 dir = glm::dot(v, v) > 0.01f ? glm::normalize(v) : GetTransform().Forward();
    const float impulse = exitDamage.EvaluateImpulse(speed, rb->Mass());
    const Vec3 at = player->GetTransform().Position();
    if (IDamageable* target = player->GetComponent<IDamageable>()) {
        DamageInfo info;
        info.amount = damage;
        info.type = exitDamage.damageType;
        info.hitPoint = at;
        info.hitNormal = dir;
        info.source = &GetObject();
        info.impulse = impulse;
        target->ApplyDamage(info);
    }
    // The push goes separately to the impulse receiver; a player without one gets only the damage
    // call.
    if (impulse > 0.0f) {
        if (IImpulseReceiver* r = player->GetComponent<IImpulseReceiver>()) {
            ImpulseInfo push;
            push.direction = dir;
            push.force = impulse;
            push.point = at;
            push.source = &GetObject();
            push.type = exitDamage.damageType;
            r->ApplyImpulse(push);
        }
    }
    return damage;
}

void VehicleController_Wheel::TryCollectNearbyMoneyPickups() {
    if (!HasActivePlayerDriver() || !hasMoneyPickupBounds_ || moneyPickupMask == 0) return;
    const float now = engine::Time::GameTime();
    if (now < nextMoneyPickupCheckTime_) return;
    // A non-finite interval must not get in: infinity would stop the sweeps for good. With 0.1, a
    // sweep at 12.0 s allows the next at 12.1 s; 0 sweeps on every call.
    nextMoneyPickupCheckTime_ = now + engine::Clamp(std::isfinite(moneyPickupInterval) ? moneyPickupInterval : 0.1f, 0.0f, 10.0f);
    const engine::Transform& t = GetTransform();
    const float pad = std::isfinite(moneyPickupPadding) ? std::max(moneyPickupPadding, 0.0f) : 0.35f;
    // The padding is added after scaling, so it is in world metres: a half extent of 1.0 at scale
    // 2 with 0.35 padding gives 2.35. The abs keeps a mirrored scale from producing a negative
    // size.
    const Vec3 half = glm::abs(moneyPickupLocalHalfExtents_ * t.LossyScale()) + Vec3(pad);
    // Trigger colliders are included. The buffer holds 16 results, so pickups beyond that have to
    // wait for a later sweep.
    const int n = engine::PhysicsWorld::Of(GetScene()).OverlapBoxNonAlloc(
        t.TransformPoint(moneyPickupLocalCenter_), half, moneyPickupOverlapResults_, t.Rotation(), moneyPickupMask,
        engine::QueryTriggerInteraction::Collide);
    PlayerState* state = driverState_.Get();
    for (int i = 0; i < n && state; ++i) {
        engine::Collider* c = moneyPickupOverlapResults_[static_cast<size_t>(i)];
        if (!c) continue;
        // The search goes up the parents, so a collider on a child part finds its pickup. Two
        // colliders of one pickup lead to two TryCollect calls in the same sweep.
        if (ICollectablePickup* pickup = c->GetObject().GetComponentInParent<ICollectablePickup>(true)) {
            pickup->TryCollect(*state);
        }
    }
}

// Acts only on a driver in Driving mode, so one who is already dead is not killed again.
void VehicleController_Wheel::HandleExploded() {
    engine::Object* player = driver_.Get();
    PlayerState* state = driverState_.Get();
    if (!player || !state || state->Mode() != PlayerMode::Driving) return;
    // He leaves the car's books before the blast kills him: once he is no longer under the seat
    // the death sequence cannot find the car to take him out, so the car forgets him, gives the
    // camera back and puts the on-foot HUD up here. His controls stay off: he is about to die.
    player->GetTransform().SetParent(OriginalParent(), true);
    throttle_ = steer_ = 0.0f;
    braking_ = false;
    currentGear_ = Gear::Neutral;
    if (CameraManager* rig = cameraManager_.Get()) rig->ExitVehicle();
    ForgetDriver();
    DamageInfo info;
    info.amount = 9999.0f;
    info.type = DamageType::Explosion;
    info.hitPoint = GetTransform().Position();
    info.hitNormal = Vec3(0, 1, 0);
    info.source = &GetObject();
    info.impulse = 0.0f;
    // Uses the local pointer taken at the top, because ForgetDriver has already cleared
    // driverState_.
    state->ApplyDamage(info);
}

// Silent for an empty car or a dead driver; only a player at the wheel is told.
void VehicleController_Wheel::HandleEngineBroken() {
    const PlayerState* state = driverState_.Get();
    if (!driver_ || !state || state->Mode() != PlayerMode::Driving) return;
    // The conditional yields a temporary string, and binding it to a const reference keeps it
    // alive to the end of the function.
    const std::string& text = engineBrokenNotificationMessage.empty() ? std::string("Engine is broken")
                                                                      : engineBrokenNotificationMessage;
    UserNotificationBus::RaiseDefaultError(LocalizationService::Translate(text));
}

}  // namespace game
