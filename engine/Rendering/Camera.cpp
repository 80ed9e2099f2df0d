/*
 * Keeps enabled cameras in the render registry and converts between world, viewport and screen
 * space. The matrices are rebuilt on each call from the transform and the clamped lens fields, so
 * edits to those fields take effect at once. Screen conversions go through the viewport's pixel
 * size and offset, then through the 0..1 viewport functions. Picking rays come from inverting the
 * same view-projection matrix that is used for drawing.
 */
#include "engine/Rendering/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Core/Object.h"
#include "engine/Core/Transform.h"
#include "engine/Rendering/Detail/RenderRegistry.h"
#include "engine/Rendering/Renderer.h"

namespace engine {

void Camera::OnEnable() {
    auto& list = detail::RenderRegistry::Get().cameras;
    // The search keeps a camera from being listed, and so rendered, twice if it is enabled again
    // while still registered.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Camera::OnDisable() {
    std::erase(detail::RenderRegistry::Get().cameras, this);
}

bool Camera::IsMarkedMain() const {
    if (isMain) return true;
    const std::string& n = GetObject().Name();
    return n == "MainCamera" || n == "Main Camera";
}

Camera* Camera::Main() {
    // The first marked camera ends the search; the first usable unmarked one is only remembered as
    // a fallback.
    Camera* first = nullptr;
    for (Camera* c : detail::RenderRegistry::Get().cameras) {
        if (!c->IsActiveAndEnabled() || !detail::RenderRegistry::InRenderedScene(*c)) continue;
        if (c->IsMarkedMain()) return c;
        if (!first) first = c;
    }
    return first;
}

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> out;
    for (Camera* c : detail::RenderRegistry::Get().cameras) {
        if (c->IsActiveAndEnabled() && detail::RenderRegistry::InRenderedScene(*c)) out.push_back(c);
    }
    // A stable sort leaves cameras of equal depth in registry order, so which one draws on top
    // does not vary.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

float Camera::FieldOfView() const {
    return IsFinite(fieldOfView) ? Clamp(fieldOfView, 1.0f, 179.0f) : DefaultFieldOfView;
}

float Camera::NearClip() const {
    return IsFinite(nearClipPlane) ? std::max(nearClipPlane, 0.01f) : 0.1f;
}

float Camera::FarClip() const {
    float n = NearClip();
    float f = IsFinite(farClipPlane) ? farClipPlane : 1000.0f;
    // The gap keeps the projection from dividing by zero: near 5 with far 2 gives a far plane of
    // 5.01.
    return std::max(f, n + 0.01f);
}

Vec2 Camera::ScreenSize() {
    if (Renderer* r = Renderer::Current()) {
        PixelSize s = r->DrawableSize();
        // At least one pixel each way, so a drawable of zero size cannot lead to a zero division
        // later.
        return {static_cast<float>(std::max(s.width, 1)), static_cast<float>(std::max(s.height, 1))};
    }
    return {1280.0f, 720.0f};
}

namespace {
ViewportRect ClampedRect(const ViewportRect& r) {
    auto fin = [](float v, float d) { return IsFinite(v) ? v : d; };
    ViewportRect c;
    c.x = Clamp01(fin(r.x, 0.0f));
    c.y = Clamp01(fin(r.y, 0.0f));
    // The size is limited to what is left beside the offset: x = 0.75 with width 0.5 becomes width
    // 0.25.
    c.width = Clamp(fin(r.width, 1.0f), 0.0f, 1.0f - c.x);
    c.height = Clamp(fin(r.height, 1.0f), 0.0f, 1.0f - c.y);
    return c;
}
}  // namespace

Vec2 Camera::ViewportPixelSize() const {
    Vec2 s = ScreenSize();
    ViewportRect r = ClampedRect(rect);
    // A viewport of zero width or height still counts as one pixel, which Aspect and the screen
    // conversions need because they divide by this size.
    return glm::max(Vec2(r.width * s.x, r.height * s.y), Vec2(1.0f));
}

Vec2 Camera::ViewportPixelOffset() const {
    Vec2 s = ScreenSize();
    ViewportRect r = ClampedRect(rect);
    return {r.x * s.x, r.y * s.y};
}

float Camera::Aspect() const {
    Vec2 p = ViewportPixelSize();
    return p.x / p.y;
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // The conjugate inverts a rotation only for a unit quaternion, hence the normalising.
    Quat q = SafeNormalize(t.Rotation());
    // Inverse of the camera's rigid pose (scale is ignored: it must not squash the view).
    Mat4 r = glm::mat4_cast(glm::conjugate(q));
    return glm::translate(r, -t.Position());
}

Mat4 Camera::ProjectionMatrix() const {
    float n = NearClip(), f = FarClip();
    if (orthographic) {
        float h = IsFinite(orthographicSize) ? std::max(std::abs(orthographicSize), 0.001f) : 5.0f;
        float w = h * Aspect();
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    return glm::perspectiveLH_NO(FieldOfView() * Deg2Rad, Aspect(), n, f);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    Vec4 view = ViewMatrix() * Vec4(world, 1.0f);
    Vec4 clip = ProjectionMatrix() * view;
    // Keeps the sign of w, so a point behind a perspective camera comes out mirrored in x and y;
    // callers tell it by the negative z. Only a w near zero is replaced, to avoid dividing by it.
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    Vec2 ndc = Vec2(clip) / w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec3 v = WorldToViewportPoint(world);
    Vec2 size = ViewportPixelSize(), off = ViewportPixelOffset();
    return {off.x + v.x * size.x, off.y + v.y * size.y, v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    Vec2 size = ViewportPixelSize(), off = ViewportPixelOffset();
    Vec2 vp = (Vec2(screen) - off) / size;
    Ray ray = ViewportPointToRay(vp);
    // The ray starts on the near plane; move along it until the forward distance is screen.z.
    Vec3 fwd = GetTransform().Forward();
    // Off-axis rays gain less depth per unit travelled. With a start depth of 0.1, screen.z = 10
    // and along = 0.9, the point lies (10 - 0.1) / 0.9 = 11 units along the ray.
    float along = glm::dot(ray.direction, fwd);
    float startDepth = glm::dot(ray.origin - GetTransform().Position(), fwd);
    // A ray running sideways to the view never reaches the wanted depth, so its start is returned
    // instead.
    if (std::abs(along) < 1e-6f) return ray.origin;
    return ray.GetPoint((screen.z - startDepth) / along);
}

Ray Camera::ViewportPointToRay(const Vec2& viewport) const {
    Mat4 inv = glm::inverse(ViewProjectionMatrix());
    Vec2 ndc = viewport * 2.0f - 1.0f;
    // Unprojects the same viewport position at clip depths -1 and 1, the near and far planes.
    // Taking both points serves perspective and orthographic cameras alike.
    Vec4 a = inv * Vec4(ndc, -1.0f, 1.0f);
    Vec4 b = inv * Vec4(ndc, 1.0f, 1.0f);
    Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
    Ray r;
    r.origin = pa;
    r.direction = SafeNormalize(pb - pa, GetTransform().Forward());
    return r;
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    Vec2 size = ViewportPixelSize(), off = ViewportPixelOffset();
    return ViewportPointToRay((screen - off) / size);
}

}  // namespace engine
