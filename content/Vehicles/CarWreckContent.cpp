/*
 * Gives a finished car its sounds, particle effects, damage handling, skid marks, horn and
 * destruction. AddCarDamageAndEffects is the entry point: it adds the components one by one and
 * connects them to clips, settings and effect templates. Those are mostly function-local statics,
 * made when a car first needs them and then shared, so the first car pays for the synthesis and a
 * change to a shared object affects all cars that use it. The wheel colliders must exist
 * beforehand, in the index order of CarSpec::WheelCenter.
 */
#include "content/Vehicles/CarWreckContent.h"

#include <memory>
#include <string>
#include <vector>

#include "content/Characters/ModelParts.h"
#include "content/World/GameLayers.h"
#include "engine/Audio/Synth.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Physics/WheelCollider.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/ParticleSystem.h"
#include "engine/Rendering/TrailRenderer.h"
#include "game/Core/Damage/DamageReceiver.h"
#include "game/Core/Damage/Health.h"
#include "game/Vehicles/SuspensionImpactAudio.h"
#include "game/Vehicles/SuspensionImpactReporter.h"
#include "game/Vehicles/VehicleCollisionDamage.h"
#include "game/Vehicles/VehicleCrashAudio.h"
#include "game/Vehicles/VehicleDestruction.h"
#include "game/Vehicles/VehicleEffectsController.h"
#include "game/Vehicles/VehicleHitboxTrigger.h"
#include "game/Vehicles/VehicleHorn.h"
#include "game/Vehicles/VehicleImpactReporter.h"
#include "game/Vehicles/VehicleImpactVfx.h"
#include "game/Vehicles/VehicleSkidEffects.h"
#include "game/Vehicles/VehicleStatus.h"

namespace content {

using namespace engine;

namespace {

// ---- sounds ----

// Two detuned square tones a major third apart, the bray of a city car's horn; loops cleanly.
AudioClipPtr HornClip() {
    // Synthesised on the first call; later calls return the same clip. The loop crossfade comes
    // after the filter and saturation, which would otherwise alter the blended ends and bring back
    // a click at the seam.
    static const AudioClipPtr clip = [] {
        Wave a = Synth::Tone(Synth::Shape::Square, 392.0f, 0.6f, 0.5f);
        Wave b = Synth::Tone(Synth::Shape::Square, 494.0f, 0.6f, 0.45f);
        Wave mix = Synth::Mix(a, b);
        Synth::BandPass(mix, 900.0f, 0.8f);
        Synth::Saturate(mix, 2.0f);
        Synth::Normalize(mix, 0.7f);
        Synth::LoopCrossfade(mix, 0.05f);
        return Synth::ToClip(mix, "Car.Horn");
    }();
    return clip;
}

// A rising and falling wail, one cycle per loop.
AudioClipPtr SirenClip() {
    static const AudioClipPtr clip = [] {
        // The pitch starts at 700 Hz, peaks at 1250 Hz after 1.2 seconds and is back at 700 Hz at
        // 2.4. The clip lasts exactly one period, so the pitch meets itself at the loop; change
        // the length without the period and it jumps.
        const float period = 2.4f;
        Wave wail = Synth::Oscillator(
            Synth::Shape::Triangle,
            [period](float t) { return 700.0f + 550.0f * (0.5f - 0.5f * std::cos(t / period * 6.2831853f)); }, period, 0.8f);
        Synth::Saturate(wail, 1.6f);
        Synth::Normalize(wail, 0.7f);
        Synth::LoopCrossfade(wail, 0.05f);
        return Synth::ToClip(wail, "Car.Siren");
    }();
    return clip;
}

// A crash: a noise crunch over a ringing metal panel, longer and lower the harder it is.
AudioClipPtr CrashClip(int tier, int variant) {
    // Tiers 0, 1 and 2 last 0.25, 0.45 and 0.65 seconds, with the noise cut off at 3800, 2900 and
    // 2000 Hz. The formulas suit these small tiers: from tier 5 the cutoff would be negative.
    const float length = 0.25f + 0.2f * tier;
    // Each pair of tier and variant has its own noise, the same on each run; tier 2 with variant 1
    // uses 5121. Variants must stay below 10, or their seeds run into the next tier's.
    const std::uint64_t seed = 5100 + tier * 10 + variant;
    Wave crunch = Synth::WhiteNoise(length, 1.0f, seed);
    Synth::LowPass(crunch, 3800.0f - 900.0f * tier);
    Synth::Decay(crunch, length * 0.6f);
    // The variant raises the ring by 70 Hz and the tier lowers it by 30, so two crashes of equal
    // strength still sound different. Tier 2 with variant 1 rings at 190 Hz.
    Wave ring = Synth::Tone(Synth::Shape::Triangle, 180.0f + 70.0f * variant - 30.0f * tier, length, 0.5f);
    Synth::Tremolo(ring, 31.0f, 0.6f);
    Synth::Decay(ring, length * 0.8f);
    Wave thud = Synth::Sweep(Synth::Shape::Sine, 110.0f, 40.0f, length, 0.3f + 0.3f * tier);
    Synth::Decay(thud, length * 0.5f);
    Wave mix = Synth::Mix(Synth::Mix(crunch, ring, 0.8f, 0.6f), thud);
    Synth::Saturate(mix, 2.0f + tier);
    Synth::Fade(mix, 0.002f, 0.05f);
    // Normalising brings all tiers to the same level, so a harder crash differs in length and tone
    // here, not in loudness.
    Synth::Normalize(mix, 0.9f);
    return Synth::ToClip(mix, "Car.Crash" + std::to_string(tier) + "_" + std::to_string(variant));
}

// A thump through the springs: a short low knock.
AudioClipPtr ThumpClip(int tier) {
    // Tiers 0 to 2 last 0.12, 0.17 and 0.22 seconds and start at 95, 80 and 65 Hz. All slide down
    // to 45 Hz, so a higher start tier must not fall below that, or the knock would rise.
    const float length = 0.12f + 0.05f * tier;
    Wave knock = Synth::Sweep(Synth::Shape::Sine, 95.0f - 15.0f * tier, 45.0f, length, 1.0f);
    Synth::Decay(knock, length * 0.7f);
    Wave rattle = Synth::WhiteNoise(length, 0.25f, 6200 + tier);
    Synth::LowPass(rattle, 900.0f);
    Synth::Decay(rattle, length * 0.4f);
    Wave mix = Synth::Mix(knock, rattle);
    Synth::Fade(mix, 0.002f, 0.02f);
    Synth::Normalize(mix, 0.85f);
    return Synth::ToClip(mix, "Car.Thump" + std::to_string(tier));
}

// Tyre squeal: a wavering high band of noise over a thin whistle; loops.
AudioClipPtr SkidClip() {
    static const AudioClipPtr clip = [] {
        Wave hiss = Synth::WhiteNoise(1.0f, 1.0f, 7300);
        Synth::BandPass(hiss, 2200.0f, 3.0f);
        // The factor 37.7 is about six turns a second, so the whistle wavers six whole times
        // between 1440 and 1560 Hz in its one second and joins up at the loop. Keep a whole number
        // of turns when changing it.
        Wave whistle = Synth::Oscillator(Synth::Shape::Sine, [](float t) { return 1500.0f + 60.0f * std::sin(t * 37.7f); },
                                         1.0f, 0.35f);
        Wave mix = Synth::Mix(hiss, whistle);
        Synth::Tremolo(mix, 9.0f, 0.3f);
        Synth::Normalize(mix, 0.6f);
        Synth::LoopCrossfade(mix, 0.08f);
        return Synth::ToClip(mix, "Car.Skid");
    }();
    return clip;
}

// A burning car: low roaring noise with crackles; loops.
AudioClipPtr FlameClip() {
    static const AudioClipPtr clip = [] {
        Wave roar = Synth::PinkNoise(2.0f, 1.0f, 8100);
        Synth::LowPass(roar, 600.0f);
        // Both tremolos, at 3 and 13 per second, complete whole cycles in the two seconds of the
        // clip, which keeps the loop even.
        Synth::Tremolo(roar, 3.0f, 0.25f);
        Wave crackle = Synth::WhiteNoise(2.0f, 0.5f, 8102);
        Synth::HighPass(crackle, 2500.0f);
        Synth::Tremolo(crackle, 13.0f, 0.9f);
        Wave mix = Synth::Mix(roar, crackle, 1.0f, 0.4f);
        Synth::Normalize(mix, 0.6f);
        Synth::LoopCrossfade(mix, 0.2f);
        return Synth::ToClip(mix, "Car.Flame");
    }();
    return clip;
}

// The wreck's own bang on top of the blast's boom: tearing metal and glass raining down.
AudioClipPtr WreckBangClip() {
    static const AudioClipPtr clip = [] {
        Wave tear = Synth::WhiteNoise(1.4f, 1.0f, 9100);
        Synth::BandPass(tear, 1400.0f, 1.2f);
        Synth::Decay(tear, 0.9f);
        Wave glass = Synth::WhiteNoise(1.4f, 0.5f, 9101);
        Synth::HighPass(glass, 5000.0f);
        Synth::Tremolo(glass, 23.0f, 0.8f);
        Synth::Decay(glass, 1.2f);
        Wave mix = Synth::Mix(tear, glass);
        Synth::Saturate(mix, 2.5f);
        // This clip plays out once, so it ends in a long fade where the looping clips have a
        // crossfade.
        Synth::Fade(mix, 0.002f, 0.3f);
        Synth::Normalize(mix, 0.8f);
        return Synth::ToClip(mix, "Car.WreckBang");
    }();
    return clip;
}

// CrashClip builds a new clip on each call; holding the results here keeps that to once per run.
// The impact reporter and the crash audio of a car are given this same object, so both work from
// the same data.
const std::shared_ptr<const game::VehicleImpactData>& ImpactData() {
    static const std::shared_ptr<const game::VehicleImpactData> data = [] {
        auto d = std::make_shared<game::VehicleImpactData>();
        for (int v = 0; v < 2; ++v) {
            d->lightClips.push_back(CrashClip(0, v));
            d->mediumClips.push_back(CrashClip(1, v));
            d->heavyClips.push_back(CrashClip(2, v));
        }
        return d;
    }();
    return data;
}

// One clip per strength, unlike the crashes with their two variants.
const std::shared_ptr<const game::VehicleSuspensionAudioData>& SuspensionData() {
    static const std::shared_ptr<const game::VehicleSuspensionAudioData> data = [] {
        auto d = std::make_shared<game::VehicleSuspensionAudioData>();
        d->lightClips = {ThumpClip(0)};
        d->mediumClips = {ThumpClip(1)};
        d->heavyClips = {ThumpClip(2)};
        return d;
    }();
    return data;
}

// What the invisible box around a moving car does to a person it hits: the default tiers.
const std::shared_ptr<const game::VehicleCollisionDamageData>& PersonHitTiers() {
    static const std::shared_ptr<const game::VehicleCollisionDamageData> data =
        std::make_shared<game::VehicleCollisionDamageData>();
    return data;
}

const std::shared_ptr<const game::VehicleCollisionDamageData>& DamageTiers() {
    // Harder than the defaults: three crashes at city speed (50 km/h and more) make a car
    // smoke and a fourth or fifth sets it on fire, as a player expects of a car he abuses.
    static const std::shared_ptr<const game::VehicleCollisionDamageData> data = [] {
        // Just the three damage amounts are replaced; the remaining settings keep the defaults of
        // the data type.
        auto d = std::make_shared<game::VehicleCollisionDamageData>();
        d->lightDamage = 10.0f;
        d->mediumDamage = 30.0f;
        d->heavyDamage = 70.0f;
        return d;
    }();
    return data;
}

const std::shared_ptr<const game::VehicleDamageConfig>& DamageConfig() {
    static const std::shared_ptr<const game::VehicleDamageConfig> config = [] {
        auto c = std::make_shared<game::VehicleDamageConfig>();
        // The same constant sets the Health component in AddCarDamageAndEffects, so the
        // destruction thresholds and the real health keep the same maximum.
        c->maxHealth = CarMaxHealth;
        return c;
    }();
    return config;
}

// ---- effect templates ----

ParticleSystem& Looping(Object& o, float rate) {
    // Starts by itself when a copy wakes and emits until it is stopped. The object owns the
    // system; the reference is for further setup.
    auto* ps = o.AddComponent<ParticleSystem>();
    ps->looping = true;
    ps->playOnAwake = true;
    ps->duration = 1.0f;
    ps->rateOverTime = rate;
    return *ps;
}

ParticleSystem& OneBurst(Object& o, int count) {
    auto* ps = o.AddComponent<ParticleSystem>();
    ps->looping = false;
    ps->playOnAwake = true;
    ps->duration = 0.1f;
    // The steady rate is zero, so the particles come from the single burst at time 0.
    ps->rateOverTime = 0.0f;
    ps->bursts = {ParticleBurst{0.0f, count, 1, 0.01f, 1.0f}};
    return *ps;
}

// Gives a system the common look of smoke and dust. It overwrites the rate, shape, lifetime and
// speed, so callers must make their own changes after this call, and burst systems must pass a
// rate of 0 or they would also emit steadily.
void Smoke(ParticleSystem& k, float rate, const Color& dark, const Color& light, float size) {
    k.rateOverTime = rate;
    k.shape = ParticleShape::Sphere;
    k.shapeRadius = 0.25f;
    k.startLifetime = MinMax(1.6f, 2.6f);
    k.startSpeed = MinMax(0.3f, 0.8f);
    k.startSize = MinMax(size * 0.7f, size);
    k.startRotation = MinMax(0.0f, 360.0f);
    k.angularVelocity = MinMax(-25.0f, 25.0f);
    k.startColor = dark;
    k.startColor2 = light;
    // Negative gravity lifts the puffs while the drag slows them. With a size of 0.9 a puff starts
    // between 0.63 and 0.9, and the curve then scales it from 0.6 to 2.4 times, so the largest
    // ends at 2.16 while fading out.
    k.gravityModifier = -0.12f;
    k.drag = 0.6f;
    k.sizeOverLifetime = Curve::Linear(0.6f, 2.4f);
    k.colorOverLifetime = Gradient::TwoColor(Color::White, Color{1.0f, 1.0f, 1.0f, 0.0f});
    k.material = Material::Create(ShaderKind::Transparent, Color::White, "CarSmoke");
}

// Particle systems emit along their object's z: a child pitched up makes them rise.
Object* Upward(Scene& scene, Object& root, const char* name) {
    Object* o = scene.CreateObject(name, &root.GetTransform());
    o->SetLayer(GameLayers::Debris);
    // The turn is on the child, so the root's own rotation stays free for whoever places the
    // effect.
    o->GetTransform().SetLocalRotation(Euler(-90.0f, 0.0f, 0.0f));
    return o;
}

Object* BuildCarSmoke(Scene& scene) {
    Object* root = scene.CreateObject("CarSmoke");
    root->SetLayer(GameLayers::Debris);
    Object* up = Upward(scene, *root, "Plume");
    // The rate appears twice because Smoke sets it again after Looping; change both together.
    Smoke(Looping(*up, 9.0f), 9.0f, Color{0.32f, 0.31f, 0.3f, 0.55f}, Color{0.5f, 0.5f, 0.5f, 0.45f}, 0.9f);
    return root;
}

Object* BuildCarFlame(Scene& scene) {
    Object* root = scene.CreateObject("CarFlame");
    root->SetLayer(GameLayers::Debris);
    ParticleSystem& f = Looping(*Upward(scene, *root, "Fire"), 70.0f);
    f.shape = ParticleShape::Box;
    // The pitched child turns this box flat: 1.3 across, 1.0 front to back and 0.2 high, about the
    // area of a bonnet.
    f.shapeBoxSize = Vec3(1.3f, 1.0f, 0.2f);
    f.startLifetime = MinMax(0.45f, 0.9f);
    f.startSpeed = MinMax(1.2f, 2.6f);
    f.startSize = MinMax(0.7f, 1.3f);
    f.startRotation = MinMax(0.0f, 360.0f);
    f.startColor = Color{1.0f, 0.72f, 0.25f, 1.0f};
    f.startColor2 = Color{1.0f, 0.4f, 0.1f, 1.0f};
    f.gravityModifier = -0.6f;
    f.sizeOverLifetime = Curve::Linear(1.0f, 0.3f);
    f.colorOverLifetime = Gradient::TwoColor(Color::White, Color{0.8f, 0.2f, 0.05f, 0.0f});
    f.material = Material::Create(ShaderKind::Additive, Color::White, "CarFlame");
    // Black smoke rising off the fire.
    Object* smoke = Upward(scene, *root, "FlameSmoke");
    // The offset is in the root's frame, not the pitched one, so it lifts the smoke 0.8 straight
    // up, above the flames.
    smoke->GetTransform().SetLocalPosition(Vec3(0.0f, 0.8f, 0.0f));
    Smoke(Looping(*smoke, 12.0f), 12.0f, Color{0.08f, 0.07f, 0.07f, 0.8f}, Color{0.2f, 0.19f, 0.18f, 0.7f}, 1.3f);
    return root;
}

Object* BuildTyreSmoke(Scene& scene) {
    Object* root = scene.CreateObject("TyreSmoke");
    root->SetLayer(GameLayers::Debris);
    ParticleSystem& k = OneBurst(*root, 3);
    Smoke(k, 0.0f, Color{0.75f, 0.75f, 0.75f, 0.5f}, Color{0.85f, 0.85f, 0.85f, 0.4f}, 0.7f);
    // Shortens the lifetime Smoke has just set, so the tyre puffs clear quickly. Placed before
    // that call it would have no effect.
    k.startLifetime = MinMax(0.6f, 1.1f);
    return root;
}

Object* BuildCrashSparks(Scene& scene) {
    Object* root = scene.CreateObject("CrashSparks");
    root->SetLayer(GameLayers::Debris);
    ParticleSystem& s = OneBurst(*root, 24);
    // The cone opens along the root's own z, without an upward child, so the rotation the effect
    // is spawned with decides where the sparks fly.
    s.shape = ParticleShape::Cone;
    s.shapeAngle = 50.0f;
    s.shapeRadius = 0.1f;
    s.startLifetime = MinMax(0.2f, 0.5f);
    s.startSpeed = MinMax(3.0f, 8.0f);
    s.startSize = MinMax(0.03f, 0.06f);
    s.startColor = Color{1.0f, 0.85f, 0.45f, 1.0f};
    s.gravityModifier = 1.0f;
    s.renderMode = ParticleRenderMode::Stretched;
    s.lengthScale = 3.0f;
    s.velocityScale = 0.02f;
    s.material = Material::Create(ShaderKind::Additive, Color::White, "CrashSparks");
    return root;
}

// Grit and dust where a car hits the ground, a wall or a kerb.
Object* BuildCrashDust(Scene& scene) {
    Object* root = scene.CreateObject("CrashDust");
    root->SetLayer(GameLayers::Debris);
    ParticleSystem& d = OneBurst(*root, 14);
    Smoke(d, 0.0f, Color{0.55f, 0.5f, 0.45f, 0.5f}, Color{0.65f, 0.6f, 0.55f, 0.4f}, 0.5f);
    // Replaces the slow sphere from Smoke with a wide, faster cone along the root's z; the radius
    // of 0.25 remains from Smoke.
    d.shape = ParticleShape::Cone;
    d.shapeAngle = 60.0f;
    d.startSpeed = MinMax(1.0f, 3.0f);
    d.startLifetime = MinMax(0.5f, 1.0f);
    return root;
}

// Registers on first use, and the static reference keeps that to once per name. Until a car has
// asked for it, the template isn't in the registry under this name. The other template functions
// work the same way.
const Template& TyreSmokeTemplate() {
    static const Template& t = TemplateRegistry::Register("Effect.TyreSmoke", BuildTyreSmoke);
    return t;
}
const Template& CrashSparksTemplate() {
    static const Template& t = TemplateRegistry::Register("Effect.CrashSparks", BuildCrashSparks);
    return t;
}
const Template& CrashDustTemplate() {
    static const Template& t = TemplateRegistry::Register("Effect.CrashDust", BuildCrashDust);
    return t;
}

}  // namespace

const Template& CarSmokeTemplate() {
    static const Template& t = TemplateRegistry::Register("Effect.CarSmoke", BuildCarSmoke);
    return t;
}

const Template& CarFlameTemplate() {
    static const Template& t = TemplateRegistry::Register("Effect.CarFlame", BuildCarFlame);
    return t;
}

// Call once per car: it adds components without looking for existing ones. The parameter is a
// reference to an array of exactly four colliders, so a shorter list doesn't compile. Their order
// must be front left, front right, rear left, rear right, since the index also picks the trail's
// name and position.
void AddCarDamageAndEffects(Object& car, CarModel model, WheelCollider* const (&wheels)[4]) {
    using L = GameLayers;
    const CarSpec& s = GetCarSpec(model);

    auto* health = car.AddComponent<game::Health>();
    // Both values are set, so the car starts at full health and not at the component's default.
    health->maxHealth = health->currentHealth = CarMaxHealth;
    car.AddComponent<game::DamageReceiver>();

    auto* reporter = car.AddComponent<game::VehicleImpactReporter>();
    reporter->impactData = ImpactData();
    auto* damage = car.AddComponent<game::VehicleCollisionDamage>();
    damage->data = DamageTiers();
    // Scales what a crash costs the car itself, on top of the amounts in DamageTiers.
    damage->selfMultiplier = CarSelfDamageShare;

    auto* crash = car.AddComponent<game::VehicleCrashAudio>();
    crash->impactData = ImpactData();
    auto* vfx = car.AddComponent<game::VehicleImpactVfx>();
    // Picks the effect by the layer that was hit: sparks for vehicles, props and buildings in the
    // world, dust for the ground and default layer. The world layer is added as a plain bit
    // because it stands outside the Mask call. The map holds pointers, which stay good because the
    // registered templates are static references.
    vfx->vfxMap = {{L::Mask({L::Vehicle, L::Props, L::PropsAfterHit}) | (1 << L::World), &CrashSparksTemplate()},
                   {L::Mask({L::Ground, L::Default}), &CrashDustTemplate()}};

    auto* fx = car.AddComponent<game::VehicleEffectsController>();
    fx->smokePrefab = &CarSmokeTemplate();
    fx->flamePrefab = &CarFlameTemplate();
    fx->flameClip = FlameClip();
    fx->flameVolume = 0.8f;
    fx->explosionClip = WreckBangClip();

    // Tyre marks: one trail per wheel lying on the road.
    auto* skid = car.AddComponent<game::VehicleSkidEffects>();
    // One material for the marks of all cars; recolouring it for one car would recolour the rest.
    static const std::shared_ptr<Material> markMaterial =
        Material::Create(ShaderKind::Transparent, Color::White, "SkidMarks");
    const char* trailNames[] = {"SkidTrail_FL", "SkidTrail_FR", "SkidTrail_RL", "SkidTrail_RR"};
    for (int i = 0; i < 4; ++i) {
        // Taking the radius off the wheel centre puts the trail at ground height. For the sedan's
        // front left wheel that is (-0.8, 0, 1.35).
        Object* t = AddPoint(car, trailNames[i], s.WheelCenter(i) - Vec3(0, s.wheelRadius, 0));
        auto* trail = t->AddComponent<TrailRenderer>();
        trail->time = 6.0f;
        trail->minVertexDistance = 0.15f;
        trail->alignment = TrailAlignment::Flat;
        trail->material = markMaterial;
        // Starts switched off, or a car would draw marks from the moment it appears.
        trail->emitting = false;
        // Joins each collider to the trail at the same index; a mix-up would draw one wheel's skid
        // under another.
        skid->wheels.push_back({wheels[i], trail});
    }
    skid->smokePrefab = &TyreSmokeTemplate();
    skid->skidClip = SkidClip();
    skid->skidVolume = 0.6f;

    auto* bumps = car.AddComponent<game::SuspensionImpactReporter>();
    // The reporter watches the same four colliders as the skid effects.
    for (WheelCollider* w : wheels) bumps->wheels.emplace_back(w);
    bumps->audioData = SuspensionData();
    car.AddComponent<game::SuspensionImpactAudio>();

    auto* horn = car.AddComponent<game::VehicleHorn>();
    // The police car gets this clip too; its siren comes in addition.
    horn->hornClip = HornClip();
    if (model == CarModel::Police) {
        horn->mode = game::VehicleHorn::HornMode::SirenToggle;
        horn->sirenClip = SirenClip();
        horn->sirenVolume = 0.8f;
    }

    auto* destruction = car.AddComponent<game::VehicleDestruction>();
    destruction->damageConfig = DamageConfig();
    // The point lies at belt height, 0.7 behind the nose: z is 1.55 for the sedan, 1.25 for the
    // hatchback and 1.8 for the van. In all of them that is ahead of the windscreen's foot, over
    // the bonnet.
    destruction->enginePoint = AddPoint(car, "EnginePoint", Vec3(0.0f, s.beltLine, s.length * 0.5f - 0.7f));
    car.AddComponent<game::VehicleStatus>();

    auto* hitbox = car.AddComponent<game::VehicleHitboxTrigger>();
    // Kept apart from DamageTiers, so making cars more fragile doesn't change how hard they hurt
    // people.
    hitbox->damageData = PersonHitTiers();
    // Limits the hitbox to people; hits on cars and walls go through the collision damage above.
    hitbox->targetMask = L::Mask({L::Player, L::Character});
}

}  // namespace content
