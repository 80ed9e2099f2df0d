/*
 * Turns the active scene's registered renderers, decals, effects and overlays into a FramePlan:
 * plain lists of batches and index ranges. Build resets the plan, fills in the lighting, then
 * handles each camera that stays visible: BuildView culls, orders and batches what it sees, and
 * BuildShadows fits a light volume to the same view and collects casters. Batches are ranges into
 * the plan's shared instance array and effect draws are ranges into its shared index array, so the
 * order of appending matters throughout. The batch order of renderers is kept between frames and
 * made again only when it goes stale.
 */
#include "engine/Rendering/Detail/FrameBuilder.h"

#include <algorithm>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/Time.h"
#include "engine/Core/Transform.h"
#include "engine/Rendering/DebugDraw.h"
#include "engine/Rendering/Decal.h"
#include "engine/Rendering/Detail/RenderRegistry.h"
#include "engine/Rendering/Light.h"
#include "engine/Rendering/LineRenderer.h"
#include "engine/Rendering/MeshRenderer.h"
#include "engine/Rendering/ParticleSystem.h"
#include "engine/Rendering/RenderSettings.h"
#include "engine/Rendering/TrailRenderer.h"

namespace engine::detail {
namespace {

constexpr float ShadowCasterReach = 150.0f;  // metres up-sun of the shadow volume still casting

bool IsBlended(ShaderKind k) {
    return k == ShaderKind::Transparent || k == ShaderKind::Additive;
}
BlendMode BlendOf(ShaderKind k) {
    if (k == ShaderKind::Additive) return BlendMode::Additive;
    if (k == ShaderKind::Transparent) return BlendMode::Alpha;
    return BlendMode::Opaque;
}
// 0 stands for no texture, the same value the batch comparisons use for a batch whose texture is
// null.
std::uint64_t TextureId(const Material& m) {
    return m.MainTexture() ? m.MainTexture()->Id() : 0;
}

Vec4 UvTransform(const Material& m) {
    // A non-finite scale or offset falls back to 1 or 0, which leaves the texture coordinates
    // unchanged.
    Vec2 s = IsFinite(m.textureScale) ? m.textureScale : Vec2(1.0f);
    Vec2 o = IsFinite(m.textureOffset) ? m.textureOffset : Vec2(0.0f);
    return {s.x, s.y, o.x, o.y};
}

InstanceData MakeInstance(const Mat4& model, const Material& m, bool receiveShadows) {
    InstanceData d;
    d.model = model;
    const Material::SurfaceValues& s = m.Surface();
    d.color = s.color.ToVec4();
    d.emission = Vec4(s.emission.r, s.emission.g, s.emission.b, 0.0f);
    // Packed as x smoothness, y metallic, z 1 when shadows are received; the first two are held to
    // 0..1.
    d.surface = Vec4(Clamp01(s.smoothness), Clamp01(s.metallic), receiveShadows ? 1.0f : 0.0f, 0.0f);
    d.uvTransform = UvTransform(m);
    return d;
}

bool InMask(std::uint32_t mask, int layer) {
    // The range test must come first, since shifting a 32-bit value by a negative amount or by 32
    // and more is undefined. With mask 5 (binary 101), layers 0 and 2 pass and layer 1 does not.
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
}

Vec3 ToVec3(const Color& c) {
    return {c.r, c.g, c.b};
}

// Appends dynamic geometry and merges it into the previous draw when the state matches.
struct DynWriter {
    FramePlan& plan;
    ViewPlan& view;

    std::uint32_t Base() const { return static_cast<std::uint32_t>(plan.dynVertices.size()); }
    // Opens a draw whose indices start at firstIndex, or carries on with the last one. Each Begin
    // needs an End with the same firstIndex once the geometry is written.
    void Begin(const std::shared_ptr<const Texture2D>& texture, BlendMode blend, std::uint32_t firstIndex) {
        auto& e = view.effects;
        // Merging also needs the ranges to touch: a draw starting at 0 with 12 indices can only be
        // continued at index 12. Only the last draw is looked at, so the far-to-near order is
        // kept.
        if (!e.empty() && e.back().texture == texture && e.back().blend == blend &&
            e.back().firstIndex + e.back().indexCount == firstIndex) {
            return;
        }
        DynamicDraw d;
        d.texture = texture;
        d.blend = blend;
        d.firstIndex = firstIndex;
        e.push_back(std::move(d));
    }
    void End(std::uint32_t firstIndex) {
        auto& d = view.effects.back();
        // Adds just the indices written since Begin: with firstIndex 12 and 30 indices now, the
        // draw grows by 18.
        d.indexCount += static_cast<std::uint32_t>(plan.dynIndices.size()) - firstIndex;
        // Begin may have opened a draw for something that then wrote nothing, such as a strip of
        // one point. A merged draw already has indices and stays.
        if (d.indexCount == 0) view.effects.pop_back();
    }
    // The corners go round the quad, a to d, with texture coordinates from (0,0) at a to (1,1) at
    // c. The two triangles share the diagonal a-c.
    void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, std::uint32_t color) {
        std::uint32_t i = Base();
        plan.dynVertices.push_back({a, {0.0f, 0.0f}, color});
        plan.dynVertices.push_back({b, {1.0f, 0.0f}, color});
        plan.dynVertices.push_back({c, {1.0f, 1.0f}, color});
        plan.dynVertices.push_back({d, {0.0f, 1.0f}, color});
        plan.dynIndices.insert(plan.dynIndices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
    }
};

struct RibbonPoint {
    Vec3 position;
    Vec3 normal;  // zero: face the camera
    float width;
    Color color;
    float u;
};

// A strip of quads through the points, two vertices per point.
void Ribbon(DynWriter& w, const std::vector<RibbonPoint>& pts, const Vec3& cameraPos, const Vec3& cameraUp,
            const Color& tint) {
    // One point has no direction and spans no quad. Nothing is written, and End then drops a draw
    // left empty.
    if (pts.size() < 2) return;
    std::uint32_t base = w.Base();
    // The side to use until a point gives a proper one.
    Vec3 lastSide = cameraUp;
    for (size_t i = 0; i < pts.size(); ++i) {
        const RibbonPoint& p = pts[i];
        // The direction from the previous point to the next one, so a bend is shared by both its
        // segments; the first and last points use their single neighbour.
        Vec3 tangent = pts[std::min(i + 1, pts.size() - 1)].position - pts[i == 0 ? 0 : i - 1].position;
        Vec3 across = p.normal == Vec3(0.0f) ? cameraPos - p.position : p.normal;
        // The cross product vanishes when points coincide or the strip runs straight at the
        // camera. Reusing the last side then keeps the strip's width instead of collapsing it.
        Vec3 side = SafeNormalize(glm::cross(tangent, across), lastSide);
        lastSide = side;
        Vec3 h = side * (p.width * 0.5f);
        std::uint32_t c = PackColor(p.color * tint);
        w.plan.dynVertices.push_back({p.position - h, {p.u, 0.0f}, c});
        w.plan.dynVertices.push_back({p.position + h, {p.u, 1.0f}, c});
    }
    for (std::uint32_t i = 0; i + 1 < pts.size(); ++i) {
        // Point i owns the vertices base + 2i and base + 2i + 1. Three points thus give 6
        // vertices, two quads and 12 indices.
        std::uint32_t a = base + i * 2;
        w.plan.dynIndices.insert(w.plan.dynIndices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
}

}  // namespace

// Expects the cameras in render order, as Camera::AllCameras gives them, since only those after
// the index are examined.
bool FrameBuilder::HiddenByLaterCamera(const std::vector<Camera*>& cameras, size_t index) {
    // A camera drawn later that clears the colour over the whole of this one's viewport (a
    // flying camera over the player's) leaves nothing of it on the screen.
    const Vec2 lo = cameras[index]->ViewportPixelOffset();
    const Vec2 hi = lo + cameras[index]->ViewportPixelSize();
    for (size_t j = index + 1; j < cameras.size(); ++j) {
        const Camera& c = *cameras[j];
        // The other clear modes keep the colour drawn before, so such a camera hides nothing.
        if (c.clearFlags != CameraClear::Sky && c.clearFlags != CameraClear::SolidColor) continue;
        const Vec2 clo = c.ViewportPixelOffset();
        const Vec2 chi = clo + c.ViewportPixelSize();
        // One camera must cover the whole rectangle by itself, equal edges included. Two later
        // cameras that each cover half do not hide this one.
        if (clo.x <= lo.x && clo.y <= lo.y && chi.x >= hi.x && chi.y >= hi.y) return true;
    }
    return false;
}

// The light chosen in the settings wins, however dim. Otherwise the strongest registered light of
// a rendered scene is taken, and null means the frame has no sun.
const Light* FrameBuilder::FindSun(const RenderSettings& settings) {
    // A chosen light that is disabled, or whose scene is not rendered, falls through to the search
    // below.
    if (Light* s = settings.sun.Get()) {
        if (s->IsActiveAndEnabled() && RenderRegistry::InRenderedScene(*s)) return s;
    }
    const Light* best = nullptr;
    for (const Light* l : RenderRegistry::Get().lights.Items()) {
        if (!RenderRegistry::InRenderedScene(*l)) continue;
        // Strictly greater, so of two equally strong lights the first registered stays the sun.
        if (!best || l->Intensity() > best->Intensity()) best = l;
    }
    return best;
}

// Remembers the verdict by mesh id and version, so a mesh is checked again only after it changed
// and a broken one does not warn on every frame.
bool FrameBuilder::MeshUsable(const Mesh& mesh) {
    // An empty mesh is passed over silently, before it gets an entry.
    if (mesh.IndexCount() == 0) return false;
    auto& entry = meshValidity_[mesh.Id()];
    if (entry.first != mesh.Version()) {
        std::string why;
        entry.first = mesh.Version();
        entry.second = mesh.IsValid(&why);
        if (!entry.second) Log::Warning("Renderer", Str("Mesh '{}' is not drawn: {}.", mesh.Name(), why));
    }
    return entry.second;
}

void FrameBuilder::Build(const Input& in, FramePlan& plan, RenderStats& stats) {
    plan.Clear();
    // The statistics start afresh each frame except for this running total, which is carried
    // across the reset.
    std::int64_t frames = stats.framesRendered;
    stats = RenderStats();
    stats.framesRendered = frames;
    plan.width = std::max(in.width, 1);
    plan.height = std::max(in.height, 1);
    // Ids of meshes no longer drawn would pile up in the map. Dropping it all costs one new check
    // per mesh, and a broken mesh warns once more.
    if (meshValidity_.size() > 4096) meshValidity_.clear();

    // The active scene is dereferenced without a test, so the caller must supply one.
    RenderSettings& rs = RenderSettings::For(*in.active);
    LightingPlan& L = plan.lighting;
    const Light* sun = FindSun(rs);
    if (sun) {
        L.hasSun = true;
        L.sunDirection = sun->Direction();
        L.sunColor = ToVec3(sun->color) * sun->Intensity();
    }
    // Clamped to 0..8; a non-finite intensity counts as 1.
    float ambient = IsFinite(rs.ambientIntensity) ? Clamp(rs.ambientIntensity, 0.0f, 8.0f) : 1.0f;
    L.ambientSky = ToVec3(rs.ambientSkyColor) * ambient;
    L.ambientGround = ToVec3(rs.ambientGroundColor) * ambient;
    L.skyTop = ToVec3(rs.skyColor);
    L.skyHorizon = ToVec3(rs.horizonColor);
    L.skyGround = ToVec3(rs.groundColor);
    if (rs.fog) {
        // 1 is linear, 2 exponential and 3 whatever other mode is set.
        L.fogMode = rs.fogMode == FogMode::Linear ? 1 : rs.fogMode == FogMode::Exponential ? 2 : 3;
        L.fogColor = ToVec3(rs.fogColor);
        L.fogStart = IsFinite(rs.fogStart) ? std::max(rs.fogStart, 0.0f) : 0.0f;
        // Keeps the end at least 0.01 past the start, so that the fog range is not zero or
        // reversed: start 50 with end 20 gives 50.01.
        L.fogEnd = IsFinite(rs.fogEnd) ? std::max(rs.fogEnd, L.fogStart + 0.01f) : L.fogStart + 100.0f;
        L.fogDensity = IsFinite(rs.fogDensity) ? Clamp01(rs.fogDensity) : 0.0f;
    }

    const std::vector<Camera*> cameras = Camera::AllCameras();
    for (size_t i = 0; i < cameras.size(); ++i) {
        Camera* cam = cameras[i];
        if (HiddenByLaterCamera(cameras, i)) {
            ++stats.hiddenCameras;
            continue;
        }
        BuildView(*cam, in, plan, stats);
        // BuildView appends exactly one view, so the last one is this camera's. The reference must
        // not be kept past this turn, as the next view may move the array.
        ViewPlan& view = plan.views.back();
        // Orthographic cameras get no shadows: BuildShadows derives its volume from the field of
        // view.
        if (sun && sun->shadows && cam->renderShadows && !cam->orthographic) {
            BuildShadows(*cam, rs, *sun, in.shadowMapSize, plan, view, stats);
        }
    }

    for (const UiDrawList* list : in.overlays) {
        if (!list || list->Empty()) continue;
        // The plan keeps only the pointer, so the caller's list must live and stay unchanged until
        // the plan has been used.
        plan.overlays.push_back(list);
        stats.drawCalls += static_cast<int>(list->Commands().size());
        stats.overlayTriangles += static_cast<int>(list->TriangleCount());
    }
    stats.triangles += stats.overlayTriangles;
}

namespace {
// What splits instanced batches, in the order they are drawn: mesh, shader state, texture.
auto BatchKey(std::uint64_t meshId, const Material& m) {
    // Tuples compare from left to right, so the mesh weighs most. The key must cover all the state
    // AddBatches splits on, or renderers that could share a batch would be scattered.
    return std::make_tuple(meshId, static_cast<int>(m.Kind()), TextureId(m), m.doubleSided);
}
auto CasterKey(const Mesh& mesh, const Material& m) { return std::make_tuple(mesh.Id(), m.doubleSided); }
float DetailDistance(const RenderSettings& rs) {
    // A non-finite setting falls back to 25 m. At 0, a mesh with a low-detail version uses it
    // unless its bounds are centred on the eye.
    return IsFinite(rs.detailDistance) ? Clamp(rs.detailDistance, 0.0f, 10000.0f) : 25.0f;
}
// The low-detail version to draw for a mesh whose bounds lie beyond the detail distance, else
// null (near, or no such version).
const Mesh* FarLowDetail(const Mesh& mesh, const Bounds& bounds, const Vec3& eye, float detail) {
    const Mesh* low = mesh.LowDetail().get();
    if (!low || low->IndexCount() == 0) return nullptr;
    const Vec3 d = bounds.center - eye;
    // Compares squares to save a root: with a detail distance of 25, a centre 30 m away gives 900
    // > 625 and takes the low version. At exactly 25 m the full mesh stays.
    return glm::dot(d, d) > detail * detail ? low : nullptr;
}
const Material& DrawnMaterial(const MeshRenderer& r) {
    return r.SharedMaterial() ? *r.SharedMaterial() : *MeshRenderer::DefaultMaterial();
}
}  // namespace

void FrameBuilder::RefreshOrder() {
    // The renderers are walked in batch order, so the frame's visible ones come out sorted and
    // need no sort of their own. The order is made again when renderers come or go; a renderer
    // whose mesh or material changed since is caught by the walk (its items then come out of
    // order, and that frame sorts them and asks for a new order).
    const auto& list = RenderRegistry::Get().meshRenderers;
    // Stale when renderers were added or removed, or when AddBatches found items out of order and
    // cleared orderValid_.
    if (orderValid_ && orderVersion_ == list.Version()) return;
    order_ = list.Items();
    auto meshId = [](const MeshRenderer& r) { return r.GetMesh() ? r.GetMesh()->Id() : 0; };
    std::stable_sort(order_.begin(), order_.end(), [&](const MeshRenderer* a, const MeshRenderer* b) {
        // Renderers without a mesh sort under id 0. They stay in the list, and the walks skip
        // them.
        return BatchKey(meshId(*a), DrawnMaterial(*a)) < BatchKey(meshId(*b), DrawnMaterial(*b));
    });
    orderVersion_ = list.Version();
    orderValid_ = true;
}

// Appends the items to the plan's instance array in their order and describes them as batches in
// `out`, extending the last batch where it can. With sortByState false the caller's order is kept,
// and only neighbours that agree are merged.
void FrameBuilder::AddBatches(std::vector<Item>& items, bool sortByState, FramePlan& plan,
                              std::vector<MeshBatch>& out) {
    auto key = [](const Item& i) { return BatchKey(i.mesh->Id(), *i.material); };
    // The items usually arrive sorted, so a linear check saves the sort in most frames.
    if (sortByState && !std::is_sorted(items.begin(), items.end(),
                                       [&](const Item& a, const Item& b) { return key(a) < key(b); })) {
        std::stable_sort(items.begin(), items.end(),
                         [&](const Item& a, const Item& b) { return key(a) < key(b); });
        orderValid_ = false;
    }
    for (const Item& it : items) {
        bool same = !out.empty() && out.back().mesh.get() == it.mesh &&
                    out.back().firstInstance + out.back().instanceCount == plan.instances.size() &&
                    (out.back().texture ? out.back().texture->Id() : 0) == it.textureId &&
                    out.back().lit == (it.material->Kind() == ShaderKind::Lit) &&
                    out.back().blend == BlendOf(it.material->Kind()) &&
                    out.back().doubleSided == it.material->doubleSided;
        // A batch is a single range of the instance array, so it can grow only if it ends where
        // the array ends: one starting at 10 with 5 instances takes the next only when the array
        // holds 15. `out` may already hold the batches of an earlier call.
        if (!same) {
            MeshBatch b;
            const std::shared_ptr<const Mesh>& own = it.renderer->GetMesh();
            // The item holds a bare pointer. The batch takes the shared pointer that owns that
            // mesh, the renderer's own or its low-detail one, so the plan shares ownership of what
            // it draws.
            b.mesh = own.get() == it.mesh ? own : own->LowDetail();
            b.texture = it.material->MainTexture();
            b.lit = it.material->Kind() == ShaderKind::Lit;
            b.blend = BlendOf(it.material->Kind());
            b.doubleSided = it.material->doubleSided;
            b.firstInstance = static_cast<std::uint32_t>(plan.instances.size());
            out.push_back(std::move(b));
        }
        plan.instances.push_back(MakeInstance(it.renderer->GetTransform().LocalToWorldMatrix(), *it.material,
                                              it.renderer->receiveShadows));
        ++out.back().instanceCount;
    }
}

// Appends one view for the camera and fills in everything but its shadows. Decals, effects and
// debug lines are added before the counting at the end, so that the statistics include them.
void FrameBuilder::BuildView(const Camera& cam, const Input& in, FramePlan& plan, RenderStats& stats) {
    plan.views.emplace_back();
    ViewPlan& v = plan.views.back();
    ++stats.cameras;
    v.view = cam.ViewMatrix();
    v.projection = cam.ProjectionMatrix();
    v.viewProjection = v.projection * v.view;
    v.cameraPosition = cam.GetTransform().Position();
    Vec2 off = cam.ViewportPixelOffset(), size = cam.ViewportPixelSize();
    v.viewportX = static_cast<int>(std::lround(off.x));
    v.viewportY = static_cast<int>(std::lround(off.y));
    // Rounded to whole pixels, and at least 1, because a narrow viewport could round to 0.
    v.viewportWidth = std::max(1, static_cast<int>(std::lround(size.x)));
    v.viewportHeight = std::max(1, static_cast<int>(std::lround(size.y)));
    v.clear = cam.clearFlags;
    v.background = cam.backgroundColor;
    Frustum frustum = Frustum::FromMatrix(v.viewProjection);
    Vec3 forward = cam.GetTransform().Forward();

    opaque_.clear();
    lowDetail_.clear();
    transparent_.clear();
    const float detail = DetailDistance(RenderSettings::For(*in.active));
    RefreshOrder();
    for (MeshRenderer* r : order_) {
        if (!RenderRegistry::InRenderedScene(*r)) continue;
        const Mesh* mesh = r->GetMesh().get();
        if (!mesh || !MeshUsable(*mesh)) continue;
        if (!InMask(cam.cullingMask, r->GetObject().Layer())) continue;
        Bounds b = r->GetBounds();
        if (!frustum.Intersects(b)) {
            ++stats.culledRenderers;
            continue;
        }
        ++stats.visibleRenderers;
        // Stamps the renderer with the frame in which a camera last had it in view.
        r->visibleFrame_ = in.frameIndex;
        const Material* m =
            r->SharedMaterial() ? r->SharedMaterial().get() : MeshRenderer::DefaultMaterial().get();
        // The distance is measured along the camera's forward axis, not straight from the eye, and
        // serves only to order the transparent items.
        Item item{r, m, mesh, TextureId(*m), glm::dot(b.center - v.cameraPosition, forward)};
        // Tested before the low-detail choice, so blended renderers keep their full mesh at any
        // distance.
        if (IsBlended(m->Kind())) {
            transparent_.push_back(item);
        } else if (const Mesh* low = FarLowDetail(*mesh, b, v.cameraPosition, detail)) {
            item.mesh = low;
            lowDetail_.push_back(item);
        } else {
            opaque_.push_back(item);
        }
    }
    AddBatches(opaque_, true, plan, v.opaque);
    // In batch order of the meshes they stand in for, so each low-detail mesh's renderers are
    // together: no sort (which would also disturb the kept batch order).
    AddBatches(lowDetail_, false, plan, v.opaque);
    // Blending depends on what is already drawn, so these go far to near. The batching below must
    // not sort them by state, or this order would be lost.
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const Item& a, const Item& b) { return a.distance > b.distance; });
    AddBatches(transparent_, false, plan, v.transparent);

    BuildDecals(cam, frustum, plan, v);
    BuildEffects(cam, frustum, plan, v, stats);
    BuildDebugLines(plan, v);

    auto count = [&](const std::vector<MeshBatch>& batches) {
        for (const MeshBatch& b : batches) {
            // A mesh of 100 triangles drawn as 5 instances counts 500 triangles but only one draw
            // call.
            stats.triangles += static_cast<long long>(b.mesh->TriangleCount()) * b.instanceCount;
            stats.instances += static_cast<int>(b.instanceCount);
        }
        stats.batches += static_cast<int>(batches.size());
        stats.drawCalls += static_cast<int>(batches.size());
    };
    count(v.opaque);
    count(v.decals);
    count(v.transparent);
    // The sky takes a draw call of its own.
    if (v.clear == CameraClear::Sky) ++stats.drawCalls;
    for (const DynamicDraw& d : v.effects) stats.triangles += d.indexCount / 3;
    stats.effectDraws += static_cast<int>(v.effects.size());
    stats.drawCalls += static_cast<int>(v.effects.size()) + (v.debugLines.indexCount > 0 ? 1 : 0);
}

// Fits a square light volume round the near part of the view, then gathers the opaque casters
// inside it. The casters' instances go into the same array as the view's own, after them.
void FrameBuilder::BuildShadows(const Camera& cam, const RenderSettings& rs, const Light& sun, int mapSize,
                                FramePlan& plan, ViewPlan& view, RenderStats& stats) {
    float reach = IsFinite(rs.shadowDistance) ? Clamp(rs.shadowDistance, 1.0f, 500.0f) : 60.0f;
    float nearZ = cam.NearClip();
    float farZ = std::min(cam.FarClip(), reach);
    // With the near plane at or beyond the shadow reach there is no slice to cover, and the view's
    // shadow plan is left as it was created.
    if (farZ <= nearZ) return;
    const Transform& ct = cam.GetTransform();
    // Bounding sphere of the slice of the view between the near plane and the shadow reach.
    // Its radius depends only on the lens, so the shadow map's texel size never changes.
    float tanY = std::tan(cam.FieldOfView() * Deg2Rad * 0.5f);
    float tanX = tanY * cam.Aspect();
    // The squared distance of a view corner from the axis is k2 times its squared depth.
    float k2 = tanX * tanX + tanY * tanY;
    // Centre on the axis at depth c minimising the largest corner distance (closed form,
    // clamped to the far plane when the view is wide).
    float c = std::min(farZ, 0.5f * (nearZ + farZ) * (1.0f + k2));
    float rNear = std::sqrt((c - nearZ) * (c - nearZ) + nearZ * nearZ * k2);
    float rFar = std::sqrt((farZ - c) * (farZ - c) + farZ * farZ * k2);
    float radius = std::max(rNear, rFar);
    Vec3 center = ct.Position() + ct.Forward() * c;

    Vec3 dir = sun.Direction();
    // For a sun within about 8 degrees of vertical, the up axis is nearly parallel to the light
    // and could not fix the rotation, so the forward axis takes its place.
    Quat rot = LookRotation(dir, std::abs(dir.y) > 0.99f ? Vec3Forward() : Vec3Up());
    Vec3 right = rot * Vec3Right(), up = rot * Vec3Up();
    // Snap the centre to whole texels across the light, so moving the camera does not make
    // shadow edges crawl.
    int size = std::max(mapSize, 64);
    // The width of one texel in metres: radius 50 on a 2048 map gives 100 / 2048, about 0.049 m.
    float texel = 2.0f * radius / static_cast<float>(size);
    float cx = glm::dot(center, right), cy = glm::dot(center, up);
    // Moves the centre down to a multiple of the texel on both axes across the light. With a texel
    // of 0.05, cx 10.03 is 200.6 texels, becomes 200, and shifts the centre by -0.03.
    center += right * (std::floor(cx / texel) * texel - cx) + up * (std::floor(cy / texel) * texel - cy);

    // The rotation is a unit quaternion, so its conjugate is the inverse. Points are first moved
    // relative to the centre, then turned into the light's axes.
    Mat4 lightView = glm::translate(glm::mat4_cast(glm::conjugate(rot)), -center);
    // The near plane is pulled back towards the sun, so objects outside the sphere can still cast
    // into it. With radius 50 the depth spans 250 m, the same length that divides depthBias below.
    Mat4 lightProj = glm::orthoLH_NO(-radius, radius, -radius, radius, -radius - ShadowCasterReach, radius);
    ShadowPlan& sp = view.shadow;
    sp.enabled = true;
    sp.lightViewProj = lightProj * lightView;
    sp.normalBias = texel * 1.5f;
    // Depth in the map spans the whole volume; a bias of about one texel keeps lit faces
    // from shadowing themselves.
    sp.depthBias = texel / (2.0f * radius + ShadowCasterReach);
    sp.strength = sun.ShadowStrength();
    // Casters are culled against the light's volume and not the camera's, since something out of
    // view can throw its shadow into view.
    Frustum lightFrustum = Frustum::FromMatrix(sp.lightViewProj);

    casters_.clear();
    lowCasters_.clear();
    const float detail = DetailDistance(rs);
    const Vec3 eye = ct.Position();
    // Asked again because BuildView may just have found the kept order stale.
    RefreshOrder();
    for (MeshRenderer* r : order_) {
        if (!r->castShadows || !RenderRegistry::InRenderedScene(*r)) continue;
        const Mesh* mesh = r->GetMesh().get();
        if (!mesh || !MeshUsable(*mesh)) continue;
        const Material* m =
            r->SharedMaterial() ? r->SharedMaterial().get() : MeshRenderer::DefaultMaterial().get();
        if (IsBlended(m->Kind())) continue;
        const Bounds bounds = r->GetBounds();
        if (FarLowDetail(*mesh, bounds, eye, detail)) continue;  // far characters and cars cast none
        if (!lightFrustum.Intersects(bounds)) continue;
        // Near ones cast with their low-detail meshes: a shadow map texel is centimetres wide,
        // and the outline of a ten-sided capsule is the outline of a round one.
        if (const Mesh* low = mesh->LowDetail().get(); low && low->IndexCount() > 0) {
            // The zeros fill the texture id and distance, which caster batching does not use.
            lowCasters_.push_back({r, m, low, 0, 0.0f});
        } else {
            casters_.push_back({r, m, mesh, 0, 0.0f});
        }
    }
    auto byCaster = [](const Item& a, const Item& b) {
        return CasterKey(*a.mesh, *a.material) < CasterKey(*b.mesh, *b.material);
    };
    // Only the mesh and its sidedness split caster batches, so this order is coarser than the
    // view's and is usually met already.
    if (!std::is_sorted(casters_.begin(), casters_.end(), byCaster)) {
        std::stable_sort(casters_.begin(), casters_.end(), byCaster);
    }
    // The low-detail casters after the others, in the batch order of the meshes they stand in
    // for (unsorted, like the low-detail view items).
    casters_.insert(casters_.end(), lowCasters_.begin(), lowCasters_.end());
    for (const Item& it : casters_) {
        // No test of the instance range is needed here, unlike in AddBatches: nothing else appends
        // instances while this loop runs.
        if (sp.casters.empty() || sp.casters.back().mesh.get() != it.mesh ||
            sp.casters.back().doubleSided != it.material->doubleSided) {
            MeshBatch b;
            const std::shared_ptr<const Mesh>& own = it.renderer->GetMesh();
            b.mesh = own.get() == it.mesh ? own : own->LowDetail();
            b.doubleSided = it.material->doubleSided;
            b.firstInstance = static_cast<std::uint32_t>(plan.instances.size());
            sp.casters.push_back(std::move(b));
        }
        InstanceData d{};
        // Only the transform is filled in; the colour and surface values keep their initial state.
        d.model = it.renderer->GetTransform().LocalToWorldMatrix();
        plan.instances.push_back(d);
        ++sp.casters.back().instanceCount;
        stats.triangles += static_cast<long long>(it.mesh->TriangleCount());
    }
    stats.shadowCasters += static_cast<int>(casters_.size());
    stats.shadowDrawCalls += static_cast<int>(sp.casters.size());
    stats.drawCalls += static_cast<int>(sp.casters.size());
}

// Collects the decals this camera can see and groups them by shader kind and texture. All share
// one quad mesh, so nothing else splits their batches.
void FrameBuilder::BuildDecals(const Camera& cam, const Frustum& frustum, FramePlan& plan, ViewPlan& view) {
    struct DecalItem {
        const Decal* decal;
        const Material* material;
    };
    std::vector<DecalItem> items;
    for (Decal* d : RenderRegistry::Get().decals.Items()) {
        if (!d->material || !RenderRegistry::InRenderedScene(*d)) continue;
        if (!InMask(cam.cullingMask, d->GetObject().Layer())) continue;
        if (!frustum.Intersects(d->GetBounds())) continue;
        items.push_back({d, d->material.get()});
    }
    if (items.empty()) return;
    // A stable sort, so decals of the same kind and texture keep their registry order from frame
    // to frame.
    std::stable_sort(items.begin(), items.end(), [](const DecalItem& a, const DecalItem& b) {
        return std::make_tuple(static_cast<int>(a.material->Kind()), TextureId(*a.material)) <
               std::make_tuple(static_cast<int>(b.material->Kind()), TextureId(*b.material));
    });
    for (const DecalItem& it : items) {
        const Material& m = *it.material;
        bool lit = m.Kind() == ShaderKind::Lit;
        // Unlike BlendOf, which makes a lit material opaque, a decal blends by alpha whatever its
        // kind, unless it is additive.
        BlendMode blend = m.Kind() == ShaderKind::Additive ? BlendMode::Additive : BlendMode::Alpha;
        auto& out = view.decals;
        if (out.empty() || out.back().lit != lit || out.back().blend != blend ||
            (out.back().texture ? out.back().texture->Id() : 0) != TextureId(m)) {
            MeshBatch b;
            b.mesh = Mesh::Quad();
            b.texture = m.MainTexture();
            b.lit = lit;
            b.blend = blend;
            b.doubleSided = true;
            b.decal = true;
            b.firstInstance = static_cast<std::uint32_t>(plan.instances.size());
            out.push_back(std::move(b));
        }
        // The last argument makes a decal receive shadows, which a Decal has no switch for.
        plan.instances.push_back(MakeInstance(it.decal->QuadMatrix(), m, true));
        ++out.back().instanceCount;
    }
}

// Sorts lines, trails and particle systems together by depth, then writes each as triangles into
// the plan's shared dynamic arrays. Neighbours with the same texture and blend mode end up in one
// draw.
void FrameBuilder::BuildEffects(const Camera& cam, const Frustum& frustum, FramePlan& plan, ViewPlan& view,
                                RenderStats& stats) {
    const Vec3 camPos = view.cameraPosition;
    // glm indexes the column first, so these read the rows of the view matrix: the camera's right,
    // up and forward axes in world space.
    const Vec3 camRight(view.view[0][0], view.view[1][0], view.view[2][0]);
    const Vec3 camUp(view.view[0][1], view.view[1][1], view.view[2][1]);
    const Vec3 camFwd(view.view[0][2], view.view[1][2], view.view[2][2]);
    RenderRegistry& reg = RenderRegistry::Get();

    // Everything blended is drawn far to near, lines, trails and particle systems alike.
    struct Entry {
        float distance;
        int kind;  // 0 line, 1 trail, 2 particles
        const Component* c;
    };
    std::vector<Entry> entries;
    auto consider = [&](const Component* c, int kind, const Bounds& b) {
        if (!RenderRegistry::InRenderedScene(*c) || !InMask(cam.cullingMask, c->GetObject().Layer())) return;
        if (!frustum.Intersects(b)) return;
        // One distance, to the centre of the bounds, stands for the whole component, so the
        // particles of two overlapping systems are not interleaved.
        entries.push_back({glm::dot(b.center - camPos, camFwd), kind, c});
    };
    for (const LineRenderer* l : reg.lines.Items()) {
        if (l->PositionCount() >= 2) consider(l, 0, l->GetBounds());
    }
    for (const TrailRenderer* t : reg.trails.Items()) {
        // One point is enough for a trail, unlike a line, because the object's present position
        // can supply the second.
        if (!t->Points().empty()) consider(t, 1, t->GetBounds());
    }
    for (const ParticleSystem* p : reg.particles.Items()) {
        if (p->ParticleCount() > 0) consider(p, 2, p->GetBounds());
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.distance > b.distance; });

    DynWriter w{plan, view};
    std::vector<RibbonPoint> pts;
    for (const Entry& e : entries) {
        const Material* mat = nullptr;
        std::shared_ptr<const Texture2D> fallback = Texture2D::White();
        if (e.kind == 0) mat = static_cast<const LineRenderer*>(e.c)->material.get();
        if (e.kind == 1) mat = static_cast<const TrailRenderer*>(e.c)->material.get();
        if (e.kind == 2) {
            mat = static_cast<const ParticleSystem*>(e.c)->material.get();
            fallback = Texture2D::SoftDot();
        }
        std::shared_ptr<const Texture2D> tex = mat && mat->MainTexture() ? mat->MainTexture() : fallback;
        BlendMode blend = mat && mat->Kind() == ShaderKind::Additive ? BlendMode::Additive : BlendMode::Alpha;
        Color tint = mat ? mat->MainColor() : Color::White;
        // Taken before any geometry is written; Begin and the End at the bottom of the loop must
        // both get this value.
        std::uint32_t first = static_cast<std::uint32_t>(plan.dynIndices.size());
        w.Begin(tex, blend, first);
        pts.clear();
        if (e.kind == 0) {
            const auto* l = static_cast<const LineRenderer*>(e.c);
            std::vector<Vec3> wp = l->WorldPositions();
            // A loop is closed by repeating its first point. With two points that would only
            // retrace the same segment.
            if (l->loop && wp.size() > 2) wp.push_back(wp.front());
            float total = 0.0f;
            for (size_t i = 1; i < wp.size(); ++i) total += glm::distance(wp[i - 1], wp[i]);
            Vec3 normal =
                l->alignment == LineAlignment::TransformZ ? l->GetTransform().Forward() : Vec3(0.0f);
            float along = 0.0f;
            for (size_t i = 0; i < wp.size(); ++i) {
                if (i > 0) along += glm::distance(wp[i - 1], wp[i]);
                // Width and colour follow the length travelled: points at 0, 1 and 4 m get t 0,
                // 0.25 and 1. When all the points coincide the length is 0, and t is spread by
                // index instead.
                float t =
                    total > 0.0f ? along / total : static_cast<float>(i) / static_cast<float>(wp.size() - 1);
                pts.push_back({wp[i], normal, l->WidthAt(t), l->colorGradient.Evaluate(t), t});
            }
            Ribbon(w, pts, camPos, camUp, tint);
        } else if (e.kind == 1) {
            const auto* t = static_cast<const TrailRenderer*>(e.c);
            float life = t->Lifetime();
            float now = Time::GameTime();
            float m = IsFinite(t->widthMultiplier) ? std::max(t->widthMultiplier, 0.0f) : 1.0f;
            float endW = (IsFinite(t->endWidth) ? Clamp(t->endWidth, 0.0f, 100.0f) : 0.0f) * m;
            bool flat = t->alignment == TrailAlignment::Flat;
            for (const TrailRenderer::Point& p : t->Points()) {
                // 0 when just laid, 1 at the end of its life. With a lifetime of 2 s, a point laid
                // 0.5 s ago has age 0.25, so width 1 with an end width of 0.2 is drawn at 0.8.
                float age = Clamp01((now - p.time) / life);
                pts.push_back({p.position, flat ? p.normal : Vec3(0.0f), p.width + (endW - p.width) * age,
                               Color::Lerp(p.color, t->endColor, age), age});
            }
            // The live end at the object, while it still lays points.
            Vec3 head = t->GetTransform().Position();
            // Trails without points were left out earlier, so pts.back() exists. A head within 0.1
            // mm of the last point is skipped, as so short a segment has no useful direction.
            if (t->emitting && IsFinite(head) && glm::distance(head, pts.back().position) > 1e-4f) {
                float w0 = (IsFinite(t->startWidth) ? Clamp(t->startWidth, 0.0f, 100.0f) : 0.0f) * m;
                pts.push_back({head, flat ? SafeNormalize(t->GetTransform().Up(), Vec3Up()) : Vec3(0.0f), w0,
                               t->startColor, 0.0f});
            }
            Ribbon(w, pts, camPos, camUp, tint);
        } else {
            const auto* ps = static_cast<const ParticleSystem*>(e.c);
            // Particles of one system, far to near.
            std::vector<std::pair<float, const Particle*>> order;
            order.reserve(ps->Particles().size());
            for (const Particle& p : ps->Particles())
                order.push_back({glm::dot(ps->WorldPosition(p) - camPos, camFwd), &p});
            // Additive blending gives the same sum in any order, so only alpha-blended particles
            // pay for the sort.
            if (blend == BlendMode::Alpha) {
                std::stable_sort(order.begin(), order.end(),
                                 [](const auto& a, const auto& b) { return a.first > b.first; });
            }
            for (const auto& [dist, pp] : order) {
                // Leaves out particles behind the camera or nearer than its near plane.
                if (dist < cam.NearClip()) continue;
                const Particle& p = *pp;
                Vec3 c = ps->WorldPosition(p);
                float s = ps->SizeOf(p) * 0.5f;
                if (s <= 0.0f) continue;
                std::uint32_t col = PackColor(ps->ColorOf(p) * tint);
                float a = p.rotation * Deg2Rad;
                float ca = std::cos(a), sa = std::sin(a);
                if (ps->renderMode == ParticleRenderMode::Stretched) {
                    Vec3 vel = ps->space == ParticleSpace::World
                                   ? p.velocity
                                   : ps->GetTransform().TransformDirection(p.velocity);
                    float speed = glm::length(vel);
                    // A particle at rest has no direction of travel and is laid along the camera's
                    // up axis.
                    Vec3 axis = SafeNormalize(vel, camUp);
                    Vec3 side = SafeNormalize(glm::cross(axis, camPos - c), camRight) * s;
                    // Full size times lengthScale plus the stretch from speed: size 0.2 with scale
                    // 2, at 10 m/s with velocityScale 0.05, gives 0.4 + 0.5 = 0.9 m. The quad
                    // trails back from the particle, and its rotation is not used.
                    float len = s * 2.0f * std::max(ps->lengthScale, 0.0f) +
                                speed * std::max(ps->velocityScale, 0.0f);
                    Vec3 tail = c - axis * len;
                    w.Quad(tail - side, c - side, c + side, tail + side, col);
                } else {
                    // Horizontal particles lie flat on the world's x and z axes; the others face
                    // the camera.
                    Vec3 r0 = ps->renderMode == ParticleRenderMode::Horizontal ? Vec3Right() : camRight;
                    Vec3 u0 = ps->renderMode == ParticleRenderMode::Horizontal ? Vec3Forward() : camUp;
                    // Turns both axes by the particle's rotation: at 90 degrees r points along u0
                    // and u along -r0. As s is half the size, the quad is the full size across.
                    Vec3 r = (r0 * ca + u0 * sa) * s;
                    Vec3 u = (u0 * ca - r0 * sa) * s;
                    w.Quad(c - r - u, c + r - u, c + r + u, c - r + u, col);
                }
                // Counts the particles actually written, once for each view that draws them.
                ++stats.particles;
            }
        }
        w.End(first);
    }
}

// Writes the debug lines after the effects in the same dynamic arrays, once per view. With no
// lines it returns early, and BuildView counts a draw call only for a positive indexCount.
void FrameBuilder::BuildDebugLines(FramePlan& plan, ViewPlan& view) {
    const auto& lines = DebugDraw::Lines();
    if (lines.empty()) return;
    view.debugLines.firstIndex = static_cast<std::uint32_t>(plan.dynIndices.size());
    view.debugLines.lines = true;
    view.debugLines.blend = BlendMode::Alpha;
    for (const auto& l : lines) {
        std::uint32_t i = static_cast<std::uint32_t>(plan.dynVertices.size());
        std::uint32_t c = PackColor(l.color);
        plan.dynVertices.push_back({l.a, {0.0f, 0.0f}, c});
        plan.dynVertices.push_back({l.b, {0.0f, 0.0f}, c});
        plan.dynIndices.push_back(i);
        plan.dynIndices.push_back(i + 1);
    }
    // Two indices for each line, so 3 lines make 6.
    view.debugLines.indexCount = static_cast<std::uint32_t>(lines.size() * 2);
}

}  // namespace engine::detail
