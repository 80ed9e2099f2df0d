/*
 * Turns a resolved blast into particles, sound and camera shake, and adds a console command and
 * two state dump sections for testing. RegisterExplosionContent ties it together: it subscribes
 * ShowExplosion to the ExplosionSystem's Exploded event and registers the command and the dump
 * providers. ExplodeCommand only picks a spot, asks the ExplosionSystem for a blast with
 * StreetExplosion's parameters and raises the stimulus; what is seen and heard comes through the
 * event. The effect template and the boom clip are built on first use and kept in function
 * statics, so later blasts reuse them.
 */
#include "content/Effects/Explosions.h"

#include <algorithm>
#include <cmath>

#include "content/NPC/NpcTemplates.h"
#include "content/World/GameLayers.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Audio/Synth.h"
#include "engine/Core/Console.h"
#include "engine/Core/ConsoleArgs.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Template.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/ParticleSystem.h"
#include "game/CameraSystem/CameraManager.h"
#include "game/CameraSystem/CameraShakeModifier.h"
#include "game/Core/Explosion/ExplosionSystem.h"
#include "game/Core/Physics/RagdollController.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/Pedestrians/NpcRagdollController.h"
#include "game/Core/StimulusBus.h"
#include "game/Player/PlayerState.h"

namespace content {

using namespace engine;

namespace {

// Has to outlast the slowest particles. Smoke lives up to 4 s after a system that runs 0.3 s, so 5
// s is enough; longer smoke needs a larger value here.
constexpr float EffectLifetime = 5.0f;
constexpr float ShakeReachFactor = 5.0f;  // the camera shakes up to this many blast radii away
// Floor for the reach: blasts of radius 6 m or less (5 * 6 = 30) shake the camera up to the same
// distance.
constexpr float MinShakeReach = 30.0f;
constexpr float MaxShakeAmplitude = 2.5f;
// Least distance the `explode` stimulus carries: a radius of 8 still uses 18, a radius of 30 uses
// 30.
constexpr float ExplosionStimulusRadius = 18.0f;

// Adds a one-shot particle system to the object and returns it for the caller to shape. The steady
// rate is zero, so the particles come from the single burst, and playOnAwake starts it because
// ShowExplosion never calls a play method.
ParticleSystem& Burst(Object& o, int count, float duration) {
    auto* ps = o.AddComponent<ParticleSystem>();
    ps->looping = false;
    ps->playOnAwake = true;
    ps->rateOverTime = 0.0f;
    ps->duration = duration;
    ps->bursts = {ParticleBurst{0.0f, count, 1, 0.01f, 1.0f}};
    return *ps;
}

// Builds the object tree behind the effect template. The flash sits on the root and the other
// three systems hang under it, since ShowExplosion places and destroys only the root.
Object* BuildExplosionEffect(Scene& scene) {
    Object* root = scene.CreateObject("Explosion");
    // StreetExplosion leaves the Debris layer out of its mask.
    root->SetLayer(GameLayers::Debris);

    // The flash: a few huge white-yellow sprites that are gone in a tenth of a second.
    ParticleSystem& flash = Burst(*root, 4, 0.05f);
    flash.shape = ParticleShape::Point;
    flash.startLifetime = MinMax(0.08f, 0.14f);
    flash.startSpeed = MinMax(0.0f, 0.2f);
    flash.startSize = MinMax(5.0f, 7.0f);
    flash.startColor = Color{1.0f, 0.95f, 0.75f, 1.0f};
    flash.sizeOverLifetime = Curve::Linear(0.6f, 1.2f);
    flash.colorOverLifetime = Gradient::TwoColor(Color::White, Color{1.0f, 1.0f, 1.0f, 0.0f});
    flash.material = Material::Create(ShaderKind::Additive, Color::White, "ExplosionFlash");

    // The fireball: orange balls thrown out of the centre, swelling and darkening as they burn out.
    Object* fire = scene.CreateObject("Fireball", &root->GetTransform());
    ParticleSystem& f = Burst(*fire, 40, 0.1f);
    f.shape = ParticleShape::Sphere;
    f.shapeRadius = 0.6f;
    f.startLifetime = MinMax(0.35f, 0.8f);
    f.startSpeed = MinMax(2.0f, 6.0f);
    f.startSize = MinMax(0.9f, 1.8f);
    f.startRotation = MinMax(0.0f, 360.0f);
    f.startColor = Color{1.0f, 0.62f, 0.18f, 1.0f};
    f.startColor2 = Color{1.0f, 0.35f, 0.08f, 1.0f};
    f.drag = 3.0f;
    // Negative gravity lets the fireballs drift up once the drag has eaten the speed they were
    // thrown with.
    f.gravityModifier = -0.15f;
    f.sizeOverLifetime = Curve::Linear(0.8f, 2.2f);
    f.colorOverLifetime = Gradient::TwoColor(Color::White, Color{0.5f, 0.2f, 0.1f, 0.0f});
    f.material = Material::Create(ShaderKind::Additive, Color::White, "ExplosionFire");

    // Sparks and bits flung far.
    Object* sparks = scene.CreateObject("Sparks", &root->GetTransform());
    ParticleSystem& s = Burst(*sparks, 30, 0.1f);
    s.shape = ParticleShape::Hemisphere;
    s.shapeRadius = 0.3f;
    s.startLifetime = MinMax(0.4f, 1.0f);
    s.startSpeed = MinMax(8.0f, 16.0f);
    s.startSize = MinMax(0.04f, 0.08f);
    s.startColor = Color{1.0f, 0.8f, 0.4f, 1.0f};
    s.gravityModifier = 1.0f;
    s.renderMode = ParticleRenderMode::Stretched;
    s.lengthScale = 3.0f;
    s.velocityScale = 0.02f;
    // Sparks take the flash's additive material, so a change to how that one is created reaches
    // them too.
    s.material = flash.material;

    // The smoke: a dark column that rises, spreads and thins out over a few seconds.
    Object* smoke = scene.CreateObject("Smoke", &root->GetTransform());
    ParticleSystem& k = Burst(*smoke, 24, 0.3f);
    k.shape = ParticleShape::Hemisphere;
    k.shapeRadius = 1.2f;
    k.startLifetime = MinMax(2.5f, 4.0f);
    k.startSpeed = MinMax(0.6f, 2.0f);
    k.startSize = MinMax(1.6f, 2.8f);
    k.startRotation = MinMax(0.0f, 360.0f);
    k.angularVelocity = MinMax(-20.0f, 20.0f);
    k.startColor = Color{0.22f, 0.2f, 0.19f, 0.75f};
    k.startColor2 = Color{0.35f, 0.33f, 0.3f, 0.6f};
    k.gravityModifier = -0.08f;
    k.drag = 0.8f;
    k.sizeOverLifetime = Curve::Linear(0.7f, 2.6f);
    k.colorOverLifetime = Gradient::TwoColor(Color::White, Color{1.0f, 1.0f, 1.0f, 0.0f});
    // Smoke needs ordinary transparency: additive blending can only brighten what is behind it, so
    // dark smoke would not show.
    k.material = Material::Create(ShaderKind::Transparent, Color::White, "ExplosionSmoke");
    return root;
}

// A boom: a deep falling thump under a burst of rumbling noise, with a long tail.
const AudioClipPtr& BoomClip() {
    // The lambda runs once, at the first blast, and later calls return the same clip.
    static const AudioClipPtr clip = [] {
        Wave rumble = Synth::PinkNoise(2.2f, 1.0f, 901);
        Synth::LowPass(rumble, 420.0f);
        Synth::Decay(rumble, 0.9f);
        Wave crack = Synth::WhiteNoise(0.25f, 1.0f, 902);
        Synth::LowPass(crack, 2600.0f);
        Synth::Decay(crack, 0.08f);
        Wave thump = Synth::Sweep(Synth::Shape::Sine, 90.0f, 32.0f, 1.2f, 1.0f);
        Synth::Decay(thump, 0.5f);
        Wave boom = Synth::Mix(rumble, thump, 0.9f, 1.0f);
        Synth::MixInto(boom, crack, 0.0f, 0.7f);
        // The order matters: saturating and fading both change the peak, so the level is
        // normalised last, when nothing after it can alter the waveform.
        Synth::Saturate(boom, 3.0f);
        Synth::Fade(boom, 0.002f, 0.4f);
        Synth::Normalize(boom, 0.95f);
        return Synth::ToClip(boom, "Explosion.Boom");
    }();
    return clip;
}

// Runs for each report of the Exploded event. The three parts are independent: a failed
// Instantiate still leaves the sound and the shake, and a missing camera rig drops only the shake.
void ShowExplosion(const game::ExplosionReport& r) {
    // The two radii can differ in a report, so the wider one decides how far the shake carries.
    const float radius = std::max(r.params.damageRadius, r.params.forceRadius);
    if (Object* fx = Instantiate(ExplosionEffectTemplate(), r.origin, QuatIdentity())) Destroy(fx, EffectLifetime);
    AudioSource::PlayClipAtPoint(BoomClip(), r.origin, 1.0f);
    if (game::CameraManager* rig = game::CameraManager::Instance()) {
        if (auto* shake = rig->GetObject().GetComponent<game::CameraShakeModifier>()) {
            const Camera* cam = Camera::Main();
            // Distance is measured from the camera that renders, or from the rig itself when there
            // is no main camera.
            const Vec3 at = cam ? cam->GetTransform().Position() : rig->GetTransform().Position();
            const float amplitude = ExplosionShake(glm::length(at - r.origin), radius);
            // The second argument grows with the amplitude, from just above 0.35 to 0.85 at the
            // full 2.5. An amplitude of 1.875 gives 0.35 + 0.5 * 0.75 = 0.725.
            if (amplitude > 0.0f) shake->Play(amplitude, 0.35f + 0.5f * amplitude / MaxShakeAmplitude, 18.0f);
        }
    }
}

// Arguments and the player are checked before anything happens, so a refused command leaves the
// scene untouched.
std::string ExplodeCommand(const std::vector<std::string>& args) {
    if (args.size() > 1) return Console::RefuseArguments("explode", "takes at most a radius");
    float radius = DefaultExplodeRadius;
    if (!args.empty()) {
        // A radius outside the limits is refused here, with the limits in the message, instead of
        // being quietly clamped by StreetExplosion.
        auto r = ParseConsoleFloat(args[0], MinExplodeRadius, MaxExplodeRadius);
        if (!r) {
            return Console::RefuseArguments(
                "explode", Str("'{}' is not a radius from {} to {} m", args[0], MinExplodeRadius, MaxExplodeRadius));
        }
        radius = *r;
    }
    Scene& scene = SceneManager::Active();
    Object* player = FindScenePlayer(scene);
    if (!player) return Console::Refuse("explode", "there is no player in this scene");
    const Transform& pt = player->GetTransform();
    // Looking straight up or down leaves no horizontal direction, so world +Z stands in.
    const Vec3 forward = SafeNormalize(Horizontal(pt.Forward()), Vec3(0.0f, 0.0f, 1.0f));
    Vec3 origin = pt.Position() + forward * ExplodeDistance + Vec3(0.0f, 0.5f, 0.0f);
    // On the ground when there is ground below.
    RaycastHit hit;
    // The ray starts 2.5 m above the player's position and is 6 m long. With the player at height
    // 10 it finds ground between 12.5 and 6.5; ground at 9 puts the blast at 9.5. With no hit the
    // origin stays level with the player, 0.5 m up.
    if (Physics::Raycast(origin + Vec3(0.0f, 2.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), hit, 6.0f, GameLayers::Environment,
                         QueryTriggerInteraction::Ignore)) {
        origin = hit.point + Vec3(0.0f, 0.5f, 0.0f);
    }
    const game::ExplosionReport r = game::ExplosionSystem::Explode(StreetExplosion(radius), origin, nullptr, nullptr);
    // The street hears it: the crowd runs, officers and gangsters turn towards it. (Whatever
    // explodes raises this itself: a burning car raises its own.)
    game::StimulusBus::Raise(game::StimulusEvent(game::StimulusType::Explosion, origin,
                                                 std::max(ExplosionStimulusRadius, radius), nullptr, 1.0f));
    // Rounds for the printed reply only: 12.34 becomes 123.4, then 123, then 12.3.
    auto tenth = [](float v) { return std::round(v * 10.0f) / 10.0f; };
    return Str("explosion of radius {} m at ({}, {}, {}): {} damaged, {} bodies and {} characters pushed", radius,
               tenth(origin.x), tenth(origin.y), tenth(origin.z), r.damaged, r.bodiesPushed, r.charactersPushed);
}

void DumpExplosions(DumpValue& root) {
    DumpValue& d = root["explosions"];
    d["count"] = game::ExplosionSystem::ExplosionCount();
    if (const game::ExplosionReport* last = game::ExplosionSystem::LastExplosion()) {
        DumpValue& l = d["last"];
        for (float v : {last->origin.x, last->origin.y, last->origin.z}) l["origin"].Append(v);
        l["time"] = last->time;
        // Same choice of radius as in ShowExplosion, so the dump shows the one that drove the
        // shake.
        l["radius"] = std::max(last->params.damageRadius, last->params.forceRadius);
        l["damage"] = last->params.damage;
        l["force"] = last->params.force;
        l["damaged"] = last->damaged;
        l["bodiesPushed"] = last->bodiesPushed;
        l["charactersPushed"] = last->charactersPushed;
    } else {
        // Keeps the `last` key in the dump even before the first blast.
        d["last"] = DumpValue();
    }
}

// Goes over the ragdoll controllers twice: first to count them across the whole scene, then to
// list the limp ones near the player.
void DumpRagdolls(DumpValue& root) {
    Scene& scene = SceneManager::Active();
    DumpValue& d = root["ragdolls"];
    int limp = 0, limpDead = 0, recovering = 0, gettingUp = 0, getUps = 0;
    const Object* player = FindScenePlayer(scene);
    for (const game::NpcRagdollController* r : scene.FindObjectsOfType<game::NpcRagdollController>()) {
        // Summed before the limp test below, so characters already back on their feet still count.
        // `gettingUp` is likewise independent of `limp`, while `limpDead` and `recovering` are
        // subsets of it.
        getUps += r->GetUpCount();
        if (r->IsGettingUp()) ++gettingUp;
        if (!r->IsRagdoll()) continue;
        ++limp;
        const game::NpcHealth* h = r->GetComponent<game::NpcHealth>();
        if (h && h->IsDead()) ++limpDead;
        if (r->IsRecovering()) ++recovering;
    }
    d["limp"] = limp;
    d["limpDead"] = limpDead;
    d["recovering"] = recovering;
    d["gettingUp"] = gettingUp;
    d["getUps"] = getUps;
    // Every limp body within 60 m of the player, nearest first: where its hips lie.
    std::vector<std::pair<float, DumpValue>> near;
    for (const game::NpcRagdollController* r : scene.FindObjectsOfType<game::NpcRagdollController>()) {
        const game::RagdollController* body = r->ragdoll.Get();
        // Without a player there is no distance to measure, so the list stays empty while the
        // counts above are still filled.
        if (!body || !body->IsRagdoll() || !player) continue;
        const engine::Rigidbody* hips = body->RootBody();
        const Vec3 at = hips ? hips->GetTransform().Position() : body->GetTransform().Position();
        const float dist = glm::length(at - player->GetTransform().Position());
        if (dist > 60.0f) continue;
        DumpValue e;
        e["name"] = r->GetObject().Name();
        for (float v : {at.x, at.y, at.z}) e["hips"].Append(v);
        e["distance"] = dist;
        const game::NpcHealth* h = r->GetComponent<game::NpcHealth>();
        e["dead"] = h && h->IsDead();
        e["faceUp"] = r->ComputeFaceUp();
        near.emplace_back(dist, std::move(e));
    }
    // Compares distances only; entries at equal distance may come out in either order.
    std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    DumpValue& list = d["nearby"];
    // Set to an array explicitly, so that `nearby` is an empty list when no body is in range.
    list = DumpValue(DumpValue::Array{});
    for (auto& [dist, e] : near) list.Append(std::move(e));
    bool playerLimp = false;
    if (const auto* state = scene.FindObjectOfType<game::PlayerState>()) {
        if (const game::RagdollController* pr = state->SpawnedRagdoll()) playerLimp = pr->IsRagdoll();
    }
    d["playerDeathRagdoll"] = playerLimp;
}

}  // namespace

// Limits the radius to 1 to 30 m: 0.2 becomes 1 and 50 becomes 30. NaN and infinity are replaced
// by the default 8 first, because comparisons cannot bring NaN into a range.
game::ExplosionParams StreetExplosion(float radius) {
    const float r = Clamp(IsFinite(radius) ? radius : DefaultExplodeRadius, MinExplodeRadius, MaxExplodeRadius);
    game::ExplosionParams p;
    p.damage = 120.0f;
    p.damageRadius = r;
    // Impulse per rigid body (a limp limb, a knocked prop) and per standing character, whose
    // ragdoll takes it at the hips; at the centre it throws a body a few metres.
    p.force = 60.0f;
    p.forceRadius = r;
    p.upwardModifier = 1.0f;
    // Starts from all layers and removes the listed ones, so a newly added layer is affected by
    // blasts unless it is named here.
    p.mask = LayerMask::AllLayers & ~GameLayers::Mask({GameLayers::IgnoreRaycast, GameLayers::UI, GameLayers::Trigger,
                                                       GameLayers::Shell, GameLayers::Debris});
    return p;
}

const Template& ExplosionEffectTemplate() {
    // The static makes registration happen once, however often the function is called.
    static const Template& t = TemplateRegistry::Register("Effect.Explosion", BuildExplosionEffect);
    return t;
}

// Falls off linearly from 2.5 at the centre to 0 at the reach. For radius 8 the reach is max(30,
// 40) = 40, so a camera 10 m away gets 2.5 * (1 - 0.25) = 1.875. The 30 m floor also keeps the
// divisor above zero, and negative inputs count as zero.
float ExplosionShake(float distance, float radius) {
    if (!IsFinite(distance) || !IsFinite(radius)) return 0.0f;
    const float reach = std::max(MinShakeReach, ShakeReachFactor * std::max(radius, 0.0f));
    return MaxShakeAmplitude * Clamp01(1.0f - std::max(distance, 0.0f) / reach);
}

void RegisterExplosionContent() {
    ExplosionEffectTemplate();
    static EventHandle shown = 0;
    // Drops the earlier listener when this is called again; otherwise a blast would be shown and
    // heard twice. Zero means nothing is subscribed yet.
    if (shown) game::ExplosionSystem::Exploded().Unsubscribe(shown);
    shown = game::ExplosionSystem::Exploded().Subscribe([](const game::ExplosionReport& r) { ShowExplosion(r); });
    Console::Register("explode",
                      Str("explode [radius]: set off a blast {} m in front of the player (radius {} to {} m, "
                          "{} by default)",
                          ExplodeDistance, MinExplodeRadius, MaxExplodeRadius, DefaultExplodeRadius),
                      ExplodeCommand);
    static int explosions = 0, ragdolls = 0;
    // Same guard for the dump providers: the old one goes before its replacement is added.
    if (explosions) StateDump::RemoveProvider(explosions);
    explosions = StateDump::AddProvider("explosions", DumpExplosions);
    if (ragdolls) StateDump::RemoveProvider(ragdolls);
    ragdolls = StateDump::AddProvider("ragdolls", DumpRagdolls);
}

}  // namespace content
