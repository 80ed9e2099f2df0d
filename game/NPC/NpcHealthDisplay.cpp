/*
 * Keeps a two-piece health bar floating over an NPC and in step with its health, its death, its
 * limp state and the camera. Awake finds the health and ragdoll and builds the pieces that are not
 * set, OnEnable subscribes to the health events, and these lead to ShowValue, which splits the bar
 * between fill and background. LateUpdate then measures the camera's view, and FitToCamera stores
 * size, opacity and the camera's verdict. ApplyVisibility is the one place that switches the bar
 * root on or off, so a new reason to hide the bar belongs in its condition.
 */
#include "game/NPC/NpcHealthDisplay.h"

#include <algorithm>

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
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

// Alpha below 1 selects the blended shader: with the default colours the background (0.902) blends
// and the fill (1.0) is opaque. ApplyOpacity repeats this rule when it changes the material in
// place, so the two must stay in step.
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

// The dump's `healthBars` section: how many bars are up, how many the camera hides, and how the
// nearest one in view is sized and faded. Registered once, with the first bar.
void DumpHealthBars(engine::DumpValue& root) {
    std::vector<NpcHealthDisplay*> bars = engine::SceneManager::Active().FindObjectsOfType<NpcHealthDisplay>();
    if (bars.empty()) return;
    const engine::Camera* cam = engine::Camera::Main();
    auto& d = root["healthBars"];
    d["count"] = static_cast<int>(bars.size());
    int shown = 0;
    const NpcHealthDisplay* nearest = nullptr;
    float best = 0.0f;
    for (const NpcHealthDisplay* bar : bars) {
        const engine::Object* barRoot = bar->barRoot.Get();
        // A bar whose root is missing or inactive counts in `count` but not in `shown`.
        if (!barRoot || !barRoot->ActiveInHierarchy()) continue;
        ++shown;
        if (!cam) continue;
        // The nearest one in front of the camera (one behind it is shown but not seen).
        const Vec3 toBar = barRoot->GetTransform().Position() - cam->GetTransform().Position();
        if (glm::dot(toBar, cam->GetTransform().Forward()) <= 0.0f) continue;
        const float distance = glm::length(toBar);
        if (!nearest || distance < best) {
            nearest = bar;
            best = distance;
        }
    }
    d["shown"] = shown;
    // Counted over all bars, from the flag each one stored in its last late update.
    d["hiddenByCamera"] = static_cast<int>(std::count_if(bars.begin(), bars.end(), [](const NpcHealthDisplay* b) { return b->HiddenByCamera(); }));
    if (!nearest) return;
    auto& n = d["nearest"];
    n["distance"] = best;
    n["screenScale"] = nearest->ScreenScale();
    n["opacity"] = nearest->Opacity();
    n["fill"] = nearest->FillRatio();
}

}  // namespace

void NpcHealthDisplay::SetRagdoll(engine::Component* ragdoll) {
    ragdoll_ = engine::RefToInterface<INpcRagdoll>(ragdoll);
}

engine::Vec2 NpcHealthDisplay::Size() const {
    const float x = engine::IsFinite(barSize.x) ? std::clamp(barSize.x, 0.0f, 10.0f) : 0.6f;
    const float y = engine::IsFinite(barSize.y) ? std::clamp(barSize.y, 0.0f, 10.0f) : 0.08f;
    return {x, y};
}

void NpcHealthDisplay::Awake() {
    // A function-local static is initialised once, so later bars reuse the first registration
    // instead of adding the section again.
    static const int provider = engine::StateDump::AddProvider("healthBars", DumpHealthBars);
    (void)provider;
    if (!health) health = GetComponentInParent<NpcHealth>(true);
    if (!ragdoll_) {
        auto find = [this](engine::Object& o) {
            for (size_t i = 0; i < o.ComponentCount(); ++i) {
                // INpcRagdoll is an interface and not a component type, so each component is
                // tested by cast and the component itself goes to SetRagdoll.
                if (dynamic_cast<INpcRagdoll*>(o.ComponentAt(i))) {
                    SetRagdoll(o.ComponentAt(i));
                    return true;
                }
            }
            return false;
        };
        // Starts at the bar's own object and climbs, so the nearest ancestor with a ragdoll wins;
        // the children are tried only when the whole chain has none.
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
        // A piece set from outside keeps the mesh it already has, while its material is replaced
        // below in any case.
        if (r && !r->GetMesh()) r->SetMesh(engine::Mesh::Quad());
    }
    if (engine::MeshRenderer* back = barBack.Get()) {
        back->GetTransform().SetLocalPose(Vec3(0.0f), engine::QuatIdentity());
        back->GetTransform().SetLocalScale({size.x, size.y, 1.0f});
        back->SetSharedMaterial(BarMaterial(barBackColor, "NpcHealthBarBack"));
    }
    if (engine::MeshRenderer* fill = barFill.Get()) {
        fill->SetSharedMaterial(BarMaterial(barFillColor, "NpcHealthBarFill"));
    }
    // Starts as a full bar, which also gives both pieces their first position and width; OnEnable
    // then shows the real health.
    ShowValue(1.0f, 1.0f);
}

void NpcHealthDisplay::OnEnable() {
    if (NpcHealth* h = health.Get()) {
        changedHandle_ =
            h->HealthChanged.Subscribe([this](float current, float max) { ShowValue(current, max); });
        // The fill is forced to 0 whatever the health reports at that moment. ApplyVisibility
        // comes first because ShowValue, which also calls it, is skipped when the health is gone.
        diedHandle_ = h->Died.Subscribe([this](const DamageInfo&) {
            ApplyVisibility();
            if (const NpcHealth* hh = health.Get()) ShowValue(0.0f, hh->MaxHealth());
        });
        // Remembers which health was subscribed to: `health` is public and may point elsewhere by
        // the time OnDisable gives the handles back.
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
    // Bad input still gives a ratio in 0..1: a non-finite or zero max becomes 1, so the division
    // is defined, and a non-finite or negative current reads as empty.
    if (!engine::IsFinite(max)) max = 1.0f;
    if (!engine::IsFinite(current)) current = 0.0f;
    max = std::max(max, 1.0f);
    ratio_ = std::clamp(std::clamp(current, 0.0f, max) / max, 0.0f, 1.0f);
    if (engine::MeshRenderer* fill = barFill.Get()) {
        const engine::Vec2 size = Size();
        engine::Transform& t = fill->GetTransform();
        // A quad scales about its centre, so the fill is moved left by half of what it lost. At 30
        // of 100 with width 0.6 it is 0.18 wide, centred at -0.21, and spans -0.30 to -0.12.
        t.SetLocalPose({(ratio_ - 1.0f) * 0.5f * size.x, 0.0f, FillDepthOffset}, engine::QuatIdentity());
        t.SetLocalScale({ratio_ * size.x, size.y, 1.0f});
    }
    if (engine::MeshRenderer* back = barBack.Get()) {
        // The rest of the bar, right of the fill.
        const engine::Vec2 size = Size();
        engine::Transform& t = back->GetTransform();
        // Takes over where the fill ends: in the same example it is 0.42 wide, centred at 0.09,
        // and spans -0.12 to 0.30. At full health its width is 0.
        t.SetLocalPose({ratio_ * 0.5f * size.x, 0.0f, 0.0f}, engine::QuatIdentity());
        t.SetLocalScale({(1.0f - ratio_) * size.x, size.y, 1.0f});
    }
    ApplyVisibility();
}

void NpcHealthDisplay::ApplyVisibility() {
    engine::Object* root = barRoot.Get();
    if (!root) return;
    const NpcHealth* h = health.Get();
    const INpcRagdoll* r = ragdoll_.Get();
    // Any one reason is enough to hide the bar. A missing health or ragdoll gives no reason, so a
    // bar without them still shows.
    const bool hidden =
        hiddenByCamera_ || (hideOnDeath && h && h->IsDead()) || (hideOnHeavyHit && r && r->IsRagdoll());
    // ActiveSelf equal to `hidden` means the root is in the wrong state; otherwise SetActive is
    // not called, which matters because this runs every frame.
    if (root->ActiveSelf() == hidden) root->SetActive(!hidden);
}

void NpcHealthDisplay::FitToCamera(const Vec3& at, const Vec3& characterPosition) {
    const engine::Camera* cam = engine::Camera::Main();
    float scale = 1.0f, opacity = 1.0f;
    bool hidden = false;
    if (cam) {
        auto tuned = [](float v, float lo, float hi, float fallback) {
            return engine::IsFinite(v) ? std::clamp(v, lo, hi) : fallback;
        };
        // The order of these reads matters, since far bounds fadeStart and minShare bounds
        // maxShare. That keeps each lower limit at or below its upper one, as std::clamp requires.
        const float far = tuned(maxDistance, 1.0f, 500.0f, 40.0f);
        const float fadeStart = tuned(fadeStartDistance, 0.0f, far, std::min(30.0f, far));
        const float near = tuned(hideWithin, 0.0f, 10.0f, 1.5f);
        const float minShare = tuned(minScreenWidth, 0.005f, 0.5f, 0.05f);
        const float maxShare = tuned(maxScreenWidth, minShare, 0.5f, std::max(0.10f, minShare));
        const Vec3 eye = cam->GetTransform().Position();
        const float distance = glm::length(at - eye);
        // Measured without height, so a camera straight above the character counts as near however
        // high it is.
        const float toCharacter = glm::length(engine::Horizontal(characterPosition - eye));
        hidden = !(distance <= far) || toCharacter < near;  // NaN counts as far
        // Falls in a straight line from 1 at fadeStart to 0 at far: with 30 and 40, a bar 35 m
        // away gets 0.5.
        if (!hidden && distance > fadeStart) opacity = engine::Clamp01((far - distance) / std::max(far - fadeStart, 1e-3f));
        // The bar's natural width on screen, as a share of the screen height, at its depth in view.
        const float width = Size().x;
        const float depth = glm::dot(at - eye, engine::SafeNormalize(cam->GetTransform().Forward()));
        // Height of the view at the bar's depth. The depth is kept at 0.05 or more, so a bar
        // beside or behind the camera does not give a zero or negative height.
        const float viewHeight = 2.0f * std::max(depth, 0.05f) * std::tan(0.5f * cam->FieldOfView() * engine::Deg2Rad);
        const float share = width / std::max(viewHeight, 1e-4f);
        // The factor that brings the share into its range. With a 60 degree view and a 0.6 m bar,
        // depth 20 gives a share of about 0.026 and a scale of 1.92, depth 10 gives 0.052 and
        // stays at 1, and depth 3 gives 0.173 and shrinks to 0.58. A bar of zero width keeps 1 and
        // avoids the division.
        if (width > 0.0f && share > 0.0f) scale = std::clamp(share, minShare, maxShare) / share;
        if (!engine::IsFinite(scale)) scale = 1.0f;
    }
    // Without a main camera the starting values arrive here: natural size, full opacity, not
    // hidden.
    screenScale_ = scale;
    hiddenByCamera_ = hidden;
    ApplyOpacity(hidden ? 0.0f : opacity);
    if (engine::Object* root = barRoot.Get()) root->GetTransform().SetLocalScale(Vec3(scale));
}

void NpcHealthDisplay::ApplyOpacity(float opacity) {
    // Materials are touched only when the opacity changes; opacity_ starts at 1, which matches the
    // materials Awake makes.
    if (opacity == opacity_) return;
    opacity_ = opacity;
    auto fade = [opacity](engine::MeshRenderer* r, const engine::Color& base) {
        if (!r || !r->SharedMaterial()) return;
        engine::Material& m = *r->SharedMaterial();
        // Starts from the configured colour and not the material's current one, or repeated fades
        // would multiply. At opacity 0.5 the default background gets alpha 0.451.
        engine::Color c = base;
        c.a *= opacity;
        // Opaque while fully shown, blended while fading.
        m.SetKind(c.a < 1.0f ? engine::ShaderKind::Transparent : engine::ShaderKind::Unlit);
        m.SetMainColor(c);
    };
    fade(barBack.Get(), barBackColor);
    fade(barFill.Get(), barFillColor);
}

void NpcHealthDisplay::LateUpdate() {
    engine::Object* root = barRoot.Get();
    const engine::Object* a = anchor.Get();
    if (!root || !a) {
        ApplyVisibility();
        return;
    }
    // The offset is added in world axes, so the bar does not swing round when the anchor turns or
    // tilts.
    const Vec3 at =
        a->GetTransform().Position() + (engine::IsFinite(offset) ? offset : Vec3(0.0f, 2.1f, 0.0f));
    // Must run before ApplyVisibility, which reads the hiddenByCamera_ set here; the other way
    // round the bar would react a frame late.
    FitToCamera(at, a->GetTransform().Position());
    ApplyVisibility();
    engine::Transform& rt = root->GetTransform();
    rt.SetPosition(at);
    if (!faceCamera) return;
    const engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    const Vec3 d = at - cam->GetTransform().Position();
    // Looking along the line from the camera to the bar turns the bar's -z side to the viewer.
    // Closer than about 3 cm that line has no reliable direction, so the old rotation stays.
    if (glm::dot(d, d) > 0.001f) rt.SetRotation(engine::LookRotation(d));
}

}  // namespace game
