/*
 * Holds a triangle mesh as parallel vertex arrays plus an index list, with operations to derive
 * normals and bounds, merge meshes and fix winding. Setters replace whole arrays without comparing
 * lengths, so they can be called in any order; IsValid checks the finished result. New vertices
 * refresh the bounds at once, but normals change only on request. Methods that edit an existing
 * mesh's data finish with Touch.
 */
#include "engine/Rendering/Mesh.h"

#include <atomic>

#include "engine/Core/Log.h"

namespace engine {
namespace {
std::atomic<std::uint64_t> nextMeshId{1};
}

Mesh::Mesh(std::string name) : name_(std::move(name)), id_(nextMeshId++) {}

void Mesh::SetVertices(std::vector<Vec3> vertices) {
    vertices_ = std::move(vertices);
    // Must follow the move, as it reads the stored vertices.
    RecalculateBounds();
    Touch();
}
void Mesh::SetNormals(std::vector<Vec3> normals) {
    normals_ = std::move(normals);
    Touch();
}
void Mesh::SetColors(std::vector<Color> colors) {
    colors_ = std::move(colors);
    Touch();
}
void Mesh::SetUVs(std::vector<Vec2> uvs) {
    uvs_ = std::move(uvs);
    Touch();
}
void Mesh::SetTriangles(std::vector<std::uint32_t> indices) {
    indices_ = std::move(indices);
    Touch();
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    colors_.clear();
    uvs_.clear();
    indices_.clear();
    bounds_ = Bounds();
    Touch();
}

// Gives smooth normals: every triangle adds its face vector to its three corners, and the sums are
// normalised at the end. Vertices shared between faces blend them; duplicated vertices keep hard
// edges.
void Mesh::RecalculateNormals() {
    std::vector<Vec3> n(vertices_.size(), Vec3(0.0f));
    size_t count = vertices_.size();
    // Written as i + 2 < size because size - 2 would wrap around on an empty list. One or two
    // leftover indices are ignored.
    for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
        std::uint32_t a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
        if (a >= count || b >= count || c >= count) continue;
        // The cross product's length is twice the area, so bigger triangles weigh more.
        Vec3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        // One non-finite face would otherwise spoil the normals of all vertices it shares.
        if (!IsFinite(face)) continue;
        n[a] += face;
        n[b] += face;
        n[c] += face;
    }
    // Vertices without a triangle, or whose faces cancel out, point up.
    for (auto& v : n) v = SafeNormalize(v, Vec3Up());
    normals_ = std::move(n);
    Touch();
}

void Mesh::RecalculateBounds() {
    // Marks the first finite vertex. Without it the origin would join the box, and a mesh spanning
    // x 5 to 6 would report 0 to 6. With no finite vertex the box is empty at the origin.
    bool any = false;
    Vec3 lo(0.0f), hi(0.0f);
    for (const Vec3& v : vertices_) {
        if (!IsFinite(v)) continue;
        if (!any) {
            lo = hi = v;
            any = true;
        } else {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::Append(const Mesh& other, const Mat4& transform, const Color& tint) {
    // Appending to itself would grow the index list that the loop below is still walking, so it
    // would never end. A copy gives a fixed source.
    if (&other == this) {
        auto copy = other.Clone();
        Append(*copy, transform, tint);
        return;
    }
    // Taken before any vertex is added, as it shifts the incoming indices: with 4 vertices here,
    // index 2 becomes 6.
    size_t base = vertices_.size();
    size_t add = other.vertices_.size();
    // Keep attribute arrays aligned: fill any this mesh lacks before appending.
    bool wantNormals = !normals_.empty() || !other.normals_.empty();
    // A non-white tint needs a colour array even if neither mesh has one.
    bool wantColors = !colors_.empty() || !other.colors_.empty() || !(tint == Color::White);
    bool wantUvs = !uvs_.empty() || !other.uvs_.empty();
    if (wantNormals) normals_.resize(base, Vec3Up());
    if (wantColors) colors_.resize(base, Color::White);
    if (wantUvs) uvs_.resize(base, Vec2(0.0f));

    // The inverse transpose keeps normals perpendicular under uneven scale. Scaling x by 2 turns
    // normal (1, 1, 0) into (0.5, 1, 0), still at right angles to the stretched edge (2, -1, 0).
    Mat4 normalMatrix = glm::transpose(glm::inverse(transform));
    for (size_t i = 0; i < add; ++i) {
        vertices_.push_back(Vec3(transform * Vec4(other.vertices_[i], 1.0f)));
        if (wantNormals) {
            Vec3 n = i < other.normals_.size() ? other.normals_[i] : Vec3Up();
            normals_.push_back(SafeNormalize(Vec3(normalMatrix * Vec4(n, 0.0f)), Vec3Up()));
        }
        // Source vertices without a colour count as white, so they take the plain tint.
        if (wantColors) colors_.push_back(i < other.colors_.size() ? other.colors_[i] * tint : tint);
        if (wantUvs) uvs_.push_back(i < other.uvs_.size() ? other.uvs_[i] : Vec2(0.0f));
    }
    // A mirroring transform turns clockwise into counter-clockwise: swap to keep the front face.
    bool mirrored = glm::determinant(Mat4(transform)) < 0.0f;
    for (size_t i = 0; i + 2 < other.indices_.size(); i += 3) {
        std::uint32_t a = other.indices_[i], b = other.indices_[i + 1], c = other.indices_[i + 2];
        if (mirrored) std::swap(b, c);
        indices_.push_back(static_cast<std::uint32_t>(base) + a);
        indices_.push_back(static_cast<std::uint32_t>(base) + b);
        indices_.push_back(static_cast<std::uint32_t>(base) + c);
    }
    RecalculateBounds();
    Touch();
}

// Stops at the first problem and describes it in `why`, which stays untouched on success.
bool Mesh::IsValid(std::string* why) const {
    auto fail = [&](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    size_t n = vertices_.size();
    if (indices_.size() % 3 != 0) return fail(Str("index count {} is not a multiple of 3", indices_.size()));
    for (std::uint32_t i : indices_) {
        if (i >= n) return fail(Str("index {} is out of range ({} vertices)", i, n));
    }
    for (const Vec3& v : vertices_) {
        if (!IsFinite(v)) return fail("a vertex position is not finite");
    }
    // An optional array is either absent or has exactly one entry per vertex.
    if (!normals_.empty() && normals_.size() != n)
        return fail(Str("{} normals for {} vertices", normals_.size(), n));
    if (!colors_.empty() && colors_.size() != n)
        return fail(Str("{} colours for {} vertices", colors_.size(), n));
    if (!uvs_.empty() && uvs_.size() != n) return fail(Str("{} uvs for {} vertices", uvs_.size(), n));
    return true;
}

std::shared_ptr<Mesh> Mesh::Clone() const {
    // Create assigns a new id, so the copy is a separate mesh with the same name.
    auto m = Create(name_);
    m->vertices_ = vertices_;
    m->normals_ = normals_;
    m->colors_ = colors_;
    m->uvs_ = uvs_;
    m->indices_ = indices_;
    m->bounds_ = bounds_;
    return m;
}

void Mesh::OrientTrianglesToNormals() {
    // Needs one normal per vertex, otherwise nothing changes. Indices must already be in range,
    // since they are used directly below.
    if (normals_.size() != vertices_.size()) return;
    for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
        std::uint32_t a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
        Vec3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        Vec3 avg = normals_[a] + normals_[b] + normals_[c];
        // A negative dot product means the winding faces away from the normals: face (0, 0, -1)
        // against a sum of (0, 0, 3) gives -3. Swapping two corners reverses the face and leaves
        // the normals alone.
        if (glm::dot(face, avg) < 0.0f) std::swap(indices_[i + 1], indices_[i + 2]);
    }
    Touch();
}

}  // namespace engine
