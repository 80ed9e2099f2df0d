/*
 * Stores triangle data with its bounds; MakeValidated filters raw lists before constructing, and
 * the constructor itself checks nothing.
 */
#include "engine/Physics/CollisionMesh.h"

#include "engine/Core/Log.h"

namespace engine {

CollisionMesh::CollisionMesh(std::vector<Vec3> vertices, std::vector<int> indices)
    : vertices_(std::move(vertices)), indices_(std::move(indices)) {
    // Every vertex counts towards the bounds, even one that no triangle uses.
    for (const Vec3& v : vertices_) bounds_.Encapsulate(v);
}

std::shared_ptr<const CollisionMesh> CollisionMesh::MakeValidated(std::vector<Vec3> vertices, std::vector<int> indices,
                                                                  const std::string& what) {
    for (const Vec3& v : vertices) {
        if (!IsFinite(v)) {
            Log::Warning("Physics", Str("Mesh '{}' has a vertex that is not finite; it is refused.", what));
            return nullptr;
        }
    }
    const int count = static_cast<int>(vertices.size());
    std::vector<int> kept;
    // Reserves whole triangles only: 10 indices reserve room for 9.
    kept.reserve(indices.size() - indices.size() % 3);
    size_t dropped = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        bool inRange = a >= 0 && b >= 0 && c >= 0 && a < count && b < count && c < count;
        // Degenerate means a repeated index here; vertex positions are not compared.
        if (!inRange || a == b || b == c || a == c) {
            ++dropped;
            continue;
        }
        kept.insert(kept.end(), {a, b, c});
    }
    // One or two leftover indices count as a single dropped triangle.
    if (indices.size() % 3 != 0) ++dropped;
    if (dropped > 0) Log::Warning("Physics", Str("Mesh '{}': {} bad triangles dropped.", what, dropped));
    // An empty index list also ends here, so a returned mesh has at least one triangle.
    if (kept.empty()) {
        Log::Warning("Physics", Str("Mesh '{}' has no usable triangle.", what));
        return nullptr;
    }
    return std::make_shared<const CollisionMesh>(std::move(vertices), std::move(kept));
}

}  // namespace engine
