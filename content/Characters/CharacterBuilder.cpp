/*
 * Builds people out of simple shapes from a role and a seed. MakeCharacterLook turns the pair into
 * colours, proportions and clothing through a seeded random stream, so the same pair gives the
 * same person. BuildCharacter then creates a root object with a model below it, builds the
 * skeleton there, hangs body parts on the bones, adds the ragdoll if asked and attaches the
 * animator last. A caller can also fill in a look by hand and pass it straight to the build.
 * FindWeaponHolder later looks up the grip point placed in the right hand.
 */
#include "content/Characters/CharacterBuilder.h"

#include <array>

#include "content/Characters/CharacterRagdoll.h"
#include "content/Characters/HumanoidAnimatorController.h"
#include "content/Characters/ModelParts.h"
#include "engine/Animation/Animator.h"
#include "engine/Core/Object.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Rendering/MeshRenderer.h"

namespace content {

using namespace engine;
using B = HumanoidBone;

namespace {

constexpr std::array<Color, 6> Skins = {{{0.96f, 0.80f, 0.69f, 1},
                                         {0.90f, 0.70f, 0.57f, 1},
                                         {0.78f, 0.57f, 0.44f, 1},
                                         {0.63f, 0.44f, 0.32f, 1},
                                         {0.46f, 0.31f, 0.22f, 1},
                                         {0.34f, 0.23f, 0.16f, 1}}};
constexpr std::array<Color, 6> Hairs = {{{0.07f, 0.06f, 0.05f, 1},
                                         {0.20f, 0.13f, 0.07f, 1},
                                         {0.38f, 0.24f, 0.12f, 1},
                                         {0.80f, 0.66f, 0.38f, 1},
                                         {0.56f, 0.23f, 0.10f, 1},
                                         {0.62f, 0.62f, 0.62f, 1}}};
// Civilian shirts stay clear of the police blue and the gang colour.
constexpr std::array<Color, 12> Shirts = {{{0.82f, 0.16f, 0.14f, 1},
                                           {0.93f, 0.50f, 0.12f, 1},
                                           {0.94f, 0.82f, 0.22f, 1},
                                           {0.22f, 0.60f, 0.25f, 1},
                                           {0.12f, 0.55f, 0.55f, 1},
                                           {0.45f, 0.70f, 0.92f, 1},
                                           {0.93f, 0.93f, 0.90f, 1},
                                           {0.93f, 0.55f, 0.65f, 1},
                                           {0.50f, 0.50f, 0.52f, 1},
                                           {0.72f, 0.60f, 0.20f, 1},
                                           {0.55f, 0.12f, 0.18f, 1},
                                           {0.30f, 0.36f, 0.22f, 1}}};
constexpr std::array<Color, 6> Pants = {{{0.20f, 0.27f, 0.45f, 1},
                                         {0.62f, 0.55f, 0.40f, 1},
                                         {0.10f, 0.10f, 0.11f, 1},
                                         {0.40f, 0.40f, 0.42f, 1},
                                         {0.35f, 0.25f, 0.17f, 1},
                                         {0.33f, 0.35f, 0.20f, 1}}};
// Gang members use the first two entries by index, so reordering this palette changes their shoes.
constexpr std::array<Color, 4> ShoeColors = {
    {{0.92f, 0.92f, 0.90f, 1}, {0.08f, 0.08f, 0.08f, 1}, {0.36f, 0.22f, 0.12f, 1}, {0.70f, 0.15f, 0.12f, 1}}};
constexpr Color Gold{0.95f, 0.78f, 0.25f, 1.0f};
constexpr Color Eyes{0.06f, 0.06f, 0.07f, 1.0f};

// Takes one random draw per call. The index depends on the palette's length, so adding a colour
// can change what existing seeds look like.
template <size_t N>
const Color& Pick(Random& r, const std::array<Color, N>& palette) {
    return palette[r.NextBelow(static_cast<uint32_t>(N))];
}

// Gives each role its own random stream. The + 1 keeps role value 0 from cancelling the
// multiplier. The seed only alters the low 32 bits, while the high bits come from the role, so
// seed 5 of one role does not share a stream with seed 5 of another.
std::uint64_t SeedFor(CharacterRole role, std::uint32_t seed) {
    return (static_cast<std::uint64_t>(role) + 1) * 0x9E3779B97F4A7C15ull ^ seed;
}

// A bone's length is the offset of its child joint, so pass the child: Spine1 gives the length of
// Spine. The bone must exist in the rig.
float BoneLength(const HumanoidRig& rig, B child) {
    return glm::length(rig.Bone(child)->LocalPosition());
}

// Offsets and sizes are metres at scale 1 in the head bone's space, with +y up and +z towards the
// face; s scales them all together. Hats and bandana are separate checks, so a look made by hand
// can combine them.
void AddHead(Object& head, const CharacterLook& look, float s) {
    AddPart(head, "Geo_Head", PartShape::Sphere, Vec3(0, 0.095f, 0.01f) * s, Vec3(0.20f, 0.23f, 0.22f) * s,
            look.skin);
    AddPart(head, "Geo_Nose", PartShape::Box, Vec3(0, 0.085f, 0.118f) * s, Vec3(0.03f, 0.045f, 0.03f) * s,
            Shade(look.skin, 0.92f));
    for (float x : {-0.042f, 0.042f}) {
        AddPart(head, "Geo_Eye", PartShape::Box, Vec3(x, 0.118f, 0.108f) * s, Vec3(0.026f, 0.02f, 0.012f) * s,
                Eyes);
    }
    switch (look.hair) {
        case CharacterLook::Hair::Bald:
            break;
        case CharacterLook::Hair::Buzz:
            AddPart(head, "Geo_Hair", PartShape::Sphere, Vec3(0, 0.16f, -0.005f) * s,
                    Vec3(0.206f, 0.12f, 0.226f) * s, look.hairColor);
            break;
        case CharacterLook::Hair::Short:
            AddPart(head, "Geo_Hair", PartShape::Sphere, Vec3(0, 0.165f, -0.01f) * s,
                    Vec3(0.215f, 0.14f, 0.235f) * s, look.hairColor);
            break;
        // Long hair is the short cap of hair plus a box behind the head, so a change to the short
        // shape has to be made here too.
        case CharacterLook::Hair::Long:
            AddPart(head, "Geo_Hair", PartShape::Sphere, Vec3(0, 0.165f, -0.01f) * s,
                    Vec3(0.215f, 0.14f, 0.235f) * s, look.hairColor);
            AddPart(head, "Geo_HairBack", PartShape::Box, Vec3(0, 0.06f, -0.085f) * s,
                    Vec3(0.2f, 0.22f, 0.07f) * s, look.hairColor);
            break;
    }
    // The cap is slightly wider than short hair, 0.225 against 0.215, so that the hair stays
    // inside at the sides. It takes the shirt colour to match the uniform.
    if (look.cap) {
        AddPart(head, "Geo_Cap", PartShape::Cylinder, Vec3(0, 0.205f, -0.005f) * s,
                Vec3(0.225f, 0.075f, 0.24f) * s, look.shirt);
        AddPart(head, "Geo_CapBrim", PartShape::Box, Vec3(0, 0.172f, 0.125f) * s,
                Vec3(0.2f, 0.015f, 0.09f) * s, Shade(look.shirt, 0.4f));
        AddPart(head, "Geo_CapBadge", PartShape::Box, Vec3(0, 0.21f, 0.118f) * s,
                Vec3(0.035f, 0.035f, 0.01f) * s, look.accent);
    }
    if (look.beanie) {
        AddPart(head, "Geo_Beanie", PartShape::Sphere, Vec3(0, 0.175f, -0.005f) * s,
                Vec3(0.222f, 0.16f, 0.24f) * s, look.accent);
    }
    // The cloth reaches up to 0.05 + 0.0425 = 0.0925, just under the eyes, whose lower edge is at
    // 0.108.
    if (look.bandana) {
        AddPart(head, "Geo_Bandana", PartShape::Box, Vec3(0, 0.05f, 0.05f) * s,
                Vec3(0.212f, 0.085f, 0.14f) * s, look.accent);
        AddPart(head, "Geo_BandanaKnot", PartShape::Box, Vec3(0, 0.06f, -0.1f) * s,
                Vec3(0.05f, 0.05f, 0.04f) * s, look.accent);
    }
}

// Hangs the visible parts on the bones. Lengths come from the rig's dimensions or joint offsets,
// so parts fit any body proportions, while bulk widens the torso and limbs without lengthening
// them.
void AddBody(HumanoidRig& rig, const CharacterLook& look) {
    const HumanoidDimensions& d = rig.Dimensions();
    const float s = d.scale;
    // MakeCharacterLook stays within 0.85 to 1.3, so the clamp only matters for looks filled in
    // elsewhere.
    const float b = Clamp(look.bulk, 0.8f, 1.35f);
    auto bone = [&](B which) -> Object& { return *rig.BoneObject(which); };

    // Torso: pelvis, belly, ribs and chest, each on the bone it bends with.
    const float pelvisWidth = 2.0f * (d.hipHalfWidth + 0.07f * s) * b;
    AddPart(bone(B::Hips), "Geo_Pelvis", PartShape::Box, Vec3(0, -0.015f * s, 0),
            Vec3(pelvisWidth, 0.2f * s, 0.22f * s * b), look.pants);
    // Each torso part is a little longer than its bone so that neighbours overlap and no gap opens
    // when the spine bends. A 0.12 m bone at scale 1 gets a 0.16 m belly, reaching 2 cm past both
    // joints.
    const float spine = BoneLength(rig, B::Spine1), spine1 = BoneLength(rig, B::Spine2);
    AddPart(bone(B::Spine), "Geo_Belly", PartShape::Box, Vec3(0, spine * 0.5f, 0.005f * s),
            Vec3(0.31f * s * b, spine + 0.04f * s, 0.2f * s * b), look.shirt);
    AddPart(bone(B::Spine1), "Geo_Ribs", PartShape::Box, Vec3(0, spine1 * 0.5f, 0.005f * s),
            Vec3(0.33f * s * b, spine1 + 0.03f * s, 0.21f * s * b), look.shirt);
    // The lower limit equals the width of the ribs, so the chest is not narrower than them. At
    // scale 1 a shoulder half width of 0.17 gives 0.313 and is raised to 0.33, while 0.21 gives
    // 0.386.
    const float chestWidth = std::max(2.0f * d.shoulderHalfWidth * 0.92f, 0.33f * s) * b;
    AddPart(bone(B::Spine2), "Geo_Chest", PartShape::Box, Vec3(0, 0.055f * s, 0.005f * s),
            Vec3(chestWidth, 0.17f * s, 0.22f * s * b), look.shirt);
    const float neck = BoneLength(rig, B::Head);
    AddPart(bone(B::Neck), "Geo_Neck", PartShape::Cylinder, Vec3(0, neck * 0.5f, 0),
            Vec3(0.1f * s, neck + 0.04f * s, 0.1f * s), look.skin);
    AddHead(bone(B::Head), look, s);
    if (look.badge) {
        // The forward offset includes bulk because the chest's depth does; without it the badge
        // would sink into a heavy torso.
        AddPart(bone(B::Spine2), "Geo_Badge", PartShape::Box, Vec3(-0.085f * s, 0.07f * s, 0.118f * s * b),
                Vec3(0.045f, 0.055f, 0.012f) * s, look.accent);
        // The badge flag also brings the belt, which is slightly wider and deeper than the pelvis
        // so that it shows around it.
        AddPart(bone(B::Hips), "Geo_Belt", PartShape::Box, Vec3(0, 0.07f * s, 0),
                Vec3(pelvisWidth + 0.012f * s, 0.045f * s, 0.23f * s * b), Color{0.05f, 0.05f, 0.05f, 1});
    }

    // Limbs hang along -y from their joints.
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        Object& arm = bone(left ? B::LeftArm : B::RightArm);
        Object& fore = bone(left ? B::LeftForeArm : B::RightForeArm);
        Object& hand = bone(left ? B::LeftHand : B::RightHand);
        AddPart(arm, "Geo_Shoulder", PartShape::Sphere, Vec3(0, -0.02f * s, 0), Vec3(0.12f * s * b),
                look.shirt);
        const Color upperColor = look.shirt;
        const Color lowerColor = look.shortSleeves ? look.skin : look.shirt;
        const float upper = d.upperArm, lower = d.foreArm;
        // The sleeve covers the top 60% of the upper arm and is thicker than the skin capsule,
        // 0.105 against 0.085, so the bare arm comes out from inside it.
        if (look.shortSleeves) {
            AddPart(arm, "Geo_Sleeve", PartShape::Capsule, Vec3(0, -upper * 0.3f, 0),
                    Vec3(0.105f * s * b, upper * 0.6f, 0.105f * s * b), upperColor);
            AddPart(arm, "Geo_UpperArm", PartShape::Capsule, Vec3(0, -upper * 0.55f, 0),
                    Vec3(0.085f * s * b, upper * 0.9f, 0.085f * s * b), look.skin);
        } else {
            AddPart(arm, "Geo_UpperArm", PartShape::Capsule, Vec3(0, -upper * 0.5f, 0),
                    Vec3(0.1f * s * b, upper + 0.04f * s, 0.1f * s * b), upperColor);
        }
        // The forearm takes the skin colour under short sleeves and the shirt colour otherwise.
        AddPart(fore, "Geo_ForeArm", PartShape::Capsule, Vec3(0, -lower * 0.5f, 0),
                Vec3(0.085f * s * b, lower + 0.03f * s, 0.085f * s * b), lowerColor);
        AddPart(hand, "Geo_Hand", PartShape::Box, Vec3(0, -d.hand * 0.42f, 0.005f * s),
                Vec3(0.07f * s, d.hand * 0.84f, 0.095f * s), look.skin);
        if (!left) {
            // The grip sits in the palm; +z along the fingers, +y the back of the hand.
            AddPoint(hand, "WeaponHolder", Vec3(0, -0.085f * s, 0.0f), Euler(90.0f, 0.0f, 0.0f));
        }

        Object& upLeg = bone(left ? B::LeftUpLeg : B::RightUpLeg);
        Object& leg = bone(left ? B::LeftLeg : B::RightLeg);
        Object& foot = bone(left ? B::LeftFoot : B::RightFoot);
        AddPart(upLeg, "Geo_Thigh", PartShape::Capsule, Vec3(0, -d.thigh * 0.5f, 0),
                Vec3(0.155f * s * b, d.thigh + 0.07f * s, 0.155f * s * b), look.pants);
        AddPart(leg, "Geo_Shin", PartShape::Capsule, Vec3(0, -d.shin * 0.5f, 0),
                Vec3(0.12f * s * b, d.shin + 0.05f * s, 0.12f * s * b), look.pants);
        // The sole ends at the ankle's height below the joint. With an ankle height of 0.08 at
        // scale 1 the centre is at -0.035 and the 0.09 m shoe reaches down to -0.08.
        AddPart(foot, "Geo_Shoe", PartShape::Box, Vec3(0, 0.045f * s - d.ankleHeight, 0.055f * s),
                Vec3(0.105f * s, 0.09f * s, d.footLength), look.shoes);
    }
}

}  // namespace

// Civilian leaves the switch for the shared return, so a value outside the enum also yields
// "Civilian".
const char* CharacterRoleName(CharacterRole role) {
    switch (role) {
        case CharacterRole::Police:
            return "Police";
        case CharacterRole::Gang:
            return "Gang";
        case CharacterRole::Civilian:
            break;
    }
    return "Civilian";
}

// The order of the draws is part of the result: adding, removing or moving one shifts the values
// after it and changes the people that existing seeds produce.
CharacterLook MakeCharacterLook(CharacterRole role, std::uint32_t seed) {
    Random r(SeedFor(role, seed));
    CharacterLook look;
    look.skin = Pick(r, Skins);
    look.hairColor = Pick(r, Hairs);
    // These general ranges are drawn for every role. Police and gang draw some of them again
    // below, and the second value replaces the first.
    look.body.height = r.Range(1.6f, 1.92f);
    look.body.legFraction = r.Range(0.5f, 0.54f);
    look.body.armFraction = r.Range(0.32f, 0.345f);
    look.body.shoulderWidth = r.Range(0.34f, 0.42f);
    look.body.hipWidth = r.Range(0.16f, 0.2f);
    look.bulk = r.Range(0.85f, 1.25f);
    // Out of ten rolls, 0 is bald, 1 and 2 buzz, 3 to 6 short and 7 to 9 long, or 10, 20, 40 and
    // 30 percent.
    const uint32_t hairRoll = r.NextBelow(10);
    look.hair = hairRoll < 1   ? CharacterLook::Hair::Bald
                : hairRoll < 3 ? CharacterLook::Hair::Buzz
                : hairRoll < 7 ? CharacterLook::Hair::Short
                               : CharacterLook::Hair::Long;

    switch (role) {
        case CharacterRole::Civilian:
            look.shirt = Pick(r, Shirts);
            look.pants = Pick(r, Pants);
            look.shoes = Pick(r, ShoeColors);
            look.shortSleeves = r.Chance(0.45f);
            look.beanie = r.Chance(0.12f);
            // For civilians the accent shows only on a beanie, but it is drawn either way.
            look.accent = Pick(r, Shirts);
            if (look.body.height > 1.88f && look.hair == CharacterLook::Hair::Long)
                look.hair = CharacterLook::Hair::Short;
            break;
        case CharacterRole::Police:
            look.body.height = r.Range(1.72f, 1.93f);
            look.body.shoulderWidth = r.Range(0.38f, 0.44f);
            look.bulk = r.Range(1.0f, 1.2f);
            look.shirt = PoliceBlue;
            look.pants = Shade(PoliceBlue, 0.7f);
            look.shoes = Color{0.04f, 0.04f, 0.04f, 1};
            look.accent = Gold;
            look.cap = true;
            look.badge = true;
            look.shortSleeves = r.Chance(0.3f);
            // The box of long hair would hang out below the cap, so police with that roll get
            // short hair, which makes it 70 percent of them.
            if (look.hair == CharacterLook::Hair::Long) look.hair = CharacterLook::Hair::Short;
            break;
        case CharacterRole::Gang:
            look.body.height = r.Range(1.68f, 1.9f);
            look.bulk = r.Range(0.95f, 1.3f);
            look.shirt = GangColor;
            look.pants = r.Chance(0.5f) ? Color{0.08f, 0.08f, 0.09f, 1} : Color{0.17f, 0.2f, 0.3f, 1};
            look.shoes = r.Chance(0.5f) ? ShoeColors[0] : ShoeColors[1];
            look.accent = Shade(GangColor, 1.35f);
            look.bandana = true;
            look.shortSleeves = r.Chance(0.6f);
            break;
    }
    return look;
}

// Order matters here: the rig needs the model object, the body and ragdoll need the rig's bones,
// and the animator needs all of it. The layer is set on root and model before parts are added.
// Returns the root, not the model.
Object* BuildCharacter(Scene& scene, const CharacterLook& look, const CharacterBuildOptions& options,
                       std::string name, Transform* parent) {
    Object* root = scene.CreateObject(std::move(name), parent);
    root->SetLayer(options.layer);
    Object* model = scene.CreateObject("Model", &root->GetTransform());
    model->SetLayer(root->Layer());
    HumanoidRig* rig = HumanoidRig::Build(*model, look.body);
    AddBody(*rig, look);
    // The ragdoll is built from the same bulk as the visible body, and before the animator so that
    // it belongs to the finished rig.
    if (options.ragdoll) AddRagdollParts(*rig, look.bulk);
    // The animator comes last so it captures the finished rig as its rest pose.
    auto* animator = model->AddComponent<Animator>(HumanoidAnimatorController());
    animator->SetVariation(options.variation);
    animator->SetApplyRootMotion(false);
    return root;
}

// Searches by the name that AddBody gives the grip point, so the two strings must stay the same.
// The callback returns false once a match is found. The result is null if the character has no
// such point.
Transform* FindWeaponHolder(Object& character) {
    Object* found = nullptr;
    character.VisitSubtree(true, [&](const Object& o) {
        if (o.Name() == "WeaponHolder") found = const_cast<Object*>(&o);
        return found == nullptr;
    });
    return found ? &found->GetTransform() : nullptr;
}

// Shortcut that derives everything from role and seed and leaves the other options at their
// defaults. The object is named after both, for example Gang_7.
Object* BuildCharacter(Scene& scene, CharacterRole role, std::uint32_t seed, Transform* parent) {
    CharacterBuildOptions options;
    // A separate stream for the animation variation: drawing it from the look's own stream would
    // tie it to the first value used there.
    Random r(SeedFor(role, seed) ^ 0xA11Cu);
    options.variation = r.NextFloat01();
    return BuildCharacter(scene, MakeCharacterLook(role, seed), options,
                          std::string(CharacterRoleName(role)) + "_" + std::to_string(seed), parent);
}

}  // namespace content
