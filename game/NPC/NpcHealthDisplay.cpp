/*
 * Builds a two-piece health bar and keeps its fill, place and visibility in step with an
 * NpcHealth. Awake fills in whatever references were left empty, and OnEnable then subscribes to
 * the health events, which lead to ShowValue. LateUpdate moves and turns the bar and checks its
 * visibility, since the limp state is polled rather than announced here. Hiding switches off the
 * bar root alone; a root created here is a child, so this component keeps running and can show it
 * again.
 */
#include "game/NPC/NpcHealthDisplay.h"

#include <algorithm>

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/Mesh.h"
#include "engine/Rendering/MeshRenderer.h"
#include "game/NPC/INpcRagdoll.h"
#include "game/NPC/NpcHealth.h"

namespace game {

namespace {

using engine::Vec3;

// Bars face the camera with their -z side (the quad's front); the fill sits just in front of
// the background so the two never fight for the same depth.
constexpr float FillDepthOffset = -0.002f;

// A colour that is not fully opaque needs the transparent shader: the default background (alpha
// 0.902) gets it, the default fill (alpha 1) is plain unlit.
std::shared_ptr<engine::Material> BarMaterial(const engine::Color& color, const char* name) {
    auto m = engine::Material::Create(
        color.a < 1.0f ? engine::ShaderKind::Transparent : engine::ShaderKind::Unlit, color, name);
    m->doubleSided = true;
    return m;
}

engine::MeshRenderer* MakePiece(engine::Scene& scene, const char* name, engine::Transform& parent) {
    engine::Object* o = scene.CreateObject(name, &parent);
    o->SetLayer(parent.GetObject().Layer());
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->castShadows = false;
    r->receiveShadows = false;
    return r;
}

}  // namespace

void NpcHealthDisplay::SetRagdoll(engine::Component* ragdoll) {
    ragdoll_ = engine::RefToInterface<INpcRagdoll>(ragdoll);
}

// Each axis is handled separately: a non-finite width becomes 0.6 and a width of 12 is cut to 10.
engine::Vec2 NpcHealthDisplay::Size() const {
    const float x = engine::IsFinite(barSize.x) ? std::clamp(barSize.x, 0.0f, 10.0f) : 0.6f;
    const float y = engine::IsFinite(barSize.y) ? std::clamp(barSize.y, 0.0f, 10.0f) : 0.08f;
    return {x, y};
}

void NpcHealthDisplay::Awake() {
    if (!health) health = GetComponentInParent<NpcHealth>(true);
    if (!ragdoll_) {
        auto find = [this](engine::Object& o) {
            for (size_t i = 0; i < o.ComponentCount(); ++i) {
                if (dynamic_cast<INpcRagdoll*>(o.ComponentAt(i))) {
                    SetRagdoll(o.ComponentAt(i));
                    return true;
                }
            }
            return false;
        };
        // Goes from the own object up through the parents, so the nearest ragdoll wins; the
        // subtree is searched only when none is found.
        for (engine::Transform* t = &GetTransform(); t && !ragdoll_; t = t->Parent()) find(t->GetObject());
        if (!ragdoll_) {
            GetObject().VisitSubtree(
                true, [&](const engine::Object& o) { return !find(const_cast<engine::Object&>(o)); });
        }
    }
    if (!anchor) anchor = &GetObject();

    engine::Scene& scene = GetScene();
    if (!barRoot) {
        engine::Object* root = scene.CreateObject("NpcHealthBarRoot", &GetTransform());
        root->SetLayer(GetObject().Layer());
        barRoot = root;
    }
    engine::Transform& root = barRoot->GetTransform();
    if (!barBack) barBack = MakePiece(scene, "NpcHealthBarBack", root);
    if (!barFill) barFill = MakePiece(scene, "NpcHealthBarFill", root);
    const engine::Vec2 size = Size();
    for (engine::MeshRenderer* r : {barBack.Get(), barFill.Get()}) {
        if (r && !r->GetMesh()) r->SetMesh(engine::Mesh::Quad());
    }
    // The background's size and both colours are applied only here, so they must be set before
    // Awake. Pieces supplied from outside get new materials too, but keep a mesh they already
    // have.
    if (engine::MeshRenderer* back = barBack.Get()) {
        back->GetTransform().SetLocalPose(Vec3(0.0f), engine::QuatIdentity());
        back->GetTransform().SetLocalScale({size.x, size.y, 1.0f});
        back->SetSharedMaterial(BarMaterial(barBackColor, "NpcHealthBarBack"));
    }
    if (engine::MeshRenderer* fill = barFill.Get()) {
        fill->SetSharedMaterial(BarMaterial(barFillColor, "NpcHealthBarFill"));
    }
    ShowValue(1.0f, 1.0f);
}

void NpcHealthDisplay::OnEnable() {
    if (NpcHealth* h = health.Get()) {
        changedHandle_ =
            h->HealthChanged.Subscribe([this](float current, float max) { ShowValue(current, max); });
        // NpcHealth raises Died before the HealthChanged of the same hit, so the bar is emptied
        // here without waiting for it.
        diedHandle_ = h->Died.Subscribe([this](const DamageInfo&) {
            ApplyVisibility();
            if (const NpcHealth* hh = health.Get()) ShowValue(0.0f, hh->MaxHealth());
        });
        // Remembers the health that was actually subscribed to, so OnDisable leaves the right one
        // even if the public field has changed since.
        subscribed_ = h;
    }
    ShowCurrent();
    StartRoutine(RefreshNextFrame());
}

void NpcHealthDisplay::OnDisable() {
    if (NpcHealth* h = subscribed_.Get()) {
        h->HealthChanged.Unsubscribe(changedHandle_);
        h->Died.Unsubscribe(diedHandle_);
    }
    subscribed_.Reset();
    changedHandle_ = diedHandle_ = 0;
}

engine::Routine NpcHealthDisplay::RefreshNextFrame() {
    // The health may be set up after this bar: show it again once everything has woken.
    co_await engine::NextFrame{};
    ShowCurrent();
}

void NpcHealthDisplay::ShowCurrent() {
    if (const NpcHealth* h = health.Get())
        ShowValue(h->CurrentHealth(), h->MaxHealth());
    else
        ApplyVisibility();
}

void NpcHealthDisplay::ShowValue(float current, float max) {
    if (!engine::IsFinite(max)) max = 1.0f;
    if (!engine::IsFinite(current)) current = 0.0f;
    // Keeps the division valid: with both values at 0 the ratio is 0 / 1 = 0. Health above the
    // maximum is cut, so 150 of 100 fills the bar exactly.
    max = std::max(max, 1.0f);
    ratio_ = std::clamp(std::clamp(current, 0.0f, max) / max, 0.0f, 1.0f);
    if (engine::MeshRenderer* fill = barFill.Get()) {
        const engine::Vec2 size = Size();
        engine::Transform& t = fill->GetTransform();
        // A quad scales about its centre, so the fill is also shifted to keep its left edge in
        // place. With 30 of 120 on a 0.6 m bar the ratio is 0.25, the width 0.15 and the centre
        // -0.225, which puts the left edge at -0.3, the same as the background's.
        t.SetLocalPose({(ratio_ - 1.0f) * 0.5f * size.x, 0.0f, FillDepthOffset}, engine::QuatIdentity());
        t.SetLocalScale({ratio_ * size.x, size.y, 1.0f});
    }
    ApplyVisibility();
}

void NpcHealthDisplay::ApplyVisibility() {
    engine::Object* root = barRoot.Get();
    if (!root) return;
    const NpcHealth* h = health.Get();
    const INpcRagdoll* r = ragdoll_.Get();
    const bool hidden = (hideOnDeath && h && h->IsDead()) || (hideOnHeavyHit && r && r->IsRagdoll());
    // The active state equals hidden only when it is wrong, so SetActive is called just on a
    // change.
    if (root->ActiveSelf() == hidden) root->SetActive(!hidden);
}

void NpcHealthDisplay::LateUpdate() {
    ApplyVisibility();
    engine::Object* root = barRoot.Get();
    const engine::Object* a = anchor.Get();
    if (!root || !a) return;
    // The offset is added along the world axes, so the bar stays overhead however the anchor is
    // turned.
    const Vec3 at =
        a->GetTransform().Position() + (engine::IsFinite(offset) ? offset : Vec3(0.0f, 2.1f, 0.0f));
    engine::Transform& rt = root->GetTransform();
    rt.SetPosition(at);
    if (!faceCamera) return;
    const engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    // Points from the camera to the bar, so the bar's +z looks away and its front faces the
    // viewer. Closer than about 3 cm the direction is too short to use, and the old rotation
    // stays.
    const Vec3 d = at - cam->GetTransform().Position();
    if (glm::dot(d, d) > 0.001f) rt.SetRotation(engine::LookRotation(d));
}

}  // namespace game
