/*
 * Drives a pedestrian's ragdoll through its cycle in a stepped scene: knocked limp, at rest,
 * rising, in control again, or dead for good. Each test calls Make() for a navigation mesh and one
 * NPC, then EnableRagdoll(), then steps the scene and checks the controller's state. With no
 * gravity on the bones, a test decides when the body is at rest by zeroing its velocities, or
 * keeps it moving by spinning it before each step. The pointers Make() fills go stale when the
 * scene is torn down.
 */
#include <memory>
#include <string>

#include "engine/Animation/Animator.h"
#include "engine/Animation/AnimatorController.h"
#include "engine/Core/Log.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Navigation/NavMeshSource.h"
#include "engine/Navigation/NavMeshSurface.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CapsuleCollider.h"
#include "engine/Physics/LayerMask.h"
#include "engine/Physics/Rigidbody.h"
#include "game/Core/Damage/Health.h"
#include "game/Core/Physics/RagdollController.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/Pedestrians/NpcRagdollController.h"
#include "game/NPC/Pedestrians/PedestrianController.h"
#include "game/Core/StimulusBus.h"
#include "support/SceneFixture.h"

using engine::Vec3;
using game::DamageInfo;
using game::NpcRagdollController;

namespace {

// The NPC is built on layer 9, and a reset must bring its objects back there. The controller looks
// the ragdoll layers up by name, so 15 and 16 have to be named before it needs them.
constexpr int CharacterLayer = 9;
constexpr int RagdollLayer = 15;
constexpr int RagdollLightLayer = 16;

// An NPC on a flat navigation mesh 40 m wide: a standing capsule, an agent, health and a
// pedestrian brain on the root; under "Model" (animator with the get-up triggers) a hips body
// with a head and two shoulders on it, without gravity so a test decides when it is at rest.
class NpcRagdollTest : public testing_support::SceneFixture {
protected:
    // Two tests also call this once per case, the first time on top of the scene the framework
    // already set up, so it has to bear being run twice in a row.
    void SetUp() override {
        SceneFixture::SetUp();
        game::StimulusBus::ResetDomainState();
        engine::LayerMask::SetLayerName(RagdollLayer, "Ragdoll");
        engine::LayerMask::SetLayerName(RagdollLightLayer, "RagdollLight");
    }
    void TearDown() override {
        SceneFixture::TearDown();
        engine::LayerMask::ResetNames();
        game::StimulusBus::ResetDomainState();
    }

    static std::shared_ptr<engine::AnimatorController> Controller() {
        auto c = std::make_shared<engine::AnimatorController>("Npc");
        c->SetBones({"mixamorig:Hips"});
        c->AddTrigger("GetUpFaceUp");
        c->AddTrigger("GetUpFaceDown");
        c->AddLayer("Base Layer").AddState("Idle", [](engine::PoseContext&) {});
        EXPECT_TRUE(c->Compile());
        return c;
    }

    void BuildGround() {
        Create("Ground")->AddComponent<engine::NavMeshSource>()->SetBox({0, -0.1f, 0}, {40, 0.2f, 40}, 0);
        auto* surface = Create("Nav")->AddComponent<engine::NavMeshSurface>();
        surface->settings.tileSize = 16.0f;
        surface->settings.threads = 2;
        // The mesh has to exist before Make() adds the agent, or the agent would find nothing to
        // stand on.
        Step();
    }

    engine::Object* Bone(const char* name, engine::Transform& parent, const Vec3& local) {
        engine::Object* o = Create(name, &parent);
        o->SetLayer(CharacterLayer);
        o->GetTransform().SetLocalPosition(local);
        auto* b = o->AddComponent<engine::Rigidbody>();
        b->SetKinematic(true);
        b->SetUseGravity(false);
        o->AddComponent<engine::BoxCollider>(Vec3(0.2f))->SetEnabled(false);
        return o;
    }

    NpcRagdollController* Make(bool withBrain = true) {
        BuildGround();
        npc = Create("Npc");
        // Kept inactive while it is put together, so that the components start with the bones and
        // the two log flags already in place.
        npc->SetActive(false);
        npc->SetLayer(CharacterLayer);
        capsule = npc->AddComponent<engine::CapsuleCollider>(0.3f, 1.8f, engine::CapsuleCollider::Y, Vec3(0, 0.9f, 0));
        agent = npc->AddComponent<engine::NavMeshAgent>();
        npc->AddComponent<game::Health>();
        health = npc->AddComponent<game::NpcHealth>();
        if (withBrain) brain = npc->AddComponent<game::PedestrianController>();
        model = Create("Model", &npc->GetTransform());
        model->SetLayer(CharacterLayer);
        model->AddComponent<engine::Animator>(Controller());
        hips = Bone("mixamorig:Hips", model->GetTransform(), {0, 0.9f, 0});
        Bone("mixamorig:Head", hips->GetTransform(), {0, 0.7f, 0});
        Bone("mixamorig:LeftShoulder", hips->GetTransform(), {-0.2f, 0.5f, 0});
        Bone("mixamorig:RightShoulder", hips->GetTransform(), {0.2f, 0.5f, 0});
        body = model->AddComponent<game::RagdollController>();
        auto* r = npc->AddComponent<NpcRagdollController>();
        r->logGetUp = true;
        r->logMissingBones = false;
        npc->SetActive(true);
        Step();
        return r;
    }

    static DamageInfo Knock(float impulse = 3.0f) {
        DamageInfo hit;
        hit.amount = 1.0f;
        hit.hitNormal = {1, 0, 0};
        hit.impulse = impulse;
        return hit;
    }

    // Turning counts as movement too, as the rolling test shows, so both velocities have to be
    // zero before the body is at rest. There is no gravity to set it going again.
    void StopBody() {
        for (auto& b : body->Bodies()) {
            b->SetVelocity(Vec3(0.0f));
            b->SetAngularVelocity(Vec3(0.0f));
        }
    }
    void Spin() {
        for (auto& b : body->Bodies()) b->SetAngularVelocity({0, 8.0f, 0});
    }

    engine::Object* npc = nullptr;
    engine::Object* model = nullptr;
    engine::Object* hips = nullptr;
    engine::CapsuleCollider* capsule = nullptr;
    engine::NavMeshAgent* agent = nullptr;
    game::NpcHealth* health = nullptr;
    game::PedestrianController* brain = nullptr;
    game::RagdollController* body = nullptr;
};

TEST_F(NpcRagdollTest, AKnockDownGoesLimpApartFromTheNpcOnTheRagdollLayersAndIsUndoneByAReset) {
    NpcRagdollController* r = Make();
    ASSERT_TRUE(agent->IsOnNavMesh());
    // Taken up after creation, like a weapon in the hand.
    engine::Object* gun = Create("Gun", &hips->GetTransform());
    // The gun has no Rigidbody and must land on the light layer like the model, while the hips,
    // which have one, go to Ragdoll. It also shows that objects added after the start are covered.
    gun->SetLayer(CharacterLayer);

    // The second argument tells a death from a knock-down: false leaves the recovery running, true
    // rules it out.
    r->EnableRagdoll(Knock(), false);
    EXPECT_TRUE(r->IsRagdoll());
    EXPECT_TRUE(r->IsIncapacitated());
    EXPECT_TRUE(r->IsRecovering());
    EXPECT_EQ(model->GetTransform().Parent(), nullptr);  // the body lies apart
    EXPECT_FALSE(brain->Enabled());
    EXPECT_FALSE(agent->Enabled());
    EXPECT_FALSE(capsule->Enabled());
    EXPECT_EQ(hips->Layer(), RagdollLayer);
    EXPECT_EQ(gun->Layer(), RagdollLightLayer);
    EXPECT_EQ(model->Layer(), RagdollLightLayer);
    EXPECT_GT(hips->GetComponent<engine::Rigidbody>()->Velocity().x, 0.0f);  // pushed by the hit

    Step(10);
    r->ResetRagdoll();
    EXPECT_FALSE(r->IsIncapacitated());
    EXPECT_FALSE(r->IsRecovering());
    EXPECT_EQ(model->GetTransform().Parent(), &npc->GetTransform());
    EXPECT_EQ(hips->GetTransform().LocalPosition(), Vec3(0, 0.9f, 0));
    EXPECT_TRUE(brain->Enabled());
    EXPECT_TRUE(agent->Enabled());
    EXPECT_TRUE(capsule->Enabled());
    for (engine::Object* o : {hips, gun, model}) EXPECT_EQ(o->Layer(), CharacterLayer) << o->Name();
}

TEST_F(NpcRagdollTest, ABodyAtRestAfterOneSecondGetsUpThenAndHandsBackControl) {
    NpcRagdollController* r = Make();
    int recovered = 0;
    r->Recovered.Subscribe([&] { ++recovered; });
    r->EnableRagdoll(Knock(), false);
    // The push is still carrying the body, so it stays limp. Once stopped, three frames, 0.05 s at
    // 60 a second, must be enough for it to start rising.
    StepSeconds(0.98f);
    EXPECT_TRUE(r->IsRagdoll());
    StopBody();
    Step(3);
    EXPECT_FALSE(r->IsRagdoll());
    EXPECT_TRUE(r->IsGettingUp());
    EXPECT_TRUE(r->IsIncapacitated());
    EXPECT_FALSE(brain->Enabled());  // still rising
    // The root stands where the hips lay, on the mesh.
    const Vec3 hipsAt = hips->GetTransform().Position();
    // The model was detached, so the root stayed behind while the body drifted. It has to be
    // brought back under the hips, or the brain would resume away from the figure.
    EXPECT_LT(glm::length(engine::Horizontal(npc->GetTransform().Position() - hipsAt)), 0.05f);

    // Still rising after 1.5 s and done 0.2 s later: with the three frames above, the rise lasts
    // between 1.5 and 1.75 s.
    StepSeconds(1.5f);
    EXPECT_TRUE(r->IsGettingUp());
    StepSeconds(0.2f);
    EXPECT_FALSE(r->IsIncapacitated());
    EXPECT_TRUE(brain->Enabled());
    EXPECT_EQ(recovered, 1);
    EXPECT_EQ(r->GetUpCount(), 1);
}

TEST_F(NpcRagdollTest, ABodyThatKeepsRollingGetsUpAfterTheLongestWait) {
    NpcRagdollController* r = Make();
    r->EnableRagdoll(Knock(), false);
    // 5.4 * 60 = 324 frames in which the body must stay limp. The second loop allows ten more, so
    // the longest wait ends between 5.4 s and about 5.57 s.
    for (int f = 0; f < static_cast<int>(5.4f * 60.0f); ++f) {
        Spin();
        Step();
        ASSERT_TRUE(r->IsRagdoll()) << "frame " << f;
    }
    for (int f = 0; f < 10 && r->IsRagdoll(); ++f) {
        Spin();
        Step();
    }
    EXPECT_FALSE(r->IsRagdoll());
    EXPECT_TRUE(r->IsGettingUp());
}

TEST_F(NpcRagdollTest, TheGetUpFollowsWhetherTheBodyLiesOnItsBackOrItsFront) {
    struct Case {
        float pitch;  // of the hips as they lie: -90 turns the front up
        const char* line;
    };
    for (const Case& c : {Case{-90.0f, "GetUp faceUp=true trigger=GetUpFaceUp"},
                          Case{90.0f, "GetUp faceUp=false trigger=GetUpFaceDown"}}) {
        SCOPED_TRACE(c.line);
        SetUp();
        NpcRagdollController* r = Make();
        engine::LogCapture log;
        r->EnableRagdoll(Knock(), false);
        StopBody();
        hips->GetTransform().SetRotation(engine::Euler(c.pitch, 0.0f, 0.0f));
        // A pitch of -90 makes the right side true, so the body must count as face up and later
        // use GetUpFaceUp; 90 gives false and GetUpFaceDown.
        EXPECT_EQ(r->ComputeFaceUp(), c.pitch < 0.0f);
        StepSeconds(0.5f);
        EXPECT_TRUE(r->IsGettingUp());
        EXPECT_TRUE(log.Contains(c.line));
        TearDown();
    }
}

TEST_F(NpcRagdollTest, TheDeadNeverGetUpEvenWhenKilledWhileRising) {
    NpcRagdollController* r = Make();
    r->EnableRagdoll(Knock(), false);
    StopBody();
    StepSeconds(0.5f);
    ASSERT_TRUE(r->IsGettingUp());

    // Killed while rising: limp again at once, for good.
    health->GetHealth()->ApplyDamage(1000.0f);
    ASSERT_TRUE(health->IsDead());
    EXPECT_TRUE(r->IsRagdoll());
    EXPECT_FALSE(r->IsGettingUp());
    EXPECT_FALSE(r->IsRecovering());
    // Longer than the wait of about 5.5 s that raises even a rolling body. The count of 1 is the
    // rise before the death.
    StepSeconds(8.0f);
    EXPECT_TRUE(r->IsRagdoll());
    EXPECT_EQ(r->GetUpCount(), 1);
}

TEST_F(NpcRagdollTest, TheStandUpPointIsOnTheMeshNearTheHipsOrWhereTheHipsLie) {
    struct Case {
        float x;       // where the hips lie; the walkable mesh ends about half a metre before 20
        float standX;  // where the root stands
    };
    // On the mesh, within 2 m of the hips, else within 12, else where they lie.
    for (const Case& c : {Case{10.0f, 10.0f}, Case{21.0f, 19.5f}, Case{27.0f, 19.5f}, Case{40.0f, 40.0f}}) {
        SCOPED_TRACE(c.x);
        SetUp();
        NpcRagdollController* r = Make();
        r->EnableRagdoll(Knock(), false);
        StopBody();
        // The mesh ends near 19.5. Hips at 21 are 1.5 m off, within 2; at 27 they are 7.5 m off,
        // within 12; at 40 they are 20.5 m off, so the root stands at 40, off the mesh.
        hips->GetTransform().SetPosition({c.x, 0.15f, 0.0f});
        StepSeconds(0.5f);
        ASSERT_TRUE(r->IsGettingUp());
        EXPECT_NEAR(npc->GetTransform().Position().x, c.standX, 0.5f);
        TearDown();
    }
}

TEST_F(NpcRagdollTest, WithoutTheGetUpAnimationControlReturnsAtTheReset) {
    NpcRagdollController* r = Make();
    r->playGetUpAnimation = false;
    int recovered = 0;
    r->Recovered.Subscribe([&] { ++recovered; });
    r->EnableRagdoll(Knock(), false);
    StopBody();
    StepSeconds(0.5f);
    EXPECT_FALSE(r->IsIncapacitated());
    EXPECT_TRUE(brain->Enabled());
    // Recovered belongs to the animated rise and must stay silent here. Two more seconds outlast a
    // rise of up to 1.75 s, so a late event would be caught.
    StepSeconds(2.0f);
    EXPECT_EQ(recovered, 0);
}

TEST_F(NpcRagdollTest, WithoutTheRagdollLayerNoLayerChanges) {
    // Takes back the names SetUp() gave, before Make() builds the controller. The capture also
    // starts before Make(), so the message is caught whether it comes at the start or at the
    // knock-down.
    engine::LayerMask::ResetNames();
    engine::LogCapture log;
    NpcRagdollController* r = Make();
    r->EnableRagdoll(Knock(), true);
    EXPECT_TRUE(log.Contains("Ragdoll layer not found: Ragdoll"));
    EXPECT_TRUE(r->IsRagdoll());
    EXPECT_EQ(hips->Layer(), CharacterLayer);
    EXPECT_EQ(model->Layer(), CharacterLayer);
    EXPECT_FALSE(r->IsRecovering());  // a death: no recovery
}

TEST_F(NpcRagdollTest, ADestroyedNpcTakesItsLimpBodyWithIt) {
    NpcRagdollController* r = Make();
    r->EnableRagdoll(Knock(), true);
    // While limp the model is no longer a child of the NPC, so it does not go with its parent; the
    // controller has to remove it. The Ref turns empty once the object is gone, where the raw
    // pointer would dangle.
    engine::Ref<engine::Object> lying(model);
    engine::Destroy(npc);
    Step(2);
    EXPECT_FALSE(lying.Get());
}

}  // namespace
