/*
 * Takes an NPC from animated to limp and back. EnableRagdoll records the upright state, hands the
 * body to physics and switches off what drives the standing NPC; unless it is a death,
 * RecoveryRoutine waits for the body to settle, moves the root to it, resets everything and starts
 * the get-up. How the body lies must be read before ResetRagdoll, which puts the bones back into
 * their rest pose. bodyDetached_ and limpLayersApplied_ record what is still to be undone, and a
 * routine handle of 0 means that routine is not running.
 */
#include "game/NPC/Pedestrians/NpcRagdollController.h"

#include <algorithm>

#include "engine/Animation/Animator.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Navigation/NavMeshAgent.h"
#include "engine/Physics/CapsuleCollider.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/LayerMask.h"
#include "engine/Physics/Rigidbody.h"
#include "game/Core/Physics/RagdollController.h"
#include "game/NPC/NpcHealth.h"
#include "game/NPC/Pedestrians/PedestrianAnimator.h"
#include "game/NPC/Pedestrians/PedestrianController.h"

namespace game {

namespace {

using engine::Vec3;

constexpr const char* Tag = "NpcRagdollController";

float Finite(float v, float fallback) { return engine::IsFinite(v) ? v : fallback; }

// Depth-first, the root itself included.
engine::Object* FindDescendant(engine::Object& root, const std::string& name) {
    engine::Object* found = nullptr;
    root.VisitSubtree(true, [&](const engine::Object& o) {
        // The visit hands out const objects; the cast gives back the access the caller already had
        // through its non-const root.
        if (o.Name() == name) found = const_cast<engine::Object*>(&o);
        return found == nullptr;
    });
    return found;
}

// The first bone name that contains the token, else the token itself.
std::string BoneNameWith(const std::vector<std::string>& names, const std::string& token) {
    // List order decides between several matches. "Head" finds "mixamorig:Head" in the default
    // list; when nothing matches, the bare token still lets a rig without prefixes be searched.
    for (const std::string& n : names) {
        if (n.find(token) != std::string::npos) return n;
    }
    return token;
}

// An empty string counts as blank, since all_of holds for an empty range. The unsigned char
// matters: isspace is undefined for negative char values.
bool Blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

// The hips must stay first: Awake and CacheHipsOffset take the front of the bone list as the name
// of the hips.
std::vector<std::string> NpcRagdollController::DefaultBoneNames() {
    return {"mixamorig:Hips",         "mixamorig:Spine",       "mixamorig:Spine1",     "mixamorig:Spine2",
            "mixamorig:Neck",         "mixamorig:Head",        "mixamorig:LeftShoulder", "mixamorig:LeftArm",
            "mixamorig:LeftForeArm",  "mixamorig:LeftHand",    "mixamorig:RightShoulder", "mixamorig:RightArm",
            "mixamorig:RightForeArm", "mixamorig:RightHand",   "mixamorig:LeftUpLeg",  "mixamorig:LeftLeg",
            "mixamorig:LeftFoot",     "mixamorig:RightUpLeg",  "mixamorig:RightLeg",   "mixamorig:RightFoot"};
}

// ---------------------------------------------------------------------------------------------
// Creation

void NpcRagdollController::Awake() {
    // References already set are kept; the searches fill only the empty ones.
    if (!ragdoll) ragdoll = GetComponentInChildren<RagdollController>(true);
    if (!brain) brain = GetComponent<PedestrianController>();
    if (!agent) agent = GetComponent<engine::NavMeshAgent>();
    if (!animatorDriver) animatorDriver = GetComponentInChildren<PedestrianAnimator>(true);
    if (!animator) animator = GetComponentInChildren<engine::Animator>(true);
    health_ = GetComponent<NpcHealth>();
    if (!standingCollider) {
        if (auto* cc = GetComponent<engine::CharacterController>()) {
            standingCollider = cc;
        } else {
            engine::Object* body = Body();
            for (engine::CapsuleCollider* c : GetComponentsInChildren<engine::CapsuleCollider>(true)) {
                // Capsules below the ragdoll body belong to its limbs; taking one as the standing
                // collider would switch that limb's collision off just when the body goes limp.
                // When the body is the NPC's own object the test is left out, as it would rule out
                // every capsule beneath it.
                if (body && body != &GetObject() && c->GetTransform().IsChildOf(&body->GetTransform())) continue;
                standingCollider = c;
                break;
            }
        }
    }

    // A profile overrides the values set on the component, except that an empty bone list keeps
    // the component's own.
    if (const NpcRagdollProfile* p = ragdollProfile.get()) {
        ragdollLayerName = p->ragdollLayerName;
        ragdollLightLayerName = p->ragdollLightLayerName;
        detachRagdollWhileActive = p->detachRagdollWhileActive;
        recoverDelay = p->recoverDelay;
        recoverMinTime = p->recoverMinTime;
        recoverStillVelocity = p->recoverStillVelocity;
        recoverStillAngularVelocity = p->recoverStillAngularVelocity;
        recoverNavmeshSnapDistance = p->recoverNavmeshSnapDistance;
        playGetUpAnimation = p->playGetUpAnimation;
        getUpFaceUpTrigger = p->getUpFaceUpTrigger;
        getUpFaceDownTrigger = p->getUpFaceDownTrigger;
        getUpDuration = p->getUpDuration;
        if (!p->boneNames.empty()) boneNames = p->boneNames;
    }
    // Computed after the profile is copied, because the snap distance may come from it. The wide
    // search is never smaller than the near one: a snap of 15 raises a fallback of 12 to 15.
    recoverNavmeshFallbackDistance =
        std::max(Finite(recoverNavmeshFallbackDistance, 12.0f), Finite(recoverNavmeshSnapDistance, 2.0f));

    // These snapshots describe the NPC standing with its body attached, and everything that later
    // undoes the limp state relies on them.
    SnapshotLayers();
    CacheHipsOffset();
    CacheBodyPlacement();
    CacheRestPose();

    // The reference bones for reading how the body lies; found now, while the body is attached.
    const std::string hipsName = !boneNames.empty() && !Blank(boneNames.front()) ? boneNames.front() : "Hips";
    auto find = [&](const std::string& name) -> engine::Object* { return FindDescendant(GetObject(), name); };
    // CacheHipsOffset has normally found the hips already; it returns early while the NPC is limp,
    // and then this search fills the gap.
    if (!hips_) hips_ = find(hipsName);
    head_ = find(BoneNameWith(boneNames, "Head"));
    leftShoulder_ = find(BoneNameWith(boneNames, "LeftShoulder"));
    rightShoulder_ = find(BoneNameWith(boneNames, "RightShoulder"));
    leftUpLeg_ = find(BoneNameWith(boneNames, "LeftUpLeg"));
    rightUpLeg_ = find(BoneNameWith(boneNames, "RightUpLeg"));
}

void NpcRagdollController::OnEnable() {
    // OnDisable clears only the routine state, so an NPC switched off while limp still has its
    // body apart, its limp layers and its disabled parts. The reset puts all of that back.
    if (resetOnEnable) ResetRagdoll();
}

void NpcRagdollController::OnDisable() {
    // Routines stop with the component; the flags must not claim otherwise.
    recoveryRoutine_ = 0;
    getUpRoutine_ = 0;
    isGettingUp_ = false;
}

void NpcRagdollController::OnDestroy() {
    // A body lying apart from its NPC goes with it (reparenting here would upset the teardown).
    if (!bodyDetached_) return;
    // A body whose destruction is already requested is left alone, so it is not destroyed twice.
    if (engine::Object* body = Body(); body && !body->IsDestroyRequested()) engine::Destroy(body);
}

// The object that carries the RagdollController. It can be the NPC's own object, which is why
// callers compare it with GetObject() before unparenting it or storing its placement.
engine::Object* NpcRagdollController::Body() const {
    RagdollController* r = ragdoll.Get();
    return r ? &r->GetObject() : nullptr;
}

engine::Transform* NpcRagdollController::Hips() const {
    engine::Object* h = hips_.Get();
    return h ? &h->GetTransform() : nullptr;
}

void NpcRagdollController::CacheHipsOffset() {
    // A limp body would give the offset of a lying pose, so the last upright one is kept.
    if (IsRagdoll()) return;
    const std::string hipsName = !boneNames.empty() && !Blank(boneNames.front()) ? boneNames.front() : "Hips";
    engine::Object* h = FindDescendant(GetObject(), hipsName);
    if (h) hips_ = h;
    // Where the hips sit relative to the root while upright; MoveRootToBody works back from the
    // hips to the root with it. Without a hips bone, 0.9 above the root is assumed.
    hipsRootLocalAtRest_ = h ? GetTransform().InverseTransformPoint(h->GetTransform().Position()) : Vec3(0.0f, 0.9f, 0.0f);
}

void NpcRagdollController::CacheBodyPlacement() {
    engine::Object* body = Body();
    // A detached body has no parent to remember, and storing that would overwrite the placement
    // ReattachBody needs.
    if (!body || body == &GetObject() || bodyDetached_) return;
    engine::Transform& t = body->GetTransform();
    bodyParent_ = t.Parent() ? &t.Parent()->GetObject() : nullptr;
    bodyLocalPosition_ = t.LocalPosition();
    bodyLocalRotation_ = t.LocalRotation();
}

void NpcRagdollController::CacheRestPose() {
    restPose_.clear();
    engine::Object* root = modelRoot.Get();
    if (!root) {
        if (engine::Object* model = GetObject().FindChild("Model")) {
            engine::Transform& mt = model->GetTransform();
            // The first child of "Model" is taken as the root of the bones, or "Model" itself when
            // it has no children.
            root = mt.ChildCount() > 0 ? &mt.GetChild(0)->GetObject() : model;
            modelRoot = root;
        }
    }
    if (!root) {
        // The rest pose stays empty here, so ResetRagdoll will leave the bones as they are.
        engine::Log::Warning(Tag, "CacheTPose: modelRoot not set/found.");
        return;
    }
    for (const std::string& name : boneNames) {
        engine::Object* bone = FindDescendant(*root, name);
        if (!bone) {
            if (logMissingBones) engine::Log::Warning(Tag, "CacheTPose: bone not found: " + name);
            continue;
        }
        // Stored relative to each bone's parent, so the pose still fits after the root has moved
        // elsewhere.
        const engine::Transform& t = bone->GetTransform();
        restPose_.push_back({bone, t.LocalPosition(), t.LocalRotation(), t.LocalScale()});
    }
}

// ---------------------------------------------------------------------------------------------
// Layers

void NpcRagdollController::SnapshotLayers() {
    originalLayers_.clear();
    auto remember = [&](engine::Object& root) {
        // Each object's layer is stored separately, because parts of one NPC may lie on different
        // layers.
        root.VisitSubtree(true, [&](const engine::Object& o) {
            originalLayers_.emplace_back(const_cast<engine::Object*>(&o), o.Layer());
            return true;
        });
    };
    remember(GetObject());
    // A body lying apart is no longer below the NPC.
    if (engine::Object* body = Body(); body && bodyDetached_) remember(*body);
}

void NpcRagdollController::ApplyLimpLayers() {
    if (originalLayers_.empty()) SnapshotLayers();
    const int ragdollLayer = engine::LayerMask::NameToLayer(ragdollLayerName);
    // Returns before any layer is changed and with limpLayersApplied_ still false, so ResetRagdoll
    // has nothing to restore. A missing light layer is milder and falls back to layer 0.
    if (ragdollLayer < 0) {
        engine::Log::Warning(Tag, "Ragdoll layer not found: " + ragdollLayerName);
        return;
    }
    int light = engine::LayerMask::NameToLayer(ragdollLightLayerName);
    if (light < 0) {
        engine::Log::Warning(Tag, "Default layer not found: " + ragdollLightLayerName + " (fallback to Default)");
        light = 0;
    }
    engine::Object* root = nullptr;
    if (RagdollController* r = ragdoll.Get()) root = &r->RagdollRoot().GetObject();
    if (!root) root = &GetObject();
    engine::Object* hips = Hips() ? &Hips()->GetObject() : nullptr;
    root->VisitSubtree(true, [&](const engine::Object& o) {
        auto& obj = const_cast<engine::Object&>(o);
        // Only the hips go on the ragdoll layer and every other part on the light one. Without
        // hips the comparison matches nothing and all parts become light.
        obj.SetLayer(&obj == hips ? ragdollLayer : light);
        return true;
    });
    limpLayersApplied_ = true;
}

void NpcRagdollController::RestoreLayers() {
    for (auto& [ref, layer] : originalLayers_) {
        // Objects destroyed since the snapshot give null and are skipped.
        if (engine::Object* o = ref.Get()) o->SetLayer(layer);
    }
    limpLayersApplied_ = false;
}

// ---------------------------------------------------------------------------------------------
// Going limp

bool NpcRagdollController::IsRagdoll() const {
    const RagdollController* r = ragdoll.Get();
    return r && r->IsRagdoll();
}

void NpcRagdollController::EnableRagdoll(const DamageInfo& info, bool isDeath) {
    // A knock-down may arrive during a get-up; its routine must not switch the brain back on while
    // the body is limp.
    StopGetUp();
    // Refreshed only while the body is still animated: on a second hit the bones and the parent no
    // longer describe the upright NPC.
    if (!IsRagdoll()) {
        CacheHipsOffset();
        CacheBodyPlacement();
    }
    // What the NPC carries now (a weapon taken up since creation) gets its own layer back later.
    if (!limpLayersApplied_) SnapshotLayers();
    lastFaceUp_ = true;

    if (RagdollController* r = ragdoll.Get()) {
        engine::Object* body = Body();
        if (detachRagdollWhileActive && body && body != &GetObject() && !bodyDetached_) {
            body->GetTransform().SetParent(nullptr, true);
            // Set together with the unparenting, since ReattachBody and OnDestroy go by this flag
            // alone to know that the body lies apart.
            bodyDetached_ = true;
        }
        r->EnableRagdoll(info);
    }
    ApplyLimpLayers();

    if (disableBrainOnRagdoll) SetBrainEnabled(false);
    if (engine::NavMeshAgent* a = agent.Get(); a && disableAgentOnRagdoll) a->SetEnabled(false);
    // Unlike the brain and the agent this has no switch: the collider would otherwise stay upright
    // at the place where the NPC fell.
    if (engine::Collider* c = standingCollider.Get()) c->SetEnabled(false);
    if (PedestrianAnimator* d = animatorDriver.Get()) d->SetDead(isDeath);

    // A death also cancels the recovery that an earlier, survivable hit may have started.
    if (isDeath || !recoverAfterHit) {
        StopRecovery();
    } else {
        // A second knock-down restarts the wait.
        StopRecovery();
        recoveryRoutine_ = StartRoutine(RecoveryRoutine());
    }
}

// For a death that keeps the body animated: brain and agent go off whatever the disable-on-ragdoll
// switches say, and the standing collider stays as it is.
void NpcRagdollController::StopOnDeathNoRagdoll() {
    StopRecovery();
    SetBrainEnabled(false);
    if (engine::NavMeshAgent* a = agent.Get()) a->SetEnabled(false);
    if (PedestrianAnimator* d = animatorDriver.Get()) d->SetDead(true);
}

void NpcRagdollController::SetBrainEnabled(bool on) {
    if (PedestrianController* b = brain.Get()) b->SetEnabled(on);
}

// Ends a get-up early without raising Recovered, which only a get-up that runs to its end does.
void NpcRagdollController::StopGetUp() {
    if (getUpRoutine_) StopRoutine(getUpRoutine_);
    getUpRoutine_ = 0;
    isGettingUp_ = false;
}

void NpcRagdollController::StopRecovery() {
    if (recoveryRoutine_) StopRoutine(recoveryRoutine_);
    recoveryRoutine_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Recovery

bool NpcRagdollController::IsBodyAtRest() const {
    const RagdollController* r = ragdoll.Get();
    // With no ragdoll there is nothing to wait for. Otherwise one body moving or turning too fast
    // is enough to say the NPC is not at rest.
    if (!r) return true;
    const float still = Finite(recoverStillVelocity, 0.25f);
    const float turn = Finite(recoverStillAngularVelocity, 5.0f);
    for (const auto& ref : r->Bodies()) {
        const engine::Rigidbody* b = ref.Get();
        if (!b) continue;
        if (glm::length(b->Velocity()) > still || glm::length(b->AngularVelocity()) > turn) return false;
    }
    return true;
}

engine::Routine NpcRagdollController::RecoveryRoutine() {
    const float minTime = std::max(Finite(recoverMinTime, 0.35f), 0.0f);
    // The longest wait is never below the shortest one, so a small recoverDelay cannot cut minTime
    // short.
    const float maxWait = std::max(Finite(recoverDelay, 5.5f), minTime);
    float t = 0.0f;
    // With 0.35 and 5.5, a body that lies still from the start is released at about 0.35 s, one
    // that settles at 1.2 s then, and one that keeps twitching at 5.5 s.
    while (t < maxWait && (t < minTime || !IsBodyAtRest())) {
        co_await engine::NextFrame{};
        t += engine::Time::DeltaTime();
    }
    // Cleared before ResetRagdoll, whose StopRecovery would otherwise stop the very routine that
    // is running and StartGetUp would not be reached.
    recoveryRoutine_ = 0;
    // Dead bodies never get up.
    if (const NpcHealth* h = health_.Get(); h && h->IsDead()) co_return;
    // The lie and the hips position are read while the bones still show the fallen body; after
    // ResetRagdoll they would show the rest pose.
    CaptureFaceUp();
    MoveRootToBody();
    ResetRagdoll();
    StartGetUp();
}

Vec3 NpcRagdollController::BodyFront(const engine::Transform& r) const {
    const engine::Object* head = head_.Get();
    const engine::Object* hips = hips_.Get();
    Vec3 spine = head && hips ? head->GetTransform().Position() - hips->GetTransform().Position() : Vec3(0.0f);
    // Bones less than 1 cm apart give no usable direction, so the reference's own axis stands in;
    // the across line and the front below do the same.
    if (glm::length(spine) < 0.01f) spine = r.Up();
    spine = glm::normalize(spine);

    Vec3 across(0.0f);
    const engine::Object* ls = leftShoulder_.Get();
    const engine::Object* rs = rightShoulder_.Get();
    const engine::Object* ll = leftUpLeg_.Get();
    const engine::Object* rl = rightUpLeg_.Get();
    // The shoulders give the left-to-right line, the thighs serve when a shoulder is missing, and
    // the reference's right axis comes last.
    if (ls && rs) {
        across = rs->GetTransform().Position() - ls->GetTransform().Position();
    } else if (ll && rl) {
        across = rl->GetTransform().Position() - ll->GetTransform().Position();
    }
    if (glm::length(across) < 0.01f) across = r.Right();
    across = glm::normalize(across);

    // For an upright body facing +z, spine (0,1,0) and across (1,0,0) give (0,0,-1); its dot
    // product with the forward axis is negative, so the last step turns it to (0,0,1).
    Vec3 front = glm::cross(spine, across);
    if (glm::length(front) < 0.01f) front = r.Forward();
    front = glm::normalize(front);

    // The cross product only gives the line: the reference's forward tells which way is front.
    // Flattened first; a reference lying flat has no flat forward, so its own forward decides.
    Vec3 f = engine::Horizontal(r.Forward());
    if (glm::length(f) <= 0.01f) f = r.Forward();
    if (glm::dot(front, f) < 0.0f) front = -front;
    return front;
}

// Answers for the pose of this moment, while CaptureFaceUp stores its answer for the get-up. A
// front that is exactly level counts as face up in both.
bool NpcRagdollController::ComputeFaceUp() const {
    const engine::Transform* ref = Hips();
    if (!ref) {
        if (const RagdollController* r = ragdoll.Get()) ref = &r->RagdollRoot();
    }
    if (!ref) ref = &GetTransform();
    return glm::dot(BodyFront(*ref), engine::Vec3Up()) >= 0.0f;
}

void NpcRagdollController::CaptureFaceUp() {
    const engine::Transform* ref = Hips();
    if (!ref) {
        if (const RagdollController* r = ragdoll.Get()) ref = &r->RagdollRoot();
    }
    if (!ref) {
        lastFaceUp_ = true;
        if (logGetUp) engine::Log::Info(Tag, "CaptureFaceUpFromRagdoll: no target, default faceUp=true");
        return;
    }
    const Vec3 front = BodyFront(*ref);
    lastFaceUp_ = glm::dot(front, engine::Vec3Up()) >= 0.0f;
    lastFlatForward_ = engine::SafeNormalize(engine::Horizontal(front), Vec3(0.0f));
    // A front pointing almost straight up or down has no heading; zero tells MoveRootToBody to
    // take the facing from elsewhere.
    if (glm::length(engine::Horizontal(front)) < 0.01f) lastFlatForward_ = Vec3(0.0f);
}

bool NpcRagdollController::SampleMesh(const Vec3& p, Vec3& out) const {
    // The near search is at least 0.5 even when the snap distance is set to 0.
    const float first = std::max(Finite(recoverNavmeshSnapDistance, 2.0f), 0.5f);
    const float second = std::max(first, Finite(recoverNavmeshFallbackDistance, 12.0f));
    engine::NavMeshHit hit;
    if (engine::NavMesh::SamplePosition(p, hit, first, engine::NavMesh::AllAreas) ||
        engine::NavMesh::SamplePosition(p, hit, second, engine::NavMesh::AllAreas)) {
        // Written only on success, so callers can preset `out` with the value to keep on failure.
        // It may be the same variable as `p`, which is no longer read at this point.
        out = hit.position;
        return true;
    }
    return false;
}

void NpcRagdollController::MoveRootToBody() {
    const engine::Transform* hips = Hips();
    if (!hips) {
        if (RagdollController* r = ragdoll.Get()) hips = &r->CameraTarget();
    }
    if (!hips) return;
    // The facing comes from the body's front, then the hips' forward, then the NPC's old forward,
    // and last +z, so LookRotation gets a level direction of unit length.
    Vec3 facing = lastFlatForward_;
    if (glm::length(facing) < 0.01f) facing = engine::Horizontal(hips->Forward());
    if (glm::length(facing) < 0.01f) facing = engine::Horizontal(GetTransform().Forward());
    facing = engine::SafeNormalize(facing, Vec3(0.0f, 0.0f, 1.0f));
    const engine::Quat rotation = engine::LookRotation(facing);

    const Vec3 hipsAt = hips->Position();
    // Preset with the hips position, which stays in use when there is no mesh within reach.
    Vec3 stand = hipsAt;
    SampleMesh(hipsAt, stand);
    // The upright offset is turned into the new facing and taken off, so the hips end up over the
    // spot where they lay. With offset (0,0.9,0.1), facing +z and a mesh point (4,0,7) this gives
    // (4,-0.9,6.9), and the second sample lifts it to (4,0,6.9) on a flat mesh at height 0.
    Vec3 rootAt = stand - rotation * hipsRootLocalAtRest_;
    SampleMesh(rootAt, rootAt);
    // A non-finite result leaves the root where it was.
    if (!engine::IsFinite(rootAt)) return;

    engine::NavMeshAgent* a = agent.Get();
    // An active agent keeps its own position on the mesh, so it is warped along; if EnableRagdoll
    // switched it off, the transform is set directly.
    if (a && a->Enabled() && a->IsOnNavMesh()) {
        a->Warp(rootAt);
        GetTransform().SetRotation(rotation);
    } else {
        GetTransform().SetPositionAndRotation(rootAt, rotation);
    }
}

// ---------------------------------------------------------------------------------------------
// Back to animated

void NpcRagdollController::ReattachBody() {
    if (!bodyDetached_) return;
    bodyDetached_ = false;
    engine::Object* body = Body();
    if (!body) return;
    engine::Object* parent = bodyParent_.Get();
    // If the old parent is gone, the body goes below the NPC itself. The stored local pose then
    // puts it back, wherever the root has moved meanwhile.
    body->GetTransform().SetParent(parent ? &parent->GetTransform() : &GetTransform(), false);
    body->GetTransform().SetLocalPose(bodyLocalPosition_, bodyLocalRotation_);
}

void NpcRagdollController::ResetRagdoll() {
    // Can also be called on an NPC that is not limp: detachment, physics and layers are undone
    // only when their own state says so.
    StopGetUp();
    ReattachBody();
    if (RagdollController* r = ragdoll.Get(); r && r->IsRagdoll()) r->DisableRagdoll();
    // Written after the ragdoll is switched off, so that the rest pose has the last word on the
    // bones.
    for (const RestPose& p : restPose_) {
        if (engine::Object* bone = p.bone.Get()) {
            engine::Transform& t = bone->GetTransform();
            t.SetLocalPose(p.position, p.rotation);
            t.SetLocalScale(p.scale);
        }
    }
    StopRecovery();
    if (limpLayersApplied_) RestoreLayers();
    SetBrainEnabled(true);
    if (engine::Collider* c = standingCollider.Get()) c->SetEnabled(true);
    if (engine::NavMeshAgent* a = agent.Get()) {
        Vec3 on;
        // The NPC is put on the mesh before the agent is switched on, so the agent starts from a
        // point it can stand on. With no mesh within reach the position stays.
        if (SampleMesh(GetTransform().Position(), on)) GetTransform().SetPosition(on);
        a->SetEnabled(true);
        if (a->IsOnNavMesh()) a->Warp(GetTransform().Position());
    }
    if (PedestrianAnimator* d = animatorDriver.Get()) d->SetDead(false);
}

void NpcRagdollController::StartGetUp() {
    engine::Animator* anim = animator.Get();
    // Without a get-up animation the NPC carries on at once, since ResetRagdoll has already
    // switched the brain and the agent on.
    if (!playGetUpAnimation || !anim) return;
    StopGetUp();
    isGettingUp_ = true;
    // Both triggers are cleared first, so one left over from an earlier get-up cannot start the
    // wrong animation.
    for (const std::string* t : {&getUpFaceUpTrigger, &getUpFaceDownTrigger}) {
        if (!t->empty()) anim->ResetTrigger(*t);
    }
    const std::string& trigger = lastFaceUp_ ? getUpFaceUpTrigger : getUpFaceDownTrigger;
    if (!trigger.empty()) anim->SetTrigger(trigger);
    ++getUps_;
    if (logGetUp) engine::Log::Info(Tag, engine::Str("GetUp faceUp={} trigger={}", lastFaceUp_ ? "true" : "false", trigger));
    // ResetRagdoll has just switched the brain on; it goes off again until GetUpRoutine ends, and
    // the agent is stopped so the NPC does not slide while rising.
    SetBrainEnabled(false);
    if (engine::NavMeshAgent* a = agent.Get(); a && a->Enabled() && a->IsOnNavMesh()) {
        a->ResetPath();
        a->SetStopped(true);
    }
    // The get-up ends by this time and not by the animation's own end, so getUpDuration has to fit
    // the clip. It is at least 0.05 s.
    getUpRoutine_ = StartRoutine(GetUpRoutine(std::max(Finite(getUpDuration, 1.6f), 0.05f)));
}

engine::Routine NpcRagdollController::GetUpRoutine(float duration) {
    co_await engine::WaitForSeconds(duration);
    // Cleared first, so that a StopGetUp caused by the steps below, for instance by a listener of
    // Recovered, does not try to stop the routine it is called from.
    getUpRoutine_ = 0;
    SetBrainEnabled(true);
    if (engine::NavMeshAgent* a = agent.Get()) {
        if (a->IsActiveAndEnabled() && a->IsOnNavMesh()) a->SetStopped(false);
        if (a->Enabled()) {
            a->SetUpdatePosition(true);
            a->SetUpdateRotation(true);
        }
    }
    isGettingUp_ = false;
    // Raised last, when the brain is back on, the agent released and isGettingUp_ false, so
    // listeners find the NPC ready to act.
    Recovered.Raise();
}

}  // namespace game
