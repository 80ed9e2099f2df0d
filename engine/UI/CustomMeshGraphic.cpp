/*
 * Copies a caller-supplied or subclass-built triangle list into the UI mesh, checking it on the
 * way. PopulateMesh asks BuildMesh for the three lists, appends one vertex per input vertex, then
 * adds the triangles whose corners are usable. The warning flag limits the log to one message
 * until SetMesh installs new lists.
 */
#include "engine/UI/CustomMeshGraphic.h"

#include "engine/Core/Log.h"

namespace engine {

void CustomMeshGraphic::SetMesh(std::vector<Vec2> newVertices, std::vector<Color> newColors,
                                std::vector<std::uint32_t> newTriangles) {
    vertices = std::move(newVertices);
    colors = std::move(newColors);
    triangles = std::move(newTriangles);
    warned_ = false;
}

void CustomMeshGraphic::BuildMesh(std::vector<Vec2>& outVertices, std::vector<Color>& outColors,
                                  std::vector<std::uint32_t>& outTriangles) const {
    outVertices = vertices;
    outColors = colors;
    outTriangles = triangles;
}

void CustomMeshGraphic::PopulateMesh(UiMesh& mesh, const UiMeshContext&) const {
    std::vector<Vec2> verts;
    std::vector<Color> cols;
    std::vector<std::uint32_t> tris;
    BuildMesh(verts, cols, tris);
    Color base = SafeColor();
    mesh.SetTexture(texture);
    // The mesh may already hold vertices, so the triangle indices are shifted: with 4 already
    // there, local index 2 becomes 6.
    std::uint32_t first = static_cast<std::uint32_t>(mesh.Vertices().size());
    for (size_t i = 0; i < verts.size(); ++i) {
        Color c = i < cols.size() ? cols[i] * base : base;
        Vec2 uv = i < uvs.size() && IsFinite(uvs[i]) ? uvs[i] : Vec2(0.5f);
        // A vertex that is not finite stays in the list (indices keep their meaning) but at the
        // origin; the triangles that use it are skipped below.
        mesh.AddVertex(IsFinite(verts[i]) ? verts[i] : Vec2(0.0f), uv, c);
    }
    bool skipped = false;
    // Testing t + 2 leaves out an incomplete last triple: 7 indices give two triangles and one
    // leftover, which counts as skipped below.
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        bool ok = true;
        for (size_t k = 0; k < 3; ++k) {
            std::uint32_t v = tris[t + k];
            if (v >= verts.size() || !IsFinite(verts[v])) ok = false;
        }
        if (!ok) {
            skipped = true;
            continue;
        }
        mesh.AddTriangle(first + tris[t], first + tris[t + 1], first + tris[t + 2]);
    }
    if (tris.size() % 3 != 0) skipped = true;
    if (skipped && !warned_) {
        warned_ = true;
        Log::Warning("CustomMeshGraphic",
                     Str("'{}' has triangles with missing or non-finite vertices; they are skipped", Name()));
    }
}

}  // namespace engine
