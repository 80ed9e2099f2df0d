/*
 * Builds a static stage and fills it with characters, cars and weapon models, each with a floating
 * label. A table of acts says what each character does; the builder turns every entry into a
 * character and attaches a component holding a copy of the act. That component writes the act into
 * the animator's parameters every frame, and from the game clock it times the repeated attacks and
 * the cycle of lying down and getting up. Positions are worked out so that the row, the cars and
 * the weapon table do not overlap in the camera's view of the stage.
 */
#include "content/TestScenes/CharacterLineupScene.h"

#include <iterator>
#include <string>

#include "content/Characters/CharacterBuilder.h"
#include "content/Characters/HumanoidAnimatorController.h"
#include "content/Characters/ModelParts.h"
#include "content/Vehicles/CarBuilder.h"
#include "content/Weapons/WeaponModelBuilder.h"
#include "engine/Animation/Animator.h"
#include "engine/Core/Component.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/Light.h"
#include "engine/Rendering/MeshRenderer.h"
#include "engine/Rendering/RenderSettings.h"
#include "engine/Rendering/WorldLabel.h"

namespace content {

using namespace engine;
using P = HumanoidParams;

namespace {

// What one lineup character is doing; applied every frame the way the game's controllers do.
struct Act {
    const char* label;
    CharacterRole role;
    std::uint32_t seed;
    float yaw;  // degrees; 180 faces the camera
    float speed = 0.0f;
    bool fleeing = false;
    bool arrested = false;
    bool dead = false;
    // 0 leaves both upper-body layers off, any other value turns one of them on, and from 2 up the
    // character also gets a weapon model in its hand.
    int upperPose = 0;
    // Picks the pistol layer instead of the general upper-body one; without effect while upperPose
    // is 0.
    bool oneHand = false;
    const char* attackTrigger = nullptr;  // fired every couple of seconds
    // Read only when upperPose is 2 or more.
    WeaponModel weapon = WeaponModel::Fists;
    bool getsUp = false;  // lies down and gets up again, over and over
};

class LineupActor : public Component {
public:
    // Keeps its own copy of the act, because the table it comes from is local to BuildLineup and
    // gone once that returns.
    explicit LineupActor(const Act& act) : act_(act) {}

    // The animator is searched for among the children too; if there is none, Update does nothing.
    void Start() override { animator_ = Ref<Animator>(GetComponentInChildren<Animator>()); }

    void Update() override {
        Animator* a = animator_.Get();
        if (!a) return;
        a->SetFloat(P::Speed, act_.speed);
        a->SetBool(P::IsMoving, act_.speed > 0.05f);
        a->SetBool(P::IsFleeing, act_.fleeing);
        a->SetBool(P::IsArrested, act_.arrested);
        // The character that gets up borrows the death state for the first second of each cycle,
        // which is what puts it on the ground.
        a->SetBool(P::IsDead, act_.dead || (act_.getsUp && Lying()));
        // True for one frame per cycle, the first after lying ends. With the clock at 4.0 to 5.0 s
        // the actor lies and risen_ is false; at 5.0 s the trigger fires, and the line below the
        // block sets risen_ again. The variant alternates, so each one comes back every 8 s.
        if (act_.getsUp && !Lying() && !risen_) {
            a->SetTrigger(faceUp_ ? P::GetUpFaceUp : P::GetUpFaceDown);
            faceUp_ = !faceUp_;
        }
        // Must follow the test above, which needs last frame's value to notice the change from
        // lying to up.
        risen_ = act_.getsUp && !Lying();
        a->SetInt(P::UpperBodyPose, act_.upperPose);
        const bool armed = act_.upperPose != 0;
        // At most one of the two upper-body layers has weight, so the poses do not blend; unarmed
        // characters have none.
        a->SetLayerWeight(P::UpperBodyLayer, armed && !act_.oneHand ? 1.0f : 0.0f);
        a->SetLayerWeight(P::UpperBodyLayerPistol, armed && act_.oneHand ? 1.0f : 0.0f);
        if (act_.attackTrigger && Time::GameTime() >= nextAttack_) {
            a->SetTrigger(act_.attackTrigger);
            // Counted from the frame that fired, so a late frame delays the following attacks
            // rather than causing two in quick succession.
            nextAttack_ = Time::GameTime() + 2.2f;
        }
    }

private:
    // A cycle of 4 s: down for the first second, then getting up and standing.
    bool Lying() const { return Repeat(Time::GameTime(), 4.0f) < 1.0f; }

    Act act_;
    Ref<Animator> animator_;
    float nextAttack_ = 1.2f;
    // Starts true so that an actor first updated in the standing part of the cycle gets no get-up
    // trigger before it has lain down.
    bool risen_ = true;
    bool faceUp_ = true;
};

void Label(Object& o, const std::string& text, float height) {
    auto* label = o.AddComponent<WorldLabel>();
    label->text = text;
    label->offset = {0.0f, height, 0.0f};
    label->fontSize = 16.0f;
}

void BuildLineup(Scene& scene) {
    RenderSettings& rs = RenderSettings::For(scene);
    rs.fog = false;
    rs.shadowDistance = 40.0f;

    Object* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetRotation(LookRotation(glm::normalize(Vec3(0.45f, -0.75f, 0.5f))));
    auto* light = sun->AddComponent<Light>();
    light->intensity = 1.1f;
    rs.sun = light;

    Object* camObj = scene.CreateObject("Main Camera");
    const Vec3 camPos(0.0f, 2.5f, -10.0f);
    camObj->GetTransform().SetPosition(camPos);
    // LookRotation takes a direction, hence the aim point minus the camera position: 12 m ahead
    // and 1.45 m down, a tilt of about 7 degrees.
    camObj->GetTransform().SetRotation(LookRotation(Vec3(0.0f, 1.05f, 2.0f) - camPos));
    auto* camera = camObj->AddComponent<Camera>();
    camera->fieldOfView = 47.0f;
    camera->isMain = true;

    Object* stage = scene.CreateObject("Stage");
    // A centre at -0.05 with a thickness of 0.1 puts the top at height 0, where the characters and
    // cars stand.
    AddPart(*stage, "Ground", PartShape::Box, Vec3(0.0f, -0.05f, 2.0f), Vec3(40.0f, 0.1f, 30.0f),
            Color{0.42f, 0.46f, 0.40f, 1})
        ->castShadows = false;
    // The top lies at 0.008 m, just above the ground, and the marks reach 0.015 m, so the surfaces
    // do not share a plane and flicker.
    AddPart(*stage, "Road", PartShape::Box, Vec3(0.0f, 0.003f, 6.5f), Vec3(40.0f, 0.01f, 6.0f),
            Color{0.2f, 0.2f, 0.22f, 1})
        ->castShadows = false;
    for (int i = -6; i <= 6; ++i) {
        AddPart(*stage, "RoadMark", PartShape::Box, Vec3(3.0f * static_cast<float>(i), 0.01f, 9.0f),
                Vec3(1.4f, 0.01f, 0.12f), Color{0.9f, 0.85f, 0.5f, 1})
            ->castShadows = false;
    }

    // The row of characters.
    const Act acts[] = {
        {"Idle", CharacterRole::Civilian, 11, 180.0f},
        {"Walking", CharacterRole::Civilian, 12, 90.0f, 1.4f},
        {"Fleeing", CharacterRole::Civilian, 13, 90.0f, 4.5f, true},
        {"Arrested", CharacterRole::Civilian, 14, 180.0f, 0.0f, false, true},
        {"Pistol", CharacterRole::Police, 21, 205.0f, 0.0f, false, false, false, 3, true, nullptr,
         WeaponModel::Pistol},
        {"Patrol", CharacterRole::Police, 22, 270.0f, 1.2f},
        {"Tommy gun", CharacterRole::Gang, 31, 160.0f, 0.0f, false, false, false, 4, false, nullptr,
         WeaponModel::TommyGun},
        {"Bat", CharacterRole::Gang, 32, 200.0f, 0.0f, false, false, false, 2, false, P::UpperBodyAttackBat,
         WeaponModel::Bat},
        {"Fists", CharacterRole::Gang, 33, 180.0f, 0.0f, false, false, false, 1, false,
         P::UpperBodyAttackFists},
        {"Getting up", CharacterRole::Civilian, 16, 180.0f, 0.0f, false, false, false, 0, false, nullptr,
         WeaponModel::Fists, true},
        {"Dead", CharacterRole::Civilian, 15, 80.0f, 0.0f, false, false, true},
    };
    const int count = static_cast<int>(std::size(acts));
    for (int i = 0; i < count; ++i) {
        const Act& act = acts[i];
        Object* c = BuildCharacter(scene, act.role, act.seed);
        // The dead lie in front of the row, the others stand in it.
        const Vec3 at =
            act.dead ? Vec3(3.6f, 0.0f, -1.2f) : Vec3(-6.3f + 1.4f * static_cast<float>(i), 0.0f, 0.0f);
        // Places run from x = -6.3 for index 0 to 6.3 for index 9, centred on the camera. The dead
        // entry has its own spot and comes last in the table; anywhere earlier it would leave a
        // gap in the row.
        c->GetTransform().SetPositionAndRotation(at, Euler(0.0f, act.yaw, 0.0f));
        c->AddComponent<LineupActor>(act);
        Label(*c, std::string(CharacterRoleName(act.role)) + ": " + act.label, 2.1f);
        // Pose 1 is the fists pose and needs no model. A character without a holder keeps its pose
        // but gets no weapon.
        if (act.upperPose >= 2) {
            if (Transform* holder = FindWeaponHolder(*c))
                BuildWeaponModel(scene, act.weapon, WeaponModelKind::World, holder);
        }
    }

    // The cars behind, turned to show their fronts and sides.
    struct CarSlot {
        CarModel model;
        Color paint;
        float x, yaw;
    };
    const CarSlot cars[] = {
        {CarModel::Hatchback, Color{0.85f, 0.2f, 0.15f, 1}, -8.0f, 140.0f},
        {CarModel::Sedan, Color{0.2f, 0.45f, 0.75f, 1}, -2.8f, 145.0f},
        {CarModel::Van, Color{0.92f, 0.9f, 0.86f, 1}, 2.6f, 150.0f},
        {CarModel::Police, Color{0.95f, 0.95f, 0.95f, 1}, 8.0f, 215.0f},
    };
    for (const CarSlot& slot : cars) {
        Object* car = BuildCar(scene, slot.model, slot.paint);
        car->GetTransform().SetPositionAndRotation(Vec3(slot.x, 0.0f, 6.5f), Euler(0.0f, slot.yaw, 0.0f));
        Label(*car, CarModelName(slot.model), 2.6f);
    }

    // Weapons on a low table in front, shown at twice their size, barrels to the right.
    Object* table = scene.CreateObject("WeaponTable");
    table->GetTransform().SetPosition(Vec3(0.0f, 0.0f, -3.6f));
    AddPart(*table, "Geo_Table", PartShape::Box, Vec3(0.0f, 0.15f, 0.0f), Vec3(8.6f, 0.3f, 0.9f),
            Color{0.36f, 0.27f, 0.2f, 1});
    struct Shown {
        WeaponModel weapon;
        float back, front;  // metres behind and ahead of the grip, at display size
    };
    const Shown shown[] = {{WeaponModel::Bat, 0.2f, 1.7f},
                           {WeaponModel::Pistol, 0.15f, 0.32f},
                           {WeaponModel::Shotgun, 0.8f, 1.45f},
                           {WeaponModel::TommyGun, 0.85f, 1.05f}};
    // The left edge of the free space on the table. Each weapon's grip goes its back length to the
    // right of it, then the cursor moves past the front plus a 0.35 m gap. The bat's grip lands at
    // -4.0 + 0.2 = -3.8 and the cursor at -1.75; the last front end is at 3.57, which leaves the
    // table's end for the fists.
    float cursor = -4.0f;
    for (const Shown& w : shown) {
        const float x = cursor + w.back;
        Object* model = BuildWeaponModel(scene, w.weapon, WeaponModelKind::World, &table->GetTransform());
        model->GetTransform().SetLocalPose(Vec3(x, 0.42f, 0.0f), Euler(0.0f, 90.0f, 0.0f));
        // The back and front lengths in the table already include this factor, so changing it
        // means changing them as well.
        model->GetTransform().SetLocalScale(Vec3(2.0f));
        Label(*model, WeaponModelName(w.weapon), 0.35f);
        cursor = x + w.front + 0.35f;
    }
    // The first-person fists as the player sees them, standing on the table's end.
    Object* fists =
        BuildWeaponModel(scene, WeaponModel::Fists, WeaponModelKind::View, &table->GetTransform());
    fists->GetTransform().SetLocalPose(Vec3(3.7f, 0.5f, 0.0f), Euler(0.0f, 160.0f, 0.0f));
    fists->GetTransform().SetLocalScale(Vec3(1.4f));
}

}  // namespace

void RegisterCharacterLineupScene() {
    SceneManager::Register("CharacterLineup", BuildLineup);
}

}  // namespace content
