// Contact and trigger calls: what arrives, when, to whom, and that handlers may destroy objects,
// disable colliders or change layers while calls are being delivered.
#include <functional>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/Core/Time.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/Collision.h"

using namespace engine;

namespace {

// Writes every contact and trigger call it gets as "<Call> <other object>".
class Recorder : public Component {
public:
    std::vector<std::string> lines;
    std::vector<std::string>* sink = nullptr;  // also written here (outlives the component)
    Collision lastEnter;
    std::function<void(const Collision&)> onCollisionEnter;
    std::function<void(Collider&)> onTriggerEnter;
    bool enterSawFixedStep = false;

    void OnCollisionEnter(const Collision& c) override {
        Note("CollisionEnter", c.GetObject());
        lastEnter = c;
        enterSawFixedStep = Time::InFixedStep();
        if (onCollisionEnter) onCollisionEnter(c);
    }
    void OnCollisionStay(const Collision& c) override { Note("CollisionStay", c.GetObject()); }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c.GetObject()); }
    void OnTriggerEnter(Collider& o) override {
        Note("TriggerEnter", &o.GetObject());
        if (onTriggerEnter) onTriggerEnter(o);
    }
    void OnTriggerStay(Collider& o) override { Note("TriggerStay", &o.GetObject()); }
    void OnTriggerExit(Collider& o) override { Note("TriggerExit", &o.GetObject()); }

    int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }

private:
    void Note(const char* call, Object* other) {
        std::string line = std::string(call) + " " + (other ? other->Name() : "?");
        if (sink) sink->push_back(GetObject().Name() + ": " + line);
        lines.push_back(std::move(line));
    }
};

class ContactTest : public physics_test::PhysicsFixture {};

TEST_F(ContactTest, LandingDeliversEnterStayExitToBothSidesAfterTheStep) {
    Object* ground = Ground();
    auto* groundLog = ground->AddComponent<Recorder>();
    Rigidbody* box = DynamicBox("Box", {0, 1.0f, 0}, Vec3(1.0f));
    auto* boxLog = box->GetObject().AddComponent<Recorder>();
    Steps(30);
    EXPECT_EQ(groundLog->Count("CollisionEnter Box"), 1);
    EXPECT_EQ(boxLog->Count("CollisionEnter Ground"), 1);
    EXPECT_GT(boxLog->Count("CollisionStay Ground"), 3);
    EXPECT_TRUE(boxLog->enterSawFixedStep);  // inside the fixed step, after the simulation
    // Seen from the box: the ground pushes up, and came at it upwards at the landing speed.
    const Collision& c = boxLog->lastEnter;
    EXPECT_EQ(c.collider.Get(), ground->GetComponent<Collider>());
    EXPECT_FALSE(c.rigidbody);
    EXPECT_EQ(c.thisCollider.Get(), box->GetObject().GetComponent<Collider>());
    ASSERT_GT(c.contactCount, 0);
    EXPECT_GT(c.GetContact(0).normal.y, 0.99f);
    EXPECT_NEAR(c.GetContact(0).point.y, 0.0f, 0.05f);
    EXPECT_GT(c.relativeVelocity.y, 2.0f);  // fell 0.5 m: about 3.1 m/s
    EXPECT_GT(c.impulse.y, 0.0f);
    // Seen from the ground, everything is mirrored.
    const Collision& g = groundLog->lastEnter;
    EXPECT_LT(g.GetContact(0).normal.y, -0.99f);
    EXPECT_LT(g.relativeVelocity.y, -2.0f);
    EXPECT_EQ(g.rigidbody.Get(), box);
    // Lifted away, the pair ends at the next step.
    box->GetTransform().SetPosition({0, 5, 0});
    Steps(1);
    EXPECT_EQ(boxLog->Count("CollisionExit Ground"), 1);
    EXPECT_EQ(groundLog->Count("CollisionExit Box"), 1);
}

TEST_F(ContactTest, HandlerMayDestroyTheOtherObject) {
    Object* ground = Ground();
    auto* groundLog = ground->AddComponent<Recorder>();
    Rigidbody* a = DynamicBox("A", {0, 0.55f, 0}, Vec3(1.0f));
    Rigidbody* b = DynamicBox("B", {3, 0.55f, 0}, Vec3(1.0f));
    std::vector<std::string> boxes;  // what the boxes heard, kept past their destruction
    a->GetObject().AddComponent<Recorder>()->sink = &boxes;
    b->GetObject().AddComponent<Recorder>()->sink = &boxes;
    Ref<Object> aRef(&a->GetObject());
    groundLog->onCollisionEnter = [](const Collision& c) { Destroy(c.GetObject()); };
    Steps(10);
    EXPECT_FALSE(aRef);
    EXPECT_EQ(GetScene().FindObject("B"), nullptr);
    // Each side heard its enter once (a destroyed object still gets the calls of its last step).
    EXPECT_EQ(groundLog->Count("CollisionEnter A"), 1);
    EXPECT_EQ(groundLog->Count("CollisionEnter B"), 1);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "A: CollisionEnter Ground"), 1);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "B: CollisionEnter Ground"), 1);
    // Nothing about the destroyed boxes afterwards, and the world is clean.
    size_t before = groundLog->lines.size();
    size_t heard = boxes.size();
    Steps(5);
    EXPECT_EQ(groundLog->lines.size(), before);
    EXPECT_EQ(boxes.size(), heard);
    EXPECT_EQ(World().ContactPairCount(), 0);
    EXPECT_EQ(World().BodyCount(), 0);
}

TEST_F(ContactTest, DisablingAColliderInAHandlerEndsItsPairs) {
    Object* ground = Ground();
    auto* groundLog = ground->AddComponent<Recorder>();
    Rigidbody* box = DynamicBox("Box", {0, 0.55f, 0}, Vec3(1.0f));
    auto* boxLog = box->GetObject().AddComponent<Recorder>();
    groundLog->onCollisionEnter = [](const Collision& c) { c.collider->SetEnabled(false); };
    Steps(10);
    EXPECT_EQ(groundLog->Count("CollisionEnter Box"), 1);
    EXPECT_EQ(groundLog->Count("CollisionExit Box"), 1);
    EXPECT_EQ(boxLog->Count("CollisionExit Ground"), 1);
    // With its only collider off the body falls through the ground.
    Steps(20);
    EXPECT_LT(box->GetTransform().Position().y, -0.5f);
}

TEST_F(ContactTest, LayerChangeInAHandlerTakesEffectAtTheNextStep) {
    constexpr int Ghost = 9;
    Physics::SetLayerCollision(0, Ghost, false);
    Object* ground = Ground();
    auto* groundLog = ground->AddComponent<Recorder>();
    Rigidbody* box = DynamicBox("Box", {0, 0.6f, 0}, Vec3(1.0f));
    groundLog->onCollisionEnter = [](const Collision& c) { c.GetObject()->SetLayer(9); };
    Steps(40);
    EXPECT_EQ(groundLog->Count("CollisionEnter Box"), 1);
    EXPECT_EQ(groundLog->Count("CollisionExit Box"), 1);
    EXPECT_LT(box->GetTransform().Position().y, -1.0f);  // no longer stopped by the ground
    // A body created on the ghost layer never touches the ground at all.
    Rigidbody* ghost = DynamicBox("Ghost", {5, 0.6f, 0}, Vec3(1.0f));
    ghost->GetObject().SetLayer(Ghost);
    Steps(30);
    EXPECT_EQ(groundLog->Count("CollisionEnter Ghost"), 0);
    EXPECT_LT(ghost->GetTransform().Position().y, -1.0f);
}

TEST_F(ContactTest, IgnoredPairStopsTouchingAndIsRestoredWithFreshContacts) {
    Object* ground = Ground();
    auto* groundLog = ground->AddComponent<Recorder>();
    Rigidbody* box = DynamicBox("Box", {0, 0.5f, 0}, Vec3(1.0f));
    Collider& g = *ground->GetComponent<Collider>();
    Collider& b = *box->GetObject().GetComponent<Collider>();
    Steps(20);
    ASSERT_EQ(groundLog->Count("CollisionEnter Box"), 1);
    Physics::IgnoreCollision(b, g, true);
    EXPECT_TRUE(Physics::GetIgnoreCollision(g, b));
    Steps(3);
    EXPECT_EQ(groundLog->Count("CollisionExit Box"), 1);
    EXPECT_LT(box->GetTransform().Position().y, 0.49f);  // sinking in
    Physics::IgnoreCollision(b, g, false);
    EXPECT_FALSE(Physics::GetIgnoreCollision(g, b));
    Steps(40);
    EXPECT_EQ(groundLog->Count("CollisionEnter Box"), 2);
    EXPECT_NEAR(box->GetTransform().Position().y, 0.5f, 0.02f);  // pushed back out, resting
}

TEST_F(ContactTest, TriggersSeeDynamicKinematicAndCharacterVisitors) {
    Object* zone = StaticBox("Zone", {0, 1, 0}, {2, 2, 2});
    zone->GetComponent<Collider>()->SetTrigger(true);
    auto* zoneLog = zone->AddComponent<Recorder>();

    Rigidbody* falling = DynamicSphere("Falling", {0, 4, 0}, 0.25f);
    Steps(60);  // falls through: a trigger stops nothing
    EXPECT_EQ(zoneLog->Count("TriggerEnter Falling"), 1);
    EXPECT_EQ(zoneLog->Count("TriggerExit Falling"), 1);
    EXPECT_LT(falling->GetTransform().Position().y, -2.0f);

    Rigidbody* platform = DynamicBox("Platform", {5, 1, 0}, {0.5f, 0.5f, 0.5f});
    platform->SetKinematic(true);
    auto* platformLog = platform->GetObject().AddComponent<Recorder>();
    for (int i = 0; i < 25; ++i) {  // kinematic: follows its transform through the zone
        platform->GetTransform().Translate({-0.4f, 0, 0});
        Steps(1);
    }
    EXPECT_EQ(zoneLog->Count("TriggerEnter Platform"), 1);
    EXPECT_GT(zoneLog->Count("TriggerStay Platform"), 0);
    EXPECT_EQ(zoneLog->Count("TriggerExit Platform"), 1);
    EXPECT_EQ(platformLog->Count("TriggerEnter Zone"), 1);  // both sides hear it

    Object* walker = Create("Walker");
    walker->GetTransform().SetPosition({-5, 0.2f, 0});
    auto* cc = walker->AddComponent<CharacterController>();
    for (int i = 0; i < 5; ++i) {
        cc->Move({1.0f, 0, 0});
        Steps(1);
    }
    EXPECT_EQ(zoneLog->Count("TriggerEnter Walker"), 1);
}

TEST_F(ContactTest, ChildCollidersReportToTheirObjectAndToTheBodyObject) {
    Ground();
    Object* car = Create("Car");
    car->GetTransform().SetPosition({0, 1.5f, 0});
    auto* carLog = car->AddComponent<Recorder>();
    Object* chassis = Create("Chassis", &car->GetTransform());
    chassis->GetTransform().SetLocalPosition({0, -0.5f, 0});
    chassis->AddComponent<BoxCollider>(Vec3(2, 0.5f, 4));
    auto* chassisLog = chassis->AddComponent<Recorder>();
    Object* hitbox = Create("Hitbox", &car->GetTransform());
    hitbox->AddComponent<BoxCollider>(Vec3(3, 2, 5))->SetTrigger(true);
    auto* hitboxLog = hitbox->AddComponent<Recorder>();
    car->AddComponent<Rigidbody>()->SetMass(1000);
    Object* post = StaticBox("Post", {0, 0.2f, 2.2f}, {0.3f, 0.3f, 0.3f});
    (void)post;
    Steps(40);
    EXPECT_EQ(chassisLog->Count("CollisionEnter Ground"), 1);
    EXPECT_EQ(carLog->Count("CollisionEnter Ground"), 1);
    EXPECT_EQ(hitboxLog->Count("TriggerEnter Post"), 1);  // the riding trigger sees static colliders
    EXPECT_EQ(carLog->Count("TriggerEnter Post"), 1);
    EXPECT_EQ(hitboxLog->Count("TriggerEnter Chassis"), 0);  // never its own body
    EXPECT_EQ(hitboxLog->Count("TriggerEnter Ground"), 1);
    // The trigger did not hold the car up: the chassis rests on the ground.
    EXPECT_NEAR(car->GetTransform().Position().y, 0.5f + 0.25f, 0.03f);
    EXPECT_EQ(chassis->GetComponent<Collider>()->AttachedRigidbody(), car->GetComponent<Rigidbody>());
    EXPECT_EQ(hitbox->GetComponent<Collider>()->AttachedRigidbody(), car->GetComponent<Rigidbody>());
}

TEST_F(ContactTest, MatrixChangeAppliesToExistingContacts) {
    constexpr int Props = 12;
    Object* ground = Ground();
    Rigidbody* box = DynamicBox("Box", {0, 0.5f, 0}, Vec3(1.0f));
    box->GetObject().SetLayer(Props);
    Steps(10);
    EXPECT_NEAR(box->GetTransform().Position().y, 0.5f, 0.02f);
    Physics::SetLayerCollision(Props, ground->Layer(), false);
    EXPECT_FALSE(Physics::GetLayerCollision(ground->Layer(), Props));
    EXPECT_EQ(Physics::LayerCollisionMask(Props) & 1, 0);
    Steps(30);
    EXPECT_LT(box->GetTransform().Position().y, -1.0f);
}

}  // namespace
