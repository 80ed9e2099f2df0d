/*
 * Generates in code everything a hit on a material needs: a particle puff template, short
 * synthesized knocks and a decal texture tinted by its material. The first call to SurfaceFor
 * builds the whole table for all impact materials, and later calls hand out the same shared data,
 * which MarkSurface attaches to an object. Blood marks go through the same texture code but have
 * their own cached list, used by the drop spawner on characters. Several tables are indexed by the
 * numeric value of ImpactMaterial, so their rows must follow the enum's order.
 */
#include "content/World/Surfaces.h"

#include <array>
#include <cmath>
#include <string>

#include "content/World/GameLayers.h"
#include "engine/Audio/Synth.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Template.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/ParticleSystem.h"
#include "engine/Rendering/Texture2D.h"
#include "game/Effects/BloodDropSpawner.h"
#include "game/World/ImpactPooledEffect.h"
#include "game/World/ImpactSystem.h"
#include "game/World/Surface.h"

namespace content {

using namespace engine;

namespace {

// How one material's impact looks: a burst of fast bits and a slower cloud.
struct ImpactLook {
    // Serves as the template's registered name, the root object's name and the prefix of its
    // material names, so each look needs its own.
    const char* name;
    Color bits;
    int bitCount;
    MinMax bitSpeed;
    MinMax bitSize;
    bool glowingBits;  // sparks: additive and stretched
    Color cloud;
    // Zero leaves the cloud child out altogether.
    int cloudCount;
    MinMax cloudSize;
};

// Adds a one-shot system: the continuous rate is zero, so the particles come from the single burst
// at time zero. The reference returned lets the caller set what differs between bits and cloud.
ParticleSystem& Burst(Object& o, int count, float cone, MinMax life, MinMax speed, MinMax size, const Color& color) {
    auto* ps = o.AddComponent<ParticleSystem>();
    ps->looping = false;
    ps->playOnAwake = true;
    ps->rateOverTime = 0.0f;
    ps->duration = 0.1f;
    ps->shape = ParticleShape::Cone;
    ps->shapeAngle = cone;
    ps->shapeRadius = 0.02f;
    ps->startLifetime = life;
    ps->startSpeed = speed;
    ps->startSize = size;
    ps->startColor = color;
    ps->bursts = {ParticleBurst{0.0f, count, 1, 0.01f, 1.0f}};
    return *ps;
}

// The bits sit on the root and the cloud on a child, because each needs its own particle system
// with its own material, drag and gravity.
Object* BuildImpactPuff(Scene& scene, const ImpactLook& look) {
    Object* root = scene.CreateObject(look.name);
    // Bits fly off along +z, the surface normal.
    ParticleSystem& bits = Burst(*root, look.bitCount, 40.0f, MinMax(0.15f, 0.4f), look.bitSpeed, look.bitSize, look.bits);
    bits.gravityModifier = 1.0f;
    bits.startRotation = MinMax(0.0f, 360.0f);
    // Sparks are drawn as additive streaks along their flight; other bits are ordinary blended
    // specks. Both materials are white, so the tint comes from the start colour.
    if (look.glowingBits) {
        bits.renderMode = ParticleRenderMode::Stretched;
        bits.lengthScale = 2.5f;
        bits.velocityScale = 0.01f;
        bits.material = Material::Create(ShaderKind::Additive, Color::White, std::string(look.name) + "Bits");
    } else {
        bits.material = Material::Create(ShaderKind::Transparent, Color::White, std::string(look.name) + "Bits");
    }
    if (look.cloudCount > 0) {
        Object* cloud = scene.CreateObject("Cloud", &root->GetTransform());
        ParticleSystem& c = Burst(*cloud, look.cloudCount, 25.0f, MinMax(0.4f, 0.8f), MinMax(0.3f, 0.9f), look.cloudSize, look.cloud);
        c.startRotation = MinMax(0.0f, 360.0f);
        c.drag = 2.0f;
        // The puff swells as it thins: a cloud particle that starts at size 0.1 goes from 0.06 to
        // 0.18 while its alpha fades to zero.
        c.sizeOverLifetime = Curve::Linear(0.6f, 1.8f);
        c.colorOverLifetime = Gradient::TwoColor(Color::White, Color{1.0f, 1.0f, 1.0f, 0.0f});
        c.material = Material::Create(ShaderKind::Transparent, Color::White, std::string(look.name) + "Cloud");
    }
    root->AddComponent<game::ImpactPooledEffect>();
    return root;
}

// Expects a valid material, as the index is not checked here; Build passes only values from the
// loop in SurfaceFor.
const Template& ImpactTemplate(ImpactMaterial m) {
    // Rows are found by position, so a new material needs its row at the same place as in the
    // enum.
    static const std::array<ImpactLook, ImpactMaterialCount> looks{{
        {"Impact.Concrete", {0.62f, 0.6f, 0.56f, 1}, 8, MinMax(1.5f, 4.0f), MinMax(0.01f, 0.02f), false,
         {0.6f, 0.58f, 0.54f, 0.6f}, 5, MinMax(0.08f, 0.16f)},
        {"Impact.Asphalt", {0.2f, 0.2f, 0.21f, 1}, 8, MinMax(1.5f, 3.5f), MinMax(0.01f, 0.02f), false,
         {0.35f, 0.34f, 0.33f, 0.55f}, 4, MinMax(0.07f, 0.14f)},
        {"Impact.Metal", {1.0f, 0.82f, 0.45f, 1}, 12, MinMax(3.0f, 6.0f), MinMax(0.006f, 0.012f), true,
         {0.5f, 0.5f, 0.5f, 0.3f}, 2, MinMax(0.05f, 0.08f)},
        {"Impact.Wood", {0.5f, 0.33f, 0.18f, 1}, 9, MinMax(1.5f, 3.5f), MinMax(0.012f, 0.03f), false,
         {0.55f, 0.45f, 0.35f, 0.45f}, 3, MinMax(0.06f, 0.12f)},
        {"Impact.Glass", {0.8f, 0.92f, 1.0f, 0.9f}, 14, MinMax(1.5f, 4.5f), MinMax(0.01f, 0.025f), false,
         {0.9f, 0.95f, 1.0f, 0.25f}, 2, MinMax(0.05f, 0.1f)},
        {"Impact.Flesh", {0.55f, 0.02f, 0.03f, 1}, 12, MinMax(1.0f, 2.8f), MinMax(0.015f, 0.035f), false,
         {0.45f, 0.02f, 0.03f, 0.7f}, 4, MinMax(0.06f, 0.12f)},
    }};
    // The initialiser of a function static runs once, so each name is registered a single time and
    // the stored pointers serve all later calls.
    static const std::array<const Template*, ImpactMaterialCount> templates = [] {
        std::array<const Template*, ImpactMaterialCount> t{};
        for (int i = 0; i < ImpactMaterialCount; ++i) {
            // The look is copied and then captured by value, so the factory stays valid when it
            // runs after this loop's local is gone.
            const ImpactLook look = looks[static_cast<size_t>(i)];
            t[static_cast<size_t>(i)] =
                &TemplateRegistry::Register(look.name, [look](Scene& s) { return BuildImpactPuff(s, look); });
        }
        return t;
    }();
    return *templates[static_cast<size_t>(m)];
}

// --- sounds ---

AudioClipPtr Knock(const char* name, float hz, float q, float decay, std::uint64_t seed, float ringHz = 0.0f) {
    // Filtered noise makes the dull knock, and an optional sine adds the ring of metal, wood or
    // glass. The ring outlasts the noise: with a decay of 0.05 the noise is 0.08 long and the ring
    // 0.15. The fixed seed gives each clip its own repeatable noise.
    Wave w = Synth::WhiteNoise(decay * 1.6f, 1.0f, seed);
    Synth::BandPass(w, hz, q);
    Synth::Decay(w, decay);
    if (ringHz > 0.0f) {
        Wave ring = Synth::Tone(Synth::Shape::Sine, ringHz, decay * 3.0f, 0.6f);
        Synth::Decay(ring, decay * 2.0f);
        w = Synth::Mix(w, ring, 1.0f, 0.5f);
    }
    // The tiny fades keep the cut ends from clicking. Normalizing comes last because filtering,
    // decay and mixing all change the peak level.
    Synth::Fade(w, 0.001f, 0.01f);
    Synth::Normalize(w, 0.75f);
    return Synth::ToClip(w, name);
}

// Concrete and metal get two variants so that repeated hits can differ. A value outside the enum
// yields an empty list.
std::vector<AudioClipPtr> SoundsFor(ImpactMaterial m) {
    switch (m) {
        case ImpactMaterial::Concrete:
            return {Knock("Impact.Concrete.A", 1500.0f, 1.2f, 0.07f, 201), Knock("Impact.Concrete.B", 1300.0f, 1.0f, 0.08f, 202)};
        case ImpactMaterial::Asphalt: return {Knock("Impact.Asphalt", 900.0f, 1.0f, 0.08f, 203)};
        case ImpactMaterial::Metal:
            return {Knock("Impact.Metal.A", 2600.0f, 3.0f, 0.05f, 204, 2100.0f),
                    Knock("Impact.Metal.B", 3000.0f, 3.0f, 0.05f, 205, 2500.0f)};
        case ImpactMaterial::Wood: return {Knock("Impact.Wood", 650.0f, 2.0f, 0.07f, 206, 420.0f)};
        case ImpactMaterial::Glass: return {Knock("Impact.Glass", 5200.0f, 1.5f, 0.12f, 207, 3700.0f)};
        case ImpactMaterial::Flesh: return {Knock("Impact.Flesh", 320.0f, 0.8f, 0.09f, 208)};
    }
    return {};
}

// --- marks ---

// A soft round mark with a ragged edge (bullet hole), or a splat of overlapping drops (blood);
// white in colour, the shape in alpha, so the material's colour tints it.
std::shared_ptr<Texture2D> MarkTexture(bool splat, std::uint64_t seed) {
    constexpr int Size = 64;
    auto tex = Texture2D::Create(Size, Size, Color::Clear);
    tex->name = splat ? "BloodSplat" : "BulletHole";
    Random rng(seed);
    struct Blob {
        Vec2 c;
        float r;
    };
    // The first blob is the centre of the mark. A bullet hole keeps only that one, since the loop
    // below runs only for a splat.
    std::vector<Blob> blobs{{{0.0f, 0.0f}, splat ? 0.5f : 0.32f}};
    for (int i = 0; splat && i < 7; ++i) {
        // The farthest drop reaches 0.75 + 0.18 = 0.93 from the middle, so no drop is cut off by
        // the texture's border at 1.
        const Vec2 d = rng.OnUnitCircle() * rng.Range(0.35f, 0.75f);
        blobs.push_back({d, rng.Range(0.07f, 0.18f)});
    }
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            // Samples at pixel centres, mapping the texture to -1..1: column 0 gives about -0.984
            // and column 63 about 0.984, so the mark stays centred.
            const Vec2 p{(x + 0.5f) / Size * 2.0f - 1.0f, (y + 0.5f) / Size * 2.0f - 1.0f};
            float a = 0.0f;
            for (const Blob& b : blobs) {
                const float d = glm::length(p - b.c) / b.r;
                // A blob is solid out to three quarters of its radius, then fades to zero at the
                // rim. Taking the maximum merges overlapping blobs without a seam or a sum above
                // 1.
                a = std::max(a, Clamp01((1.0f - d) * 4.0f));
            }
            if (!splat) {
                // A dark core inside a fainter ring of chipped material.
                const float d = glm::length(p);
                // The ring holds 0.45 out to a distance of 0.42 and is gone at 0.62. At 0.3 the
                // core gives only 0.25, so the ring wins there.
                const float ring = Clamp01((0.62f - d) * 5.0f) * 0.45f;
                a = std::max(a, ring);
            }
            tex->SetPixel(x, y, Color{1.0f, 1.0f, 1.0f, a});
        }
    }
    tex->Apply();
    return tex;
}

std::shared_ptr<Material> MarkMaterial(const char* name, const Color& color, bool splat, std::uint64_t seed) {
    auto m = Material::Create(ShaderKind::Lit, color, name);
    m->SetMainTexture(MarkTexture(splat, seed));
    // Blood is glossy so that it looks wet, while a bullet hole stays almost matt.
    m->SetFloat("_Smoothness", splat ? 0.6f : 0.05f);
    return m;
}

// Gathers the puff, sounds and decals for one material; the value must be in range because it
// indexes the id table directly.
std::shared_ptr<game::SurfaceData> Build(ImpactMaterial m) {
    auto d = std::make_shared<game::SurfaceData>();
    static const char* const ids[] = {"Concrete", "Asphalt", "Metal", "Wood", "Glass", "Flesh"};
    d->id = ids[static_cast<int>(m)];
    d->impactPrefabs = {&ImpactTemplate(m)};
    d->impactSounds = SoundsFor(m);
    // Flesh alone carries this flag, as its puff is the only blood-coloured one.
    d->suppressWhenBloodDisabled = m == ImpactMaterial::Flesh;
    switch (m) {
        case ImpactMaterial::Concrete:
            d->decalMaterials = {MarkMaterial("BulletHole.Concrete", {0.16f, 0.15f, 0.14f, 0.95f}, false, 301)};
            break;
        case ImpactMaterial::Asphalt:
            d->decalMaterials = {MarkMaterial("BulletHole.Asphalt", {0.07f, 0.07f, 0.07f, 0.9f}, false, 302)};
            break;
        case ImpactMaterial::Metal:
            d->decalMaterials = {MarkMaterial("BulletHole.Metal", {0.12f, 0.12f, 0.13f, 1.0f}, false, 303)};
            // Metal and glass set their own decal sizes; the other materials keep the defaults of
            // SurfaceData.
            d->decalSizeRange = {0.05f, 0.07f};
            break;
        case ImpactMaterial::Wood:
            d->decalMaterials = {MarkMaterial("BulletHole.Wood", {0.14f, 0.08f, 0.04f, 0.95f}, false, 304)};
            break;
        case ImpactMaterial::Glass:
            d->decalMaterials = {MarkMaterial("BulletHole.Glass", {0.92f, 0.96f, 1.0f, 0.8f}, false, 305)};
            d->decalSizeRange = {0.12f, 0.2f};
            break;
        case ImpactMaterial::Flesh: break;  // a wound leaves blood on the ground instead
    }
    return d;
}

}  // namespace

// An out-of-range value falls back to entry 0, Concrete, so the result is always a built entry.
// Build must not call this function, since re-entering the initialiser of a static is undefined
// behaviour.
const game::SurfaceDataPtr& SurfaceFor(ImpactMaterial material) {
    static const std::array<game::SurfaceDataPtr, ImpactMaterialCount> all = [] {
        std::array<game::SurfaceDataPtr, ImpactMaterialCount> out;
        for (int i = 0; i < ImpactMaterialCount; ++i) out[static_cast<size_t>(i)] = Build(static_cast<ImpactMaterial>(i));
        return out;
    }();
    const int i = static_cast<int>(material);
    return all[i >= 0 && i < ImpactMaterialCount ? static_cast<size_t>(i) : 0];
}

// Reuses a Surface already on the object, so marking it again replaces the material rather than
// adding a second component.
void MarkSurface(Object& object, ImpactMaterial material) {
    game::Surface* s = object.GetComponent<game::Surface>();
    if (!s) s = object.AddComponent<game::Surface>();
    s->data = SurfaceFor(material);
}

// Built on first use and then shared; the three seeds give differently shaped splats.
const std::vector<std::shared_ptr<Material>>& BloodMarkMaterials() {
    static const std::vector<std::shared_ptr<Material>> all{
        MarkMaterial("Blood.A", {0.42f, 0.01f, 0.02f, 0.92f}, true, 401),
        MarkMaterial("Blood.B", {0.35f, 0.01f, 0.02f, 0.9f}, true, 402),
        MarkMaterial("Blood.C", {0.5f, 0.02f, 0.03f, 0.85f}, true, 403),
    };
    return all;
}

// Can be repeated on one character, as an existing spawner is only configured again. The ground
// mask comes to 64 + 128 + 8192 + 2048 = 10432.
void AddBloodDrops(Object& character) {
    auto* blood = character.GetComponent<game::BloodDropSpawner>();
    if (!blood) blood = character.AddComponent<game::BloodDropSpawner>();
    blood->decalMaterials = BloodMarkMaterials();
    // Only the street and what stands on it: never the character's own body.
    blood->groundMask = GameLayers::Environment | GameLayers::Mask({GameLayers::Props, GameLayers::Vehicle});
}

// Each call creates a new object without looking for an earlier one, so call it once per scene.
Object* AddImpactSystem(Scene& scene) {
    Object* o = scene.CreateObject("ImpactSystem");
    o->AddComponent<game::ImpactSystem>();
    return o;
}

}  // namespace content
