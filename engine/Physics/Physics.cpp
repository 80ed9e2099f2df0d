/*
 * Holds the process-wide physics settings and turns the static query calls into calls on one
 * world. Gravity, the trigger default and the layer matrix sit in a single shared settings object,
 * and a counter beside it goes up on each accepted gravity or matrix call, so a change can be
 * noticed by comparing numbers. The shape and ray queries look up the active scene's world on each
 * call and hand their arguments on; with no world they report no hit. Ignored collider pairs are
 * different: they are kept by the world of the colliders' own scene, not in the shared settings.
 */
#include "engine/Physics/Physics.h"

#include <array>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/SceneManager.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Collision.h"
#include "engine/Physics/Detail/WorldImpl.h"
#include "engine/Physics/PhysicsWorld.h"

namespace engine {
namespace {

// The member defaults and the constructor together define the start values, which is what lets
// ResetSettings restore them by assigning a fresh instance.
struct Settings {
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    std::array<unsigned, LayerMask::LayerCount> matrix;  // bit b of row a: layers a and b collide
    // All 32 bits set in each row means every pair of layers collides until it is switched off.
    Settings() { matrix.fill(~0u); }
};

// A function-local static is built on first use, so code running during static initialisation
// elsewhere can already read or change the settings.
Settings& S() {
    static Settings s;
    return s;
}
// Kept outside Settings on purpose of the reset: assigning a new Settings must not wind the
// counter back to a number a reader has already seen.
unsigned version = 1;

// Guards both the array index and the shift, since shifting a 32-bit value by a negative amount or
// by 32 or more is undefined.
bool ValidLayer(int l) { return l >= 0 && l < LayerMask::LayerCount; }

}  // namespace

namespace detail {
// A layer outside 0-31 has no row in the matrix and counts as colliding with everything. Only row
// a is read, which is enough because SetLayerCollision writes both rows.
bool LayersCollide(int a, int b) {
    if (!ValidLayer(a) || !ValidLayer(b)) return true;
    return (S().matrix[static_cast<size_t>(a)] >> b) & 1u;
}
}  // namespace detail

// Null when the reference no longer yields an object or the hit was never filled, so callers must
// check the result.
Transform* RaycastHit::GetTransform() const {
    Object* o = object.Get();
    return o ? &o->GetTransform() : nullptr;
}

// Goes through the collider rather than a stored object, so the result is null whenever the
// collider reference is empty.
Object* Collision::GetObject() const {
    Collider* c = collider.Get();
    return c ? &c->GetObject() : nullptr;
}

Vec3 Physics::Gravity() { return S().gravity; }

// A refused value leaves both the gravity and the version as they were, so readers of the version
// see no change.
void Physics::SetGravity(const Vec3& gravity) {
    if (!IsFinite(gravity)) {
        Log::Warning("Physics", "Gravity is not finite; kept the old value.");
        return;
    }
    S().gravity = gravity;
    ++version;
}

bool Physics::QueriesHitTriggers() { return S().queriesHitTriggers; }
// Does not raise the version, which covers only gravity and the matrix.
void Physics::SetQueriesHitTriggers(bool hit) { S().queriesHitTriggers = hit; }

void Physics::SetLayerCollision(int a, int b, bool collide) {
    if (!ValidLayer(a) || !ValidLayer(b)) return;
    auto& m = S().matrix;
    // Both rows are written to keep the matrix symmetric. Turning off layers 0 and 2 from the
    // start state clears bit 2 in row 0 (0xFFFFFFFB) and bit 0 in row 2 (0xFFFFFFFE). With a equal
    // to b the same bit is simply written twice.
    if (collide) {
        m[static_cast<size_t>(a)] |= 1u << b;
        m[static_cast<size_t>(b)] |= 1u << a;
    } else {
        m[static_cast<size_t>(a)] &= ~(1u << b);
        m[static_cast<size_t>(b)] &= ~(1u << a);
    }
    // Raised even when the pair already had the requested state.
    ++version;
}

bool Physics::GetLayerCollision(int a, int b) { return detail::LayersCollide(a, b); }

// An invalid layer gets the full mask, in line with LayersCollide. The row's bits are reused as a
// signed int, so a full row reads as -1 and one lacking only bit 2 as -5.
int Physics::LayerCollisionMask(int layer) {
    if (!ValidLayer(layer)) return LayerMask::AllLayers;
    return static_cast<int>(S().matrix[static_cast<size_t>(layer)]);
}

// The pair is recorded in one scene's world, so a collider paired with itself or with one from
// another scene is left alone.
void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    PhysicsWorld& w = PhysicsWorld::Of(a.GetScene());
    if (&b.GetScene() != &a.GetScene()) return;
    w.Impl().SetIgnore(a, b, ignore);
}

// Looks the world up with GetSystem and answers false when the scene has none, as no pair can have
// been recorded there.
bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
    PhysicsWorld* w = a.GetScene().GetSystem<PhysicsWorld>();
    return w && w->Impl().IsIgnored(a, b);
}

void Physics::ResetSettings() {
    // Layer names are held by LayerMask, not by Settings, and need their own reset. Collider pairs
    // ignored through IgnoreCollision are not touched here.
    S() = Settings{};
    LayerMask::ResetNames();
    ++version;
}

unsigned Physics::SettingsVersion() { return version; }

// Looked up afresh on each call, so queries follow a change of active scene without any cached
// pointer to refresh.
PhysicsWorld* Physics::ActiveWorld() { return SceneManager::Active().GetSystem<PhysicsWorld>(); }

void Physics::SyncTransforms() {
    if (PhysicsWorld* w = ActiveWorld()) w->SyncTransforms();
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    // The world query needs somewhere to write its hit; this one is thrown away and only the yes
    // or no is returned.
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    // Without a world the call returns false before `hit` is written, so the caller's old contents
    // remain; read it only after a true result.
    PhysicsWorld* w = ActiveWorld();
    return w && w->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, int layerMask,
                      QueryTriggerInteraction triggers) {
    // Same query with the distance before the hit; the type of the third argument picks the
    // overload.
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->RaycastAll(origin, direction, maxDistance, layerMask, triggers) : std::vector<RaycastHit>{};
}

int Physics::RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                             float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    // A return of 0 for a missing world leaves the span's elements untouched, so callers should
    // read only as many entries as the returned count.
    PhysicsWorld* w = ActiveWorld();
    return w ? w->RaycastNonAlloc(origin, direction, results, maxDistance, layerMask, triggers) : 0;
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit, float maxDistance,
                         int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    return w && w->SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                               float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->SphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers)
             : std::vector<RaycastHit>{};
}

int Physics::SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction,
                                std::span<RaycastHit> results, float maxDistance, int layerMask,
                                QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->SphereCastNonAlloc(origin, radius, direction, results, maxDistance, layerMask, triggers) : 0;
}

bool Physics::SphereCastNearest(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                                float maxDistance, const CastFilter& filter, bool* skippedUpFacing) {
    // Cleared before the world lookup so that the flag has a defined value even when there is no
    // world to run the cast.
    if (skippedUpFacing) *skippedUpFacing = false;
    PhysicsWorld* w = ActiveWorld();
    return w && w->SphereCastNearest(origin, radius, direction, hit, maxDistance, filter, skippedUpFacing);
}

bool Physics::BoxCastNearest(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, RaycastHit& hit,
                             const Quat& orientation, float maxDistance, const CastFilter& filter,
                             bool* skippedUpFacing) {
    // Same early clearing as in SphereCastNearest, for the case where no world exists.
    if (skippedUpFacing) *skippedUpFacing = false;
    PhysicsWorld* w = ActiveWorld();
    return w && w->BoxCastNearest(center, halfExtents, direction, hit, orientation, maxDistance, filter, skippedUpFacing);
}

bool Physics::CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                          RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    return w && w->CapsuleCast(point1, point2, radius, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::CapsuleCastAll(const Vec3& point1, const Vec3& point2, float radius,
                                                const Vec3& direction, float maxDistance, int layerMask,
                                                QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->CapsuleCastAll(point1, point2, radius, direction, maxDistance, layerMask, triggers)
             : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->OverlapSphere(center, radius, layerMask, triggers) : std::vector<Collider*>{};
}

int Physics::OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results, int layerMask,
                                   QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->OverlapSphereNonAlloc(center, radius, results, layerMask, triggers) : 0;
}

std::vector<Collider*> Physics::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                                           int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->OverlapBox(center, halfExtents, orientation, layerMask, triggers) : std::vector<Collider*>{};
}

int Physics::OverlapBoxNonAlloc(const Vec3& center, const Vec3& halfExtents, std::span<Collider*> results,
                                const Quat& orientation, int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->OverlapBoxNonAlloc(center, halfExtents, results, orientation, layerMask, triggers) : 0;
}

std::vector<Collider*> Physics::OverlapCapsule(const Vec3& point0, const Vec3& point1, float radius, int layerMask,
                                               QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->OverlapCapsule(point0, point1, radius, layerMask, triggers) : std::vector<Collider*>{};
}

bool Physics::CheckSphere(const Vec3& center, float radius, int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    return w && w->CheckSphere(center, radius, layerMask, triggers);
}

bool Physics::CheckBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation, int layerMask,
                       QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    return w && w->CheckBox(center, halfExtents, orientation, layerMask, triggers);
}

bool Physics::CheckCapsule(const Vec3& point0, const Vec3& point1, float radius, int layerMask,
                           QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    return w && w->CheckCapsule(point0, point1, radius, layerMask, triggers);
}

// Asks the collider directly, so it does not depend on which scene is active.
Vec3 Physics::ClosestPoint(const Vec3& point, const Collider& collider) { return collider.ClosestPoint(point); }

}  // namespace engine
