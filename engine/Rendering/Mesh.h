#pragma once
// Triangle meshes built at run time: positions, normals, vertex colours, texture coordinates
// and indices (three per triangle). A triangle's front face is the side from which its corners
// run clockwise (y up, z forward, x right), and its normal is cross(b - a, c - a).
// Meshes are shared through std::shared_ptr; the built-in primitives (Cube, Sphere, ...) are
// built once and handed out as const so nobody edits the one everyone draws. Every change bumps
// Version(), which the renderer uses to upload the mesh again. Missing normals, colours or uvs
// read as (0,1,0), white and (0,0); a mesh that is not valid (see IsValid) is not drawn.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Core/Math.h"
#include "engine/Rendering/Bounds.h"

namespace engine {

class Mesh {
public:
    explicit Mesh(std::string name = "Mesh");
    // Copies would share the identity the renderer caches uploads by: use Clone().
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    static std::shared_ptr<Mesh> Create(std::string name = "Mesh") {
        return std::make_shared<Mesh>(std::move(name));
    }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::uint64_t Id() const { return id_; }
    std::uint64_t Version() const { return version_; }

    // Setting vertices recalculates the bounds.
    void SetVertices(std::vector<Vec3> vertices);
    void SetNormals(std::vector<Vec3> normals);
    void SetColors(std::vector<Color> colors);
    void SetUVs(std::vector<Vec2> uvs);
    void SetTriangles(std::vector<std::uint32_t> indices);
    void Clear();

    const std::vector<Vec3>& Vertices() const { return vertices_; }
    const std::vector<Vec3>& Normals() const { return normals_; }
    const std::vector<Color>& Colors() const { return colors_; }
    const std::vector<Vec2>& UVs() const { return uvs_; }
    const std::vector<std::uint32_t>& Triangles() const { return indices_; }
    size_t VertexCount() const { return vertices_.size(); }
    size_t IndexCount() const { return indices_.size(); }
    size_t TriangleCount() const { return indices_.size() / 3; }

    // Smooth normals: each vertex gets the area-weighted sum of its triangles' normals.
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& LocalBounds() const { return bounds_; }

    // Adds another mesh's triangles, moved by `transform` (normals turned with it) and, when the
    // other mesh has no colours, painted with `tint`. Lets content merge static props into
    // one mesh so they cost one draw call.
    void Append(const Mesh& other, const Mat4& transform = Mat4(1.0f), const Color& tint = Color::White);

    // Finite positions, index count a multiple of three, every index in range, and each
    // attribute either empty or one per vertex. `why` gets the first problem found.
    bool IsValid(std::string* why = nullptr) const;

    std::shared_ptr<Mesh> Clone() const;

    // A simpler version of this mesh (fewer segments, the same size), drawn in its place beyond
    // RenderSettings::detailDistance from the camera, where a renderer drawing it also casts no
    // shadow. Characters and cars are built of meshes that have one.
    void SetLowDetail(std::shared_ptr<const Mesh> low) { lowDetail_ = std::move(low); }
    const std::shared_ptr<const Mesh>& LowDetail() const { return lowDetail_; }

    // Shared primitives, built on first use: a 1 m cube, a sphere of radius 0.5, a capsule 2 m
    // tall with radius 0.5 along y, a cylinder 2 m tall with radius 0.5, a 10 m x 10 m plane in
    // x-z facing up, and a 1 m quad in x-y facing -z. All centred on the origin.
    static const std::shared_ptr<const Mesh>& Cube();
    static const std::shared_ptr<const Mesh>& Sphere();
    static const std::shared_ptr<const Mesh>& Capsule();
    static const std::shared_ptr<const Mesh>& Cylinder();
    static const std::shared_ptr<const Mesh>& Plane();
    static const std::shared_ptr<const Mesh>& Quad();

    // Builders with sizes of their own (counts are clamped to sensible ranges).
    static std::shared_ptr<Mesh> MakeBox(const Vec3& size, const Vec3& center = Vec3(0.0f));
    static std::shared_ptr<Mesh> MakeSphere(float radius, int segments = 24, int rings = 16);
    // Total height along y (at least 2 * radius), hemispheres included.
    static std::shared_ptr<Mesh> MakeCapsule(float radius, float height, int segments = 20, int capRings = 6);
    static std::shared_ptr<Mesh> MakeCylinder(float radius, float height, int segments = 24);
    static std::shared_ptr<Mesh> MakePlane(const Vec2& size, int subdivisions = 10);
    static std::shared_ptr<Mesh> MakeQuad(const Vec2& size = Vec2(1.0f));

    // Flips every triangle whose face normal points against its vertices' normals, so
    // generated geometry only needs correct normals to face the right way.
    void OrientTrianglesToNormals();

private:
    void Touch() { ++version_; }

    std::string name_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Color> colors_;
    std::vector<Vec2> uvs_;
    std::vector<std::uint32_t> indices_;
    Bounds bounds_;
    std::shared_ptr<const Mesh> lowDetail_;
};

}  // namespace engine
