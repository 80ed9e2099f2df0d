/*
 * Turns anchors, pivot, position and size delta into rectangles and matrices. Nothing derived is
 * cached: Rect and LocalToScreenMatrix climb the parents on each call, while the variants ending
 * in In take the parent's rectangle and spare a tree walk that climb. Setters check their input
 * before storing it and raise the version through Changed. While a root canvas drives the object,
 * its screen rectangle and scale replace the anchor arithmetic. SyncTransform finally copies the
 * result into the Transform.
 */
#include "engine/UI/RectTransform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/UiScreen.h"

namespace engine {

bool RectTransform::Accept(Vec2 v, const char* what) const {
    if (IsFinite(v)) return true;
    Log::Warning("RectTransform", Str("{} of '{}' is not finite; ignored", what, Name()));
    return false;
}

void RectTransform::SetAnchorMin(Vec2 v) {
    if (!Accept(v, "anchorMin")) return;
    if (anchorMin_ == v) return;
    anchorMin_ = v;
    Changed();
}

void RectTransform::SetAnchorMax(Vec2 v) {
    if (!Accept(v, "anchorMax")) return;
    if (anchorMax_ == v) return;
    anchorMax_ = v;
    Changed();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    // Both corners are checked before either is stored, so a bad one cannot leave a half-changed
    // pair.
    if (!Accept(min, "anchorMin") || !Accept(max, "anchorMax")) return;
    if (anchorMin_ == min && anchorMax_ == max) return;
    anchorMin_ = min;
    anchorMax_ = max;
    Changed();
}

void RectTransform::SetPivot(Vec2 v) {
    if (!Accept(v, "pivot")) return;
    if (pivot_ == v) return;
    pivot_ = v;
    Changed();
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    if (!Accept(v, "anchoredPosition")) return;
    if (anchoredPosition_ == v) return;
    anchoredPosition_ = v;
    Changed();
}

void RectTransform::SetSizeDelta(Vec2 v) {
    if (!Accept(v, "sizeDelta")) return;
    if (sizeDelta_ == v) return;
    sizeDelta_ = v;
    Changed();
}

void RectTransform::SetOffsetMin(Vec2 v) {
    if (!Accept(v, "offsetMin")) return;
    // Moves the lower-left corner and keeps the upper-right one. With pivot 0.5, position 0 and
    // size 100, the minimum offset is -50; setting -30 gives size 80 and position 10, so the
    // maximum offset stays at 10 + 40 = 50.
    Vec2 offset = v - OffsetMin();
    sizeDelta_ -= offset;
    anchoredPosition_ += offset * (Vec2(1.0f) - pivot_);
    Changed();
}

void RectTransform::SetOffsetMax(Vec2 v) {
    if (!Accept(v, "offsetMax")) return;
    // The mirror case: the lower-left corner stays. From the same start, raising the maximum
    // offset from 50 to 70 gives size 120 and position 10, and the minimum offset is still 10 - 60
    // = -50.
    Vec2 offset = v - OffsetMax();
    sizeDelta_ += offset;
    anchoredPosition_ += offset * pivot_;
    Changed();
}

void RectTransform::Set(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta) {
    if (!Accept(anchorMin, "anchorMin") || !Accept(anchorMax, "anchorMax") || !Accept(pivot, "pivot") ||
        !Accept(anchoredPosition, "anchoredPosition") || !Accept(sizeDelta, "sizeDelta")) {
        return;
    }
    // Returning early on equal values keeps the version steady when the same layout is set again.
    if (anchorMin_ == anchorMin && anchorMax_ == anchorMax && pivot_ == pivot &&
        anchoredPosition_ == anchoredPosition && sizeDelta_ == sizeDelta) {
        return;
    }
    anchorMin_ = anchorMin;
    anchorMax_ = anchorMax;
    pivot_ = pivot;
    anchoredPosition_ = anchoredPosition;
    sizeDelta_ = sizeDelta;
    Changed();
}

void RectTransform::StretchToParent() {
    Set(Vec2(0.0f), Vec2(1.0f), Vec2(0.5f), Vec2(0.0f), Vec2(0.0f));
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    if (!IsFinite(size)) {
        Log::Warning("RectTransform", Str("size of '{}' is not finite; ignored", Name()));
        return;
    }
    int i = static_cast<int>(axis);
    Vec2 parentSize = ParentRect().Size();
    Vec2 delta = sizeDelta_;
    // In a parent 400 wide with anchors at 0.25 and 0.75, the anchors span 200, so a size of 150
    // needs a delta of -50.
    delta[i] = size - parentSize[i] * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(delta);
}

const Canvas* RectTransform::DrivingCanvas() const {
    const Canvas* c = canvas_.Get();
    // A canvas that is not a root does not drive: its rectangle follows the anchors like any other
    // element's.
    return c && c->IsRootCanvas() ? c : nullptr;
}

RectTransform* RectTransform::ParentRectTransform() const {
    Transform* parent = GetTransform().Parent();
    return parent ? parent->GetObject().GetComponent<RectTransform>() : nullptr;
}

UiRect RectTransform::ParentRect() const {
    if (const RectTransform* parent = ParentRectTransform()) return parent->Rect();
    // With an empty parent the anchors add nothing, so the size is the size delta alone.
    return {};
}

UiRect RectTransform::Rect() const {
    if (const Canvas* canvas = DrivingCanvas()) return canvas->ScreenRect(pivot_);
    return RectIn(ParentRect());
}

UiRect RectTransform::RectIn(const UiRect& parentRect) const {
    // The stored anchors and size delta are kept but play no part while a root canvas drives the
    // rectangle.
    if (const Canvas* canvas = DrivingCanvas()) return canvas->ScreenRect(pivot_);
    Vec2 size = parentRect.Size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    // The pivot is the origin of local space: a 100 by 40 element with pivot (0.5, 0) starts at x
    // = -50 and y = 0.
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vec2 RectTransform::LocalPivotPosition() const {
    return LocalPivotPositionIn(ParentRect());
}

Vec2 RectTransform::LocalPivotPositionIn(const UiRect& parent) const {
    Vec2 minCorner = parent.PointAt(anchorMin_);
    Vec2 maxCorner = parent.PointAt(anchorMax_);
    // The anchored position counts from the point that lies at the pivot's fraction between the
    // anchors. For anchors 0 and 1 across a parent from -200 to 200, pivot 0.5 gives 0 and pivot 0
    // gives -200.
    Vec2 reference = minCorner + (maxCorner - minCorner) * pivot_;
    return reference + anchoredPosition_;
}

Mat4 RectTransform::LocalMatrixIn(const UiRect& parentRect) const {
    const Transform& t = GetTransform();
    Vec2 p = LocalPivotPositionIn(parentRect);
    // The order is translate, rotate, scale. Since local space has its origin at the pivot, the
    // element turns and scales about that point.
    Mat4 m = glm::translate(Mat4(1.0f), Vec3(p, t.LocalPosition().z));
    m *= glm::mat4_cast(t.LocalRotation());
    return glm::scale(m, t.LocalScale());
}

Mat4 RectTransform::LocalToScreenMatrix() const {
    if (const Canvas* canvas = DrivingCanvas()) {
        // A root canvas sits on the screen regardless of the objects above it.
        float scale = canvas->ScaleFactor();
        Vec2 pivotOnScreen = UiScreen::Size() * pivot_;
        Mat4 m = glm::translate(Mat4(1.0f), Vec3(pivotOnScreen, 0.0f));
        return glm::scale(m, Vec3(scale, scale, 1.0f));
    }
    // The climb ends at a root canvas or at the first parent object without a RectTransform; in
    // the second case the matrix starts from identity and an empty rectangle.
    Mat4 parent(1.0f);
    UiRect parentRect;
    if (const RectTransform* p = ParentRectTransform()) {
        parent = p->LocalToScreenMatrix();
        parentRect = p->Rect();
    }
    return parent * LocalMatrixIn(parentRect);
}

std::array<Vec3, 4> RectTransform::LocalCorners() const {
    UiRect r = Rect();
    return {Vec3(r.XMin(), r.YMin(), 0.0f), Vec3(r.XMin(), r.YMax(), 0.0f), Vec3(r.XMax(), r.YMax(), 0.0f),
            Vec3(r.XMax(), r.YMin(), 0.0f)};
}

std::array<Vec3, 4> RectTransform::WorldCorners() const {
    Mat4 m = LocalToScreenMatrix();
    std::array<Vec3, 4> corners = LocalCorners();
    for (Vec3& c : corners) c = Vec3(m * Vec4(c, 1.0f));
    return corners;
}

// Intersects the line through a screen point along the view direction (z) with the plane of
// the element (local z = 0).
bool ScreenPointToLocal(const Mat4& localToScreen, Vec2 screenPoint, Vec2& localPoint) {
    if (!IsFinite(screenPoint)) return false;
    float det = glm::determinant(localToScreen);
    // A scale of 0 on any axis, z included, makes the determinant 0 and leaves no inverse. On each
    // false return localPoint keeps its old value.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return false;
    Mat4 inverse = glm::inverse(localToScreen);
    Vec4 origin = inverse * Vec4(screenPoint, 0.0f, 1.0f);
    Vec4 direction = inverse * Vec4(0.0f, 0.0f, 1.0f, 0.0f);
    if (std::fabs(direction.z) < 1e-6f) return false;  // seen edge-on
    // Solves origin.z + t * direction.z = 0. For an element turned only about z the direction has
    // no x or y part, so t does not move the point sideways.
    float t = -origin.z / direction.z;
    Vec2 p(origin.x + direction.x * t, origin.y + direction.y * t);
    if (!IsFinite(p)) return false;
    localPoint = p;
    return true;
}

bool RectTransform::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                                       Vec2& localPoint) {
    return ScreenPointToLocal(rect.LocalToScreenMatrix(), screenPoint, localPoint);
}

bool RectTransform::RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint) {
    Vec2 local;
    // The test runs in local space, so it also holds for rotated elements, and the point is read
    // only after the conversion succeeded.
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, local) && rect.Rect().Contains(local);
}

Canvas* RectTransform::GetCanvas() const {
    for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
        for (Canvas* c : t->GetObject().GetComponents<Canvas>()) {
            // A disabled canvas does not stop the search, which goes on to the next canvas or
            // parent.
            if (c->IsActiveAndEnabled()) return c;
        }
    }
    return nullptr;
}

void RectTransform::SyncTransform() {
    SyncTransformIn(ParentRect());
}

void RectTransform::SyncTransformIn(const UiRect& parentRect) {
    Transform& t = GetTransform();
    if (const Canvas* canvas = DrivingCanvas()) {
        // A root canvas's Transform sits on the screen too, so the world positions of the
        // elements below it are screen pixels.
        Vec3 position(UiScreen::Size() * pivot_, 0.0f);
        // The tolerance keeps rounding noise from rewriting the Transform on each sync.
        if (glm::distance(t.Position(), position) > 1e-3f) t.SetPosition(position);
        float scale = canvas->ScaleFactor();
        Vec3 parentScale = t.Parent() ? t.Parent()->LossyScale() : Vec3(1.0f);
        // Divides out the parent's scale so that the world scale equals the canvas factor: factor
        // 2 under a parent scaled by 4 needs a local 0.5. A parent scale near 0 cannot be divided
        // out, so the plain factor is used.
        auto divide = [](float a, float b) { return std::fabs(b) > 1e-6f ? a / b : a; };
        Vec3 local(divide(scale, parentScale.x), divide(scale, parentScale.y), divide(1.0f, parentScale.z));
        if (glm::distance(t.LocalScale(), local) > 1e-6f) t.SetLocalScale(local);
        return;
    }
    Vec3 current = t.LocalPosition();
    Vec2 p = LocalPivotPositionIn(parentRect);
    // Writes only on a change and carries z over, since the anchors determine x and y alone.
    if (current.x != p.x || current.y != p.y) t.SetLocalPosition(Vec3(p, current.z));
}

RectTransform& EnsureRectTransform(Object& object) {
    // Looking first makes repeated calls harmless: an existing rectangle is returned instead of a
    // second one being added.
    if (RectTransform* rt = object.GetComponent<RectTransform>()) return *rt;
    return *object.AddComponent<RectTransform>();
}

RectTransform& CreateUiObject(std::string name, Transform* parent) {
    Scene& scene = parent ? parent->GetObject().GetScene() : SceneManager::Current();
    Object* object = scene.CreateObject(std::move(name), parent);
    return *object->AddComponent<RectTransform>();
}

}  // namespace engine
