/*
 * Makes the weapons' particle effects, cartridge cases and sounds from numbers in code instead of
 * loaded assets. The Build functions assemble an object tree in a given scene, and the template
 * functions wrap them in factories that are registered on first use through local statics. Sounds
 * take a similar path: the first GetWeaponSounds call synthesises the whole set, and later calls
 * return the same clips. Noise comes from fixed seeds, and each sound has its own.
 */
#include "content/Weapons/WeaponEffects.h"

#include "content/Characters/ModelParts.h"
#include "content/World/GameLayers.h"
#include "engine/Audio/Synth.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/MeshRenderer.h"
#include "engine/Rendering/ParticleSystem.h"
#include "game/Weapons/ShellPooled.h"
#include "game/Weapons/SmokePooled.h"
#include "game/Weapons/TimedPooledEffect.h"

namespace content {

using namespace engine;

namespace {

std::shared_ptr<Material> EffectMaterial(ShaderKind kind, const Color& color, const char* name) {
    auto m = Material::Create(kind, color, name);
    return m;
}

// Sets up a system that plays once on its own and emits nothing over time. All its particles must
// come from the burst the caller adds; without one the effect stays invisible.
ParticleSystem& OneShotParticles(Object& o) {
    auto* ps = o.AddComponent<ParticleSystem>();
    ps->looping = false;
    ps->playOnAwake = true;
    ps->rateOverTime = 0.0f;
    return *ps;
}

Object* BuildMuzzleFlash(Scene& scene) {
    Object* root = scene.CreateObject("MuzzleFlash");
    // A hot core and a spray of sparks forward out of the barrel.
    ParticleSystem& core = OneShotParticles(*root);
    core.duration = 0.05f;
    // Local space ties the core to its emitter, so the flash stays on the barrel while the gun
    // moves.
    core.space = ParticleSpace::Local;
    core.shape = ParticleShape::Cone;
    core.shapeAngle = 8.0f;
    core.shapeRadius = 0.005f;
    core.startLifetime = MinMax(0.04f, 0.07f);
    core.startSpeed = MinMax(0.3f, 0.9f);
    core.startSize = MinMax(0.07f, 0.13f);
    core.startRotation = MinMax(0.0f, 360.0f);
    core.startColor = Color{1.0f, 0.85f, 0.45f, 1.0f};
    core.startColor2 = Color{1.0f, 0.6f, 0.2f, 1.0f};
    core.bursts = {ParticleBurst{0.0f, 5, 1, 0.01f, 1.0f}};
    core.sizeOverLifetime = Curve::Linear(1.0f, 0.4f);
    // Both ends are white, so only alpha changes, from 1 to 0, and the start colours keep their
    // hue while fading.
    core.colorOverLifetime = Gradient::TwoColor(Color::White, Color{1.0f, 1.0f, 1.0f, 0.0f});
    core.material = EffectMaterial(ShaderKind::Additive, Color::White, "MuzzleFlash");

    // Parented to the root, so the sparks move and are placed together with the core.
    Object* sparks = scene.CreateObject("Sparks", &root->GetTransform());
    ParticleSystem& s = OneShotParticles(*sparks);
    s.duration = 0.05f;
    s.shape = ParticleShape::Cone;
    s.shapeAngle = 12.0f;
    s.shapeRadius = 0.005f;
    s.startLifetime = MinMax(0.05f, 0.12f);
    s.startSpeed = MinMax(4.0f, 9.0f);
    s.startSize = MinMax(0.006f, 0.012f);
    s.startColor = Color{1.0f, 0.8f, 0.4f, 1.0f};
    s.bursts = {ParticleBurst{0.0f, 6, 1, 0.01f, 1.0f}};
    s.renderMode = ParticleRenderMode::Stretched;
    s.lengthScale = 3.0f;
    s.velocityScale = 0.01f;
    // Both systems share one additive material rather than creating a second identical one.
    s.material = core.material;
    return root;
}

Object* BuildImpact(Scene& scene) {
    Object* root = scene.CreateObject("BulletImpact");
    // Sparks off the surface (along +z, the surface normal) and a puff of dust.
    ParticleSystem& s = OneShotParticles(*root);
    s.duration = 0.1f;
    s.shape = ParticleShape::Cone;
    s.shapeAngle = 35.0f;
    s.shapeRadius = 0.01f;
    s.startLifetime = MinMax(0.12f, 0.3f);
    s.startSpeed = MinMax(2.0f, 5.0f);
    s.startSize = MinMax(0.008f, 0.016f);
    s.startColor = Color{1.0f, 0.85f, 0.5f, 1.0f};
    // Gravity pulls these sparks down after they leave the surface; the muzzle sparks do not set
    // it.
    s.gravityModifier = 1.0f;
    s.bursts = {ParticleBurst{0.0f, 8, 1, 0.01f, 1.0f}};
    s.renderMode = ParticleRenderMode::Stretched;
    s.lengthScale = 2.5f;
    s.velocityScale = 0.01f;
    s.material = EffectMaterial(ShaderKind::Additive, Color::White, "ImpactSparks");

    Object* dust = scene.CreateObject("Dust", &root->GetTransform());
    ParticleSystem& d = OneShotParticles(*dust);
    d.duration = 0.1f;
    d.shape = ParticleShape::Cone;
    d.shapeAngle = 25.0f;
    d.shapeRadius = 0.02f;
    d.startLifetime = MinMax(0.4f, 0.8f);
    d.startSpeed = MinMax(0.3f, 0.9f);
    d.startSize = MinMax(0.06f, 0.12f);
    d.startRotation = MinMax(0.0f, 360.0f);
    d.startColor = Color{0.55f, 0.52f, 0.48f, 0.55f};
    d.drag = 2.0f;
    d.bursts = {ParticleBurst{0.0f, 4, 1, 0.01f, 1.0f}};
    // A puff that starts at size 0.1 grows from 0.06 to 0.18 while drag slows it, so the dust
    // spreads and hangs instead of flying off.
    d.sizeOverLifetime = Curve::Linear(0.6f, 1.8f);
    d.colorOverLifetime = Gradient::TwoColor(Color::White, Color{1.0f, 1.0f, 1.0f, 0.0f});
    // Transparent rather than additive: additive blending can only brighten what is behind it, and
    // dust has to be able to cover it.
    d.material = EffectMaterial(ShaderKind::Transparent, Color::White, "ImpactDust");
    return root;
}

Object* BuildSmoke(Scene& scene) {
    Object* root = scene.CreateObject("BarrelSmoke");
    ParticleSystem& p = OneShotParticles(*root);
    p.duration = 0.1f;
    p.shape = ParticleShape::Cone;
    p.shapeAngle = 10.0f;
    p.shapeRadius = 0.01f;
    p.startLifetime = MinMax(0.8f, 1.4f);
    p.startSpeed = MinMax(0.15f, 0.35f);
    p.startSize = MinMax(0.04f, 0.07f);
    p.startRotation = MinMax(0.0f, 360.0f);
    // The range is centred on zero, so puffs turn in either direction.
    p.angularVelocity = MinMax(-30.0f, 30.0f);
    p.startColor = Color{0.8f, 0.8f, 0.8f, 0.22f};
    p.gravityModifier = -0.03f;  // warm smoke drifts up
    p.drag = 1.5f;
    p.bursts = {ParticleBurst{0.0f, 2, 1, 0.01f, 1.0f}};
    // Smoke born at 0.04 to 0.07 ends at 0.16 to 0.28, thinning out as the alpha gradient fades
    // it.
    p.sizeOverLifetime = Curve::Linear(1.0f, 4.0f);
    p.colorOverLifetime = Gradient::TwoColor(Color::White, Color{1.0f, 1.0f, 1.0f, 0.0f});
    p.material = EffectMaterial(ShaderKind::Transparent, Color::White, "BarrelSmoke");
    return root;
}

Object* BuildShell(Scene& scene, ShellKind kind) {
    Object* root = scene.CreateObject("Shell");
    // This layer is cleared in the weapons' hit mask, so shots pass through flying cases.
    root->SetLayer(GameLayers::Shell);
    // A case lies along x, the way it leaves the ejection port.
    Vec3 size{0.02f, 0.009f, 0.009f};
    Color color{0.85f, 0.65f, 0.25f, 1.0f};  // brass
    if (kind == ShellKind::Shotgun) {
        size = {0.05f, 0.018f, 0.018f};
        color = {0.7f, 0.12f, 0.1f, 1.0f};  // red hull
    } else if (kind == ShellKind::Rifle) {
        size = {0.024f, 0.01f, 0.01f};
    }
    // The part is laid out with its length in the y slot and then turned 90 degrees about z, which
    // brings that length onto x. A rifle case is therefore scaled (0.01, 0.024, 0.01) before the
    // turn.
    MeshRenderer* body = AddPart(*root, "Geo_Case", PartShape::Cylinder, Vec3(0.0f), Vec3(size.y, size.x, size.z),
                                 FlatMaterial(color, ShaderKind::Lit, 0.6f), Euler(0.0f, 0.0f, 90.0f));
    body->castShadows = false;
    if (kind == ShellKind::Shotgun) {
        // The brass head covers the rear fifth of the hull. With a length of 0.05 its centre is at
        // -0.02 and it is 0.01 long, so it ends flush at -0.025. The extra 5 percent of thickness
        // keeps it outside the red hull instead of coinciding with it.
        AddPart(*root, "Geo_Head", PartShape::Cylinder, Vec3(-size.x * 0.4f, 0.0f, 0.0f),
                Vec3(size.y * 1.05f, size.x * 0.2f, size.z * 1.05f), FlatMaterial(Color{0.85f, 0.65f, 0.25f, 1.0f}),
                Euler(0.0f, 0.0f, 90.0f))
            ->castShadows = false;
    }
    // The root itself is not rotated, only the visible parts are, so the collider takes the size
    // with its length along x unchanged.
    root->AddComponent<BoxCollider>(size);
    auto* rb = root->AddComponent<Rigidbody>();
    rb->SetMass(0.01f);
    root->AddComponent<game::ShellPooled>();
    return root;
}

const Template& Register(const char* name, Template::Factory factory) {
    return TemplateRegistry::Register(name, std::move(factory));
}

}  // namespace

// The static makes the registration happen once; later calls return the same reference. The
// pooling component is added in the factory, so each flash made from the template has it.
const Template& MuzzleFlashTemplate() {
    static const Template& t = Register("Weapon.MuzzleFlash", [](Scene& s) {
        Object* o = BuildMuzzleFlash(s);
        o->AddComponent<game::TimedPooledEffect>();
        return o;
    });
    return t;
}

const Template& ImpactEffectTemplate() {
    static const Template& t = Register("Weapon.Impact", [](Scene& s) { return BuildImpact(s); });
    return t;
}

const Template& BarrelSmokeTemplate() {
    static const Template& t = Register("Weapon.Smoke", [](Scene& s) {
        Object* o = BuildSmoke(s);
        o->AddComponent<game::SmokePooled>();
        return o;
    });
    return t;
}

// The first call registers the three kinds together, whichever one was asked for. Pistol leaves
// the switch by break, so it shares the final return with values outside the enum.
const Template& ShellTemplate(ShellKind kind) {
    static const Template& pistol = Register("Weapon.Shell.Pistol", [](Scene& s) { return BuildShell(s, ShellKind::Pistol); });
    static const Template& shotgun = Register("Weapon.Shell.Shotgun", [](Scene& s) { return BuildShell(s, ShellKind::Shotgun); });
    static const Template& rifle = Register("Weapon.Shell.Rifle", [](Scene& s) { return BuildShell(s, ShellKind::Rifle); });
    switch (kind) {
        case ShellKind::Shotgun: return shotgun;
        case ShellKind::Rifle: return rifle;
        case ShellKind::Pistol: break;
    }
    return pistol;
}

// --- sounds ---

namespace {

// A shot: a crack of filtered noise over a low thump, with a short tail.
AudioClipPtr Shot(const char* name, float seconds, float crackHz, float thumpHz, float decay, std::uint64_t seed) {
    Wave crack = Synth::WhiteNoise(seconds, 1.0f, seed);
    Synth::LowPass(crack, crackHz);
    Synth::Decay(crack, decay);
    // The thump slides from 1.6 times its final pitch down to it over 60 percent of the shot. For
    // the pistol that is 176 Hz to 110 Hz in 0.21 s.
    Wave thump = Synth::Sweep(Synth::Shape::Sine, thumpHz * 1.6f, thumpHz, seconds * 0.6f, 1.0f);
    Synth::Decay(thump, decay * 0.6f);
    Wave shot = Synth::Mix(crack, thump, 0.9f, 0.8f);
    // Saturation comes after the mix, so crack and thump are driven as one sound. Normalising is
    // last because the steps before it change the peak level.
    Synth::Saturate(shot, 2.5f);
    // The short ramps at both ends avoid an audible click where the clip starts and stops.
    Synth::Fade(shot, 0.001f, 0.02f);
    Synth::Normalize(shot, 0.9f);
    return Synth::ToClip(shot, name);
}

// One mechanical tick: a burst of noise narrowed around `hz`, dying away over its own length. The
// seed picks the noise, so two ticks with different seeds do not sound identical.
Wave Click(float seconds, float hz, float level, std::uint64_t seed) {
    Wave c = Synth::WhiteNoise(seconds, level, seed);
    Synth::BandPass(c, hz, 2.0f);
    Synth::Decay(c, seconds);
    return c;
}

// Lays ticks at the given times in seconds. Times run far past the initial 0.05 s of silence, up
// to 1.8 s for the shotgun, so this relies on MixInto lengthening the wave. The seed goes up by
// one per tick.
AudioClipPtr Clicks(const char* name, std::initializer_list<float> at, float hz, std::uint64_t seed) {
    Wave w = Synth::Silence(0.05f);
    for (float t : at) Synth::MixInto(w, Click(0.045f, hz, 0.8f, seed++), t);
    Synth::Normalize(w, 0.6f);
    return Synth::ToClip(w, name);
}

// Leave gaps between seeds for sounds with several ticks: the shotgun reload starts at 110 and
// uses 110 to 114. A new seed inside such a range would repeat noise used elsewhere.
WeaponSounds BuildSounds() {
    WeaponSounds s;
    s.pistolShot = Shot("Weapon.PistolShot", 0.35f, 3800.0f, 110.0f, 0.22f, 101);
    s.shotgunShot = Shot("Weapon.ShotgunShot", 0.7f, 2200.0f, 70.0f, 0.5f, 102);
    s.tommyShot = Shot("Weapon.TommyShot", 0.2f, 3200.0f, 120.0f, 0.12f, 103);
    s.dryFire = Clicks("Weapon.DryFire", {0.0f}, 2600.0f, 104);
    // The tick times are constants and are not derived from WeaponReloadSeconds, so changing the
    // length of a reload motion means moving them by hand.
    s.pistolReload = Clicks("Weapon.PistolReload", {0.1f, 0.75f, 1.0f}, 1800.0f, 105);
    s.shotgunReload = Clicks("Weapon.ShotgunReload", {0.2f, 0.6f, 1.0f, 1.4f, 1.8f}, 1400.0f, 110);
    s.tommyReload = Clicks("Weapon.TommyReload", {0.2f, 1.1f, 1.5f}, 1600.0f, 120);
    Wave hit = Synth::WhiteNoise(0.09f, 1.0f, 130);
    Synth::BandPass(hit, 1500.0f, 1.2f);
    Synth::Decay(hit, 0.07f);
    Synth::Normalize(hit, 0.7f);
    s.impact = Synth::ToClip(hit, "Weapon.Impact");
    Wave swing = Synth::PinkNoise(0.25f, 1.0f, 131);
    Synth::BandPass(swing, 900.0f, 0.8f);
    // No decay here: the fades alone shape the whoosh. Of its 0.25 s, 0.08 s rises and 0.15 s
    // falls, leaving 0.02 s at full level.
    Synth::Fade(swing, 0.08f, 0.15f);
    Synth::Normalize(swing, 0.5f);
    s.swing = Synth::ToClip(swing, "Weapon.Swing");
    // A dull slap of low-passed noise over a falling tone, 140 Hz to 70 Hz. The bat hit below has
    // the same two layers, pitched higher and with band-passed noise.
    Wave punch = Synth::WhiteNoise(0.12f, 1.0f, 134);
    Synth::LowPass(punch, 500.0f);
    Synth::Decay(punch, 0.06f);
    Wave thud = Synth::Sweep(Synth::Shape::Sine, 140.0f, 70.0f, 0.1f, 1.0f);
    Synth::Decay(thud, 0.05f);
    punch = Synth::Mix(punch, thud, 0.8f, 0.9f);
    Synth::Normalize(punch, 0.7f);
    s.punch = Synth::ToClip(punch, "Weapon.Punch");
    Wave crack = Synth::WhiteNoise(0.15f, 1.0f, 135);
    Synth::BandPass(crack, 800.0f, 1.5f);
    Synth::Decay(crack, 0.05f);
    Wave knock = Synth::Sweep(Synth::Shape::Sine, 260.0f, 150.0f, 0.12f, 1.0f);
    Synth::Decay(knock, 0.07f);
    Wave bat = Synth::Mix(crack, knock, 0.9f, 0.7f);
    Synth::Normalize(bat, 0.8f);
    s.batHit = Synth::ToClip(bat, "Weapon.BatHit");
    // Two ticks with a pause, 0.15 s in all; the second is lower and louder than the first.
    Wave sw = Synth::Concat({Click(0.04f, 1200.0f, 0.6f, 132), Synth::Silence(0.06f), Click(0.05f, 900.0f, 0.8f, 133)});
    Synth::Normalize(sw, 0.5f);
    s.weaponSwitch = Synth::ToClip(sw, "Weapon.Switch");
    return s;
}

}  // namespace

// The clips are shared by everyone who asks; Common copies the clip pointers it needs into the
// weapon records.
const WeaponSounds& GetWeaponSounds() {
    static const WeaponSounds s = BuildSounds();
    return s;
}

}  // namespace content
