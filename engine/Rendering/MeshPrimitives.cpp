// The built-in primitive meshes and the builders content uses for sized shapes.
#include <algorithm>

#include "engine/Rendering/Mesh.h"

namespace engine {
namespace {

// Generates vertex and index data for simple shapes and turns it into meshes. A maker appends
// vertices row by row, joins them through index grids or fans, and lets Finish move the arrays
// into a new Mesh and settle which way the triangles face. Vertices are duplicated wherever a
// normal or texture coordinate has to jump, as at box edges, cap rims and the seam of round
// shapes. The shared primitives call the same makers once and keep the result in a function-local
// static.
struct Builder {
    std::vector<Vec3> v;
    std::vector<Vec3> n;
    std::vector<Vec2> uv;
    std::vector<std::uint32_t> idx;

    // Grows the three vertex arrays together, so one index addresses position, normal and uv
    // alike. The returned index is what Tri and Grid expect.
    std::uint32_t Add(const Vec3& p, const Vec3& normal, const Vec2& t) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(t);
        return static_cast<std::uint32_t>(v.size() - 1);
    }
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { idx.insert(idx.end(), {a, b, c}); }
    // A grid of (cols + 1) x (rows + 1) vertices starting at `first`, row by row.
    // Triangle order is fixed afterwards by OrientTrianglesToNormals, so each builder only has
    // to get positions and normals right.
    std::shared_ptr<Mesh> Finish(const char* name) {
        // Moves the arrays out, so a builder serves for one mesh only. Orientation comes last
        // because it compares the faces made by positions and indices with the vertex normals.
        auto m = Mesh::Create(name);
        m->SetVertices(std::move(v));
        m->SetNormals(std::move(n));
        m->SetUVs(std::move(uv));
        m->SetTriangles(std::move(idx));
        m->OrientTrianglesToNormals();
        return m;
    }
    // cols and rows count cells, not vertices, and the vertices must already lie consecutively
    // from `first`. With first 4 and one cell the stride is 2, giving triangles (4, 6, 5) and (5,
    // 6, 7).
    void Grid(std::uint32_t first, int cols, int rows) {
        std::uint32_t stride = static_cast<std::uint32_t>(cols + 1);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                std::uint32_t i0 =
                    first + static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(c);
                Tri(i0, i0 + stride, i0 + 1);
                Tri(i0 + 1, i0 + stride, i0 + stride + 1);
            }
        }
    }
};

}  // namespace

std::shared_ptr<Mesh> Mesh::MakeBox(const Vec3& size, const Vec3& center) {
    // Half extents; abs makes a negative size build the same box as its positive counterpart.
    Vec3 h = glm::abs(size) * 0.5f;
    Builder b;
    // Each face: its normal and two in-plane axes.
    const Vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        Vec3 nrm = f[0], u = f[1], w = f[2];
        // Taken before the face's corners are added: each face owns four vertices so its normal
        // stays flat, 24 in all.
        std::uint32_t first = static_cast<std::uint32_t>(b.v.size());
        for (int j = 0; j <= 1; ++j) {
            for (int i = 0; i <= 1; ++i) {
                // p is a corner of the cube from -1 to 1, scaled by h afterwards. For the +x face
                // with i = 1, j = 0 it is (1, -1, 1); a size of (2, 4, 6) puts that corner at (1,
                // -2, 3) from the center.
                Vec3 p = nrm + u * (i ? 1.0f : -1.0f) + w * (j ? 1.0f : -1.0f);
                b.Add(center + p * h, nrm, Vec2(static_cast<float>(i), static_cast<float>(j)));
            }
        }
        b.Grid(first, 1, 1);
    }
    return b.Finish("Box");
}

std::shared_ptr<Mesh> Mesh::MakeSphere(float radius, int segments, int rings) {
    radius = std::max(std::abs(radius), 1e-4f);
    // Three segments are the fewest that enclose a volume, and two rings give pole, equator, pole.
    segments = std::clamp(segments, 3, 256);
    rings = std::clamp(rings, 2, 256);
    Builder b;
    for (int r = 0; r <= rings; ++r) {
        float v = static_cast<float>(r) / static_cast<float>(rings);
        float theta = v * Pi;  // from the top pole down
        // Runs to segments inclusive: the last column repeats the first one's place but has u = 1,
        // so the texture does not run backwards across the seam. The defaults give 25 x 17 = 425
        // vertices.
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float phi = u * 2.0f * Pi;
            Vec3 d(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            // On a sphere around the origin the unit direction is also the normal. v is flipped so
            // the texture's v = 1 is at the top pole.
            b.Add(d * radius, d, Vec2(u, 1.0f - v));
        }
    }
    b.Grid(0, segments, rings);
    // The poles' degenerate triangles have no face normal: drop them.
    std::vector<std::uint32_t> kept;
    // Writing i + 2 < size avoids subtracting from an unsigned size, which would wrap for an empty
    // list.
    for (size_t i = 0; i + 2 < b.idx.size(); i += 3) {
        Vec3 a = b.v[b.idx[i]], c1 = b.v[b.idx[i + 1]], c2 = b.v[b.idx[i + 2]];
        // The cross product's length is twice the triangle's area, so two coinciding corners give
        // 0.
        if (glm::length(glm::cross(c1 - a, c2 - a)) > 1e-10f)
            kept.insert(kept.end(), {b.idx[i], b.idx[i + 1], b.idx[i + 2]});
    }
    b.idx = std::move(kept);
    return b.Finish("Sphere");
}

std::shared_ptr<Mesh> Mesh::MakeCapsule(float radius, float height, int segments, int capRings) {
    radius = std::max(std::abs(radius), 1e-4f);
    // Keeps `half` from going negative. At exactly twice the radius the two equator rings coincide
    // and the filter below drops the band between them.
    height = std::max(std::abs(height), radius * 2.0f);
    segments = std::clamp(segments, 3, 256);
    capRings = std::clamp(capRings, 1, 128);
    float half = height * 0.5f - radius;  // centre of each hemisphere above/below the middle
    Builder b;
    // Rings from the top pole to the bottom pole; the two equator rings are duplicated so the
    // cylinder part gets straight normals.
    int rows = capRings * 2 + 1;
    for (int r = 0; r <= rows; ++r) {
        float theta;
        float yOffset;
        if (r <= capRings) {
            theta = static_cast<float>(r) / static_cast<float>(capRings) * (Pi * 0.5f);
            yOffset = half;
        } else {
            // The extra -1 repeats the 90 degree ring at the lower centre. With capRings 2 the six
            // rings sit at 0, 45, 90, then 90, 135, 180 degrees.
            theta =
                Pi * 0.5f + static_cast<float>(r - capRings - 1) / static_cast<float>(capRings) * (Pi * 0.5f);
            yOffset = -half;
        }
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float phi = u * 2.0f * Pi;
            Vec3 d(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            Vec3 p = d * radius + Vec3(0.0f, yOffset, 0.0f);
            // v follows height rather than angle: in a capsule 2 m tall with radius 0.5, the upper
            // equator at y = 0.5 gets v = 0.75.
            b.Add(p, d, Vec2(u, p.y / height + 0.5f));
        }
    }
    b.Grid(0, segments, rows);
    std::vector<std::uint32_t> kept;
    for (size_t i = 0; i + 2 < b.idx.size(); i += 3) {
        Vec3 a = b.v[b.idx[i]], c1 = b.v[b.idx[i + 1]], c2 = b.v[b.idx[i + 2]];
        if (glm::length(glm::cross(c1 - a, c2 - a)) > 1e-10f)
            kept.insert(kept.end(), {b.idx[i], b.idx[i + 1], b.idx[i + 2]});
    }
    b.idx = std::move(kept);
    return b.Finish("Capsule");
}

std::shared_ptr<Mesh> Mesh::MakeCylinder(float radius, float height, int segments) {
    radius = std::max(std::abs(radius), 1e-4f);
    height = std::max(std::abs(height), 1e-4f);
    segments = std::clamp(segments, 3, 256);
    float h = height * 0.5f;
    Builder b;
    // Side wall, top row first, with purely radial normals; the caps cannot reuse these vertices
    // because theirs point along y.
    for (int row = 0; row <= 1; ++row) {
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float phi = u * 2.0f * Pi;
            Vec3 d(std::cos(phi), 0.0f, std::sin(phi));
            b.Add(d * radius + Vec3(0.0f, row ? -h : h, 0.0f), d, Vec2(u, row ? 0.0f : 1.0f));
        }
    }
    b.Grid(0, segments, 1);
    for (int cap = 0; cap <= 1; ++cap) {
        Vec3 nrm(0.0f, cap ? -1.0f : 1.0f, 0.0f);
        float y = cap ? -h : h;
        std::uint32_t centre = b.Add(Vec3(0.0f, y, 0.0f), nrm, Vec2(0.5f));
        std::uint32_t first = static_cast<std::uint32_t>(b.v.size());
        for (int s = 0; s <= segments; ++s) {
            float phi = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * Pi;
            Vec3 d(std::cos(phi), 0.0f, std::sin(phi));
            // Maps the unit circle into the 0..1 texture square, so the rim at phi 0 gets uv (1,
            // 0.5).
            b.Add(d * radius + Vec3(0.0f, y, 0.0f), nrm, Vec2(0.5f + d.x * 0.5f, 0.5f + d.z * 0.5f));
        }
        for (int s = 0; s < segments; ++s) {
            // A fan around the centre, wound alike for both caps; Finish flips whichever triangles
            // oppose their normals.
            b.Tri(centre, first + static_cast<std::uint32_t>(s), first + static_cast<std::uint32_t>(s) + 1);
        }
    }
    return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> Mesh::MakePlane(const Vec2& size, int subdivisions) {
    subdivisions = std::clamp(subdivisions, 1, 512);
    Vec2 s = glm::abs(size);
    Builder b;
    for (int r = 0; r <= subdivisions; ++r) {
        float v = static_cast<float>(r) / static_cast<float>(subdivisions);
        for (int c = 0; c <= subdivisions; ++c) {
            float u = static_cast<float>(c) / static_cast<float>(subdivisions);
            // size.y runs along z. Subtracting 0.5 centres the plane: a width of 10 spans -5 to 5.
            b.Add(Vec3((u - 0.5f) * s.x, 0.0f, (v - 0.5f) * s.y), Vec3Up(), Vec2(u, v));
        }
    }
    b.Grid(0, subdivisions, subdivisions);
    return b.Finish("Plane");
}

std::shared_ptr<Mesh> Mesh::MakeQuad(const Vec2& size) {
    Vec2 h = glm::abs(size) * 0.5f;
    Builder b;
    Vec3 nrm(0.0f, 0.0f, -1.0f);
    // Corner order matters: Grid reads these as a bottom row and a top row, each from -x to +x.
    b.Add({-h.x, -h.y, 0.0f}, nrm, {0.0f, 0.0f});
    b.Add({h.x, -h.y, 0.0f}, nrm, {1.0f, 0.0f});
    b.Add({-h.x, h.y, 0.0f}, nrm, {0.0f, 1.0f});
    b.Add({h.x, h.y, 0.0f}, nrm, {1.0f, 1.0f});
    b.Grid(0, 1, 1);
    return b.Finish("Quad");
}

const std::shared_ptr<const Mesh>& Mesh::Cube() {
    // Initialised once, on the first call, even if several threads arrive together; later calls
    // return a reference to the same pointer.
    static const std::shared_ptr<const Mesh> m = [] {
        auto x = MakeBox(Vec3(1.0f));
        // Replaces the name "Box" while the mesh is still editable; callers only get it as const.
        x->SetName("Cube");
        return x;
    }();
    return m;
}
// The round primitives come with low-detail versions of about a tenth of their triangles: at
// the distance they are drawn from, ten sides still read as round.
const std::shared_ptr<const Mesh>& Mesh::Sphere() {
    static const std::shared_ptr<const Mesh> m = [] {
        auto x = MakeSphere(0.5f);
        // Attached before the mesh becomes const. The simpler sphere has the same radius, so
        // swapping it in keeps the size.
        x->SetLowDetail(MakeSphere(0.5f, 10, 6));
        return x;
    }();
    return m;
}
const std::shared_ptr<const Mesh>& Mesh::Capsule() {
    static const std::shared_ptr<const Mesh> m = [] {
        auto x = MakeCapsule(0.5f, 2.0f);
        // Ten segments and two rings per cap, with radius and height repeated from the full
        // version; change both together.
        x->SetLowDetail(MakeCapsule(0.5f, 2.0f, 10, 2));
        return x;
    }();
    return m;
}
const std::shared_ptr<const Mesh>& Mesh::Cylinder() {
    static const std::shared_ptr<const Mesh> m = [] {
        auto x = MakeCylinder(0.5f, 2.0f);
        x->SetLowDetail(MakeCylinder(0.5f, 2.0f, 10));
        return x;
    }();
    return m;
}
const std::shared_ptr<const Mesh>& Mesh::Plane() {
    // Ten subdivisions over 10 m make 1 m cells: 121 vertices and 200 triangles.
    static const std::shared_ptr<const Mesh> m = MakePlane(Vec2(10.0f), 10);
    return m;
}
const std::shared_ptr<const Mesh>& Mesh::Quad() {
    static const std::shared_ptr<const Mesh> m = MakeQuad();
    return m;
}

}  // namespace engine
