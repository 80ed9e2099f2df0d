/*
 * Keeps a tree of poses in which local values are the source and world values are a cache rebuilt
 * on demand. Setters store a local value and call MarkDirty, which flags the whole subtree; world
 * getters call Update, which cleans the ancestors first and then this node. World setters convert
 * their argument into the parent's space and go through the local setters. The rule to preserve is
 * that a dirty node has no clean descendants, since MarkDirty stops at nodes already dirty. Const
 * getters write the cache, so even reads are not thread-safe.
 */
#include "engine/Core/Transform.h"

#include <algorithm>

#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"

namespace engine {

void Transform::MarkDirty() {
    // A dirty transform's descendants are all dirty too (Update cleans a parent before its
    // child), and every Version() read cleans, so a dirty one has changed since anyone last
    // looked: it and its subtree need no second pass. An animator writing twenty bones of one
    // character thus walks the skeleton once, not once per bone.
    if (dirty_) return;
    dirty_ = true;
    // The version moves once per change from clean to dirty, so several writes with no world read
    // between them count as one.
    ++version_;
    if (children_.empty()) return;
    // Iterative walk: deep hierarchies (ragdoll chains, city blocks) must not recurse deeply.
    // The stack is kept between calls, so marking allocates nothing once it has grown.
    static thread_local std::vector<Transform*> stack;
    // Only entries above the size found on entry belong to this call, so the loop leaves alone
    // anything already on the shared stack.
    const size_t base = stack.size();
    stack.push_back(this);
    while (stack.size() > base) {
        Transform* t = stack.back();
        stack.pop_back();
        for (Transform* c : t->children_) {
            if (c->dirty_) continue;
            c->dirty_ = true;
            ++c->version_;
            if (!c->children_.empty()) stack.push_back(c);
        }
    }
}

void Transform::Update() const {
    if (!dirty_) return;
    // Applied to a point from right to left: scale, then rotation, then translation.
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    if (parent_) {
        // The parent's cache must be current before it is read below. The recursion stops at the
        // first clean ancestor, or at the root.
        parent_->Update();
        localToWorld_ = parent_->localToWorld_ * local;
        // Position goes through the parent's full matrix, so it includes any shear, while rotation
        // and scale are combined separately without it.
        worldPosition_ = Vec3(parent_->localToWorld_ * Vec4(localPosition_, 1.0f));
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        localToWorld_ = local;
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    dirty_ = false;
}

void Transform::SetLocalPosition(const Vec3& p) {
    // A NaN or infinity would spread to every descendant through Update, so the call is ignored
    // and the old value stays.
    if (!IsFinite(p)) return;
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) {
    if (!IsFinite(q)) return;
    localRotation_ = glm::normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
    if (!IsFinite(s)) return;
    localScale_ = s;
    MarkDirty();
}

// Both parts are checked before either is stored, so a bad rotation also leaves the position
// untouched.
void Transform::SetLocalPose(const Vec3& p, const Quat& q) {
    if (!IsFinite(p) || !IsFinite(q)) return;
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    MarkDirty();
}

Vec3 Transform::LocalEulerAngles() const { return QuatToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

Vec3 Transform::Position() const {
    Update();
    return worldPosition_;
}

Quat Transform::Rotation() const {
    Update();
    return worldRotation_;
}

Vec3 Transform::LossyScale() const {
    Update();
    return worldScale_;
}

// With an unrotated parent at (10,0,0) and scale 2, world (14,0,0) is stored as local (2,0,0).
void Transform::SetPosition(const Vec3& p) {
    if (!IsFinite(p)) return;
    if (parent_) {
        SetLocalPosition(parent_->InverseTransformPoint(p));
    } else {
        SetLocalPosition(p);
    }
}

void Transform::SetRotation(const Quat& q) {
    if (!IsFinite(q)) return;
    if (parent_) {
        // World rotation is parent * local, so the parent's inverse must be multiplied on the
        // left.
        SetLocalRotation(glm::inverse(parent_->Rotation()) * q);
    } else {
        SetLocalRotation(q);
    }
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    if (!IsFinite(p) || !IsFinite(q)) return;
    if (parent_) {
        SetLocalPose(parent_->InverseTransformPoint(p), glm::inverse(parent_->Rotation()) * q);
    } else {
        SetLocalPose(p, q);
    }
}

Vec3 Transform::EulerAngles() const { return QuatToEuler(Rotation()); }
void Transform::SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

Vec3 Transform::Forward() const { return Rotation() * Vec3(0, 0, 1); }
Vec3 Transform::Right() const { return Rotation() * Vec3(1, 0, 0); }
Vec3 Transform::Up() const { return Rotation() * Vec3(0, 1, 0); }

void Transform::LookAt(const Vec3& worldPoint, const Vec3& up) {
    Vec3 dir = worldPoint - Position();
    // The threshold is on squared length: a target closer than 1e-6 units gives no usable
    // direction, and the rotation is kept.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(LookRotation(glm::normalize(dir), up));
}

void Transform::Rotate(const Vec3& eulerDegrees, bool worldSpace) {
    Quat q = EulerToQuat(eulerDegrees);
    // The multiplication order picks the axes: q on the left turns about the world axes, q on the
    // right about the transform's own.
    if (worldSpace) {
        SetRotation(q * Rotation());
    } else {
        SetLocalRotation(localRotation_ * q);
    }
}

void Transform::Translate(const Vec3& delta, bool worldSpace) {
    if (worldSpace) {
        SetPosition(Position() + delta);
    } else {
        // TransformDirection rotates without scaling, so delta is measured in world units even
        // along the local axes.
        SetPosition(Position() + TransformDirection(delta));
    }
}

const Mat4& Transform::LocalToWorldMatrix() const {
    Update();
    return localToWorld_;
}

Mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(LocalToWorldMatrix() * Vec4(p, 1.0f)); }

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    // The steps of the world pose are undone in reverse: translation, then rotation, then scale.
    Update();
    // Exact inverse of T*R*S without a general matrix inverse.
    Vec3 local = glm::inverse(worldRotation_) * (p - worldPosition_);
    return local / SafeScale(worldScale_);
}

Vec3 Transform::TransformDirection(const Vec3& d) const { return Rotation() * d; }
Vec3 Transform::InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }
// The w of 0 drops the translation, so a vector is rotated and scaled but not moved; the direction
// versions above ignore scale as well.
Vec3 Transform::TransformVector(const Vec3& v) const { return Vec3(LocalToWorldMatrix() * Vec4(v, 0.0f)); }
Vec3 Transform::InverseTransformVector(const Vec3& v) const {
    return (glm::inverse(Rotation()) * v) / SafeScale(LossyScale());
}

// Makes a scale usable as a divisor: components nearer to zero than 1e-8 become 1e-8 with their
// sign kept, and exact zero becomes positive.
Vec3 Transform::SafeScale(const Vec3& s) {
    auto fix = [](float v) { return std::abs(v) < 1e-8f ? (v < 0 ? -1e-8f : 1e-8f) : v; };
    return Vec3(fix(s.x), fix(s.y), fix(s.z));
}

// Only unlinks the two sides. The caller must mark the transform dirty and notify the owner, as
// SetParent does.
void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return true;
    // Accepting a descendant as parent would close a loop, and the walks up parent_ would never
    // end.
    if (parent && (parent == this || parent->IsChildOf(this))) return false;
    if (parent && &parent->GetObject().GetScene() != &owner_.GetScene()) {
        owner_.MoveToScene(parent->GetObject().GetScene());
    }
    // The world pose must be read before the links change, because it is computed through the old
    // parent. Reading it also leaves this transform clean, so the MarkDirty at the end takes full
    // effect.
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();
    bool wasRoot = parent_ == nullptr;
    DetachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    // By now parent_ and the child lists are the new ones, but the local values are still those
    // from before.
    owner_.OnParentChanged(wasRoot);
    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(worldPos);
            localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * worldRot);
            // A world scale of 2 under a parent scaled by 4 gives a local scale of 0.5.
            localScale_ = worldScale / SafeScale(parent_->LossyScale());
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    // Needed even when the local values were kept, since the world pose now follows another
    // parent.
    MarkDirty();
    return true;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : owner_.GetScene().RootTransforms();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

// The index counts places after this transform is taken out: in A B C D, moving A to index 2 gives
// B C A D. Out-of-range values are clamped to the ends, which SetAsLastSibling relies on.
void Transform::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : owner_.GetScene().MutableRootTransforms();
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// A transform counts as a child of itself, which SetParent's loop check uses. A null ancestor
// gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == ancestor) return true;
    }
    return false;
}

// An empty path returns this transform, and empty parts are skipped, so "A//B/" equals "A/B".
// Among siblings with the same name the first wins, with no return to try the others if the rest
// of the path fails.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : current->children_) {
            if (c->GetObject().Name() == part) {
                next = c;
                break;
            }
        }
        current = next;
    }
    return const_cast<Transform*>(current);
}

}  // namespace engine
