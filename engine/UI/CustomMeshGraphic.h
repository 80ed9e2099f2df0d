#pragma once
// A graphic drawn from its own triangles: vertices in local rectangle coordinates (relative to
// the pivot, like Rect()), an optional colour per vertex (multiplied by `color`; white when
// missing) and triangles as index triples. Triangles that name a missing vertex or use a vertex
// that is not finite are skipped (with one warning per mesh). Subclasses that shape themselves
// from their rectangle (a map arrow) override BuildMesh.
#include <cstdint>
#include <vector>

#include "engine/UI/Graphic.h"

namespace engine {

class CustomMeshGraphic : public Graphic {
public:
    std::vector<Vec2> vertices;
    std::vector<Color> colors;
    std::vector<std::uint32_t> triangles;
    std::shared_ptr<const Texture2D> texture;  // optional
    std::vector<Vec2> uvs;                     // optional, per vertex

    void SetMesh(std::vector<Vec2> newVertices, std::vector<Color> newColors,
                 std::vector<std::uint32_t> newTriangles);

    void PopulateMesh(UiMesh& mesh, const UiMeshContext& context) const override;

protected:
    // Fills the vertex, colour and triangle lists; by default leaves them as they are.
    virtual void BuildMesh(std::vector<Vec2>& outVertices, std::vector<Color>& outColors,
                           std::vector<std::uint32_t>& outTriangles) const;

private:
    mutable bool warned_ = false;
};

}  // namespace engine
