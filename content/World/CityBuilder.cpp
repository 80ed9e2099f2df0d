/*
 * Turns a finished city layout into scene objects in ordered stages, so that a caller can spread
 * the load over several calls to Step and show progress between them. Stage 0 creates the root
 * object and the shared material that later stages hang their work on; the blocks, the edge, the
 * points, traffic, pedestrians and navigation follow. The layout is only read, and the root keeps
 * a share of it. Options switch meshes, colliders, networks and the navmesh on or off without
 * changing the number of stages. Daylight is set up by a separate function that needs no builder.
 */
#include "content/World/CityBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "content/World/CityGeneration.h"
#include "content/World/CityMeshes.h"
#include "content/World/GameLayers.h"
#include "content/World/KnockableProps.h"
#include "content/World/NavAreas.h"
#include "content/World/Surfaces.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Navigation/NavMesh.h"
#include "engine/Navigation/NavMeshSurface.h"
#include "engine/Audio/Synth.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/Rigidbody.h"
#include "engine/Rendering/Light.h"
#include "engine/Rendering/Material.h"
#include "engine/Rendering/MeshRenderer.h"
#include "engine/Rendering/RenderSettings.h"
#include "engine/Rendering/WorldLabel.h"
#include "game/Interaction/DoorInteractable.h"
#include "game/NPC/Pedestrians/PedestrianPoiGroup.h"
#include "game/NPC/Pedestrians/ZoneAnchor.h"
#include "game/Vehicles/Traffic/TrafficNode.h"
#include "game/Vehicles/Traffic/TrafficPath.h"
#include "game/World/WorldSign.h"

namespace content {

using engine::Object;
using engine::Vec2;
using engine::Vec3;

// Draws the map on the first call and keeps it for later ones. Without a layout an empty picture
// is kept just the same, so the layout has to be set before anyone asks for the map; BuildGround
// sets it as soon as the component is added.
const CityMapPicture& CityRoot::MapPicture() {
    if (!map) map = std::make_shared<CityMapPicture>(layout ? DrawCityMap(*layout) : CityMapPicture{});
    return *map;
}

// Searches the active scene on every call, so a city built into a scene that is not the active one
// is not found.
CityRoot* CityRoot::Find() { return engine::SceneManager::Active().FindObjectOfType<CityRoot>(); }

// These values depend on each other: with cells 0.25 wide and 0.05 high, a 40-unit tile is 160
// cells across, a 1.8 agent is 36 cells tall and a 0.4 climb is 8 cells. Curbs and steps that
// pedestrians must cross have to stay within the climb.
engine::NavMeshBuildSettings CityBuildOptions::DefaultNavSettings() {
    engine::NavMeshBuildSettings s;
    s.agentRadius = 0.35f;
    s.agentHeight = 1.8f;
    s.agentClimb = 0.4f;
    s.cellSize = 0.25f;
    s.cellHeight = 0.05f;
    s.tileSize = 40.0f;
    return s;
}

// Works from the layout's data alone and not from scene objects, so the input is the same whether
// or not meshes and colliders were built.
engine::NavMeshBuildInput MakeCityNavInput(const CityLayout& city) {
    engine::NavMeshBuildInput in;
    for (const Surface& s : city.surfaces) {
        const RectXZ& r = s.rect;
        int area = NavAreas::ForSurface(s.kind);
        // Corners run from minimum x and z, along z first, so that the cross product of both
        // triangles' edges points up. Reversing the order would turn the walkable faces downwards.
        Vec3 a{r.minX, s.top, r.minZ}, b{r.minX, s.top, r.maxZ}, c{r.maxX, s.top, r.maxZ}, d{r.maxX, s.top, r.minZ};
        in.AddTriangle(a, b, c, area);
        in.AddTriangle(a, c, d, area);
    }
    // Solids go in as boxes marked not walkable, so they cut their space out of the surfaces
    // beneath and their tops do not become ground to walk on.
    for (const SolidBox& s : city.solids) in.AddBox(s.center, s.size, engine::NavMesh::NotWalkableArea);
    for (const Prop& p : city.props) {
        RectXZ f = p.Footprint();
        float h = PropSize(p.kind).y;
        Vec2 c = f.Center();
        // A prop's position is at its base, so the box centre is raised by half the height: a prop
        // 1.2 high standing at y 0.2 gets its centre at 0.8.
        in.AddBox({c.x, p.position.y + h * 0.5f, c.y}, {f.Width(), h, f.Depth()}, engine::NavMesh::NotWalkableArea);
    }
    return in;
}

namespace {

// Makes a new definition for each zone, so zones share no tuning. Only civilian zones spawn at
// points of interest; the other kinds rely on the area mask.
std::shared_ptr<const game::ZoneDefinition> MakeZoneDefinition(const PedestrianZoneData& z) {
    auto d = std::make_shared<game::ZoneDefinition>();
    d->maxPopulation = z.maxPopulation;
    d->spawnRadius = z.spawnRadius;
    d->despawnRadius = 80;
    d->usePoiSpawns = z.kind == ZoneKind::Civilian;
    // Gang zones may also spawn on the block area, in addition to the areas open to everyone else.
    d->spawnAreaMask = z.kind == ZoneKind::Gang ? NavAreas::PedestrianSpawnMask | NavAreas::Bit(NavAreas::Block)
                                                : NavAreas::PedestrianSpawnMask;
    return d;
}

// A wooden knock and a short creak: the door's sound, opening and closing alike.
engine::AudioClipPtr DoorSound() {
    // Synthesised once, on the first call, and then shared by every door; building it per door
    // would repeat the same work for an identical clip.
    static const engine::AudioClipPtr clip = [] {
        using engine::Synth;
        engine::Wave knock = Synth::PinkNoise(0.08f, 0.8f, 7);
        Synth::LowPass(knock, 700.0f);
        Synth::Decay(knock, 0.06f);
        engine::Wave creak = Synth::Sweep(Synth::Shape::Saw, 180.0f, 240.0f, 0.25f, 0.25f);
        Synth::BandPass(creak, 900.0f, 2.0f);
        Synth::Fade(creak, 0.03f, 0.08f);
        engine::Wave w = Synth::Mix(knock, creak, 1.0f, 0.6f);
        return Synth::ToClip(Synth::Normalize(w, 0.6f), "Door");
    }();
    return clip;
}

}  // namespace

// Holds the state carried from one stage to the next. The scene is kept by reference and must
// outlive the builder.
struct CityBuilder::Impl {
    engine::Scene& scene;
    std::shared_ptr<const CityLayout> layout;
    CityBuildOptions options;
    std::shared_ptr<engine::Material> material;
    // Null until stage 0 has run, as is the material. The later stages parent their objects to it,
    // so stage 0 cannot be skipped or moved.
    Object* root = nullptr;
    int stage = 0;
    float done = 0;
    engine::NavMeshBuildReport navReport;

    Impl(engine::Scene& s, std::shared_ptr<const CityLayout> l, CityBuildOptions o)
        : scene(s), layout(std::move(l)), options(std::move(o)) {}

    const CityLayout& City() const { return *layout; }
    int BlockStages() const { return static_cast<int>(City().blocks.size()); }
    // Stages: 0 the ground; 1..N the blocks; then the edge, points, traffic, pedestrians, navmesh.
    int StageCount() const { return BlockStages() + 6; }
    // Relative cost of a stage, used only for progress. With 20 blocks and everything enabled the
    // total is 2 + 20 + 0.5 + 0.5 + 3 + 1 + 30 = 57, so the bar stands at 27/57, about 47%, when
    // navigation begins. A disabled stage weighs nothing, which lets the bar still reach the end.
    float Weight(int s) const {
        int b = BlockStages();
        if (s == 0) return 2.0f;
        if (s <= b) return 1.0f;
        if (s == b + 3) return options.networks ? 3.0f : 0.0f;
        if (s == b + 4) return options.networks ? 1.0f : 0.0f;
        if (s == b + 5) return options.navMesh ? 30.0f : 0.0f;
        return 0.5f;
    }
    float TotalWeight() const {
        float t = 0;
        for (int s = 0; s < StageCount(); ++s) t += Weight(s);
        return t;
    }

    // A null parent puts the object at the top level of the scene, which is how the root itself is
    // made.
    Object* Child(const std::string& name, Object* parent, int layer = GameLayers::Default) {
        Object* o = scene.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
        o->SetLayer(layer);
        return o;
    }
    // Leaves the object in place but without a renderer when meshes are off or there is nothing to
    // draw, so the hierarchy does not depend on that option.
    void AddRenderer(Object* o, std::shared_ptr<const engine::Mesh> mesh) {
        if (!options.meshes || !mesh || mesh->VertexCount() == 0) return;
        o->AddComponent<engine::MeshRenderer>(std::move(mesh), material);
    }
    // Takes the centre first and the size second, while the collider's constructor takes them the
    // other way round. The centre is local to the object.
    void AddBox(Object* o, const Vec3& center, const Vec3& size) {
        if (options.colliders) o->AddComponent<engine::BoxCollider>(size, center);
    }

    // Maps a stage number to its work; Weight and StageName split the numbers the same way, so a
    // new stage has to be added to all of them and to StageCount. A disabled stage still takes its
    // turn and does nothing.
    void RunStage(int s) {
        int b = BlockStages();
        if (s == 0) BuildGround();
        else if (s <= b) BuildBlock(s - 1);
        else if (s == b + 1) BuildEdge();
        else if (s == b + 2) BuildPoints();
        else if (s == b + 3) { if (options.networks) BuildTraffic(); }
        else if (s == b + 4) { if (options.networks) BuildPedestrians(); }
        else if (s == b + 5) { if (options.navMesh) BuildNavigation(); }
    }

    // Besides the ground, this prepares what the other stages use: layers, navigation areas,
    // material and root. The ground box is 2 thick and centred at y -1, so its top lies exactly at
    // 0, and it reaches 900 from the origin on each side.
    void BuildGround() {
        GameLayers::Apply();
        NavAreas::Apply();
        material = engine::Material::Create(engine::ShaderKind::Lit, engine::Color::White, "City");
        material->SetFloat("_Smoothness", 0.1f);
        root = Child("City", nullptr);
        auto* city = root->AddComponent<CityRoot>();
        city->layout = layout;
        Object* ground = Child("Ground", root, GameLayers::Ground);
        AddRenderer(ground, MakeGroundMesh(City()));
        // The land under everything (the roads' asphalt), then the raised blocks and the edge
        // sidewalk (concrete).
        AddBox(ground, {0, -1.0f, 0}, {1800, 2.0f, 1800});
        MarkSurface(*ground, ImpactMaterial::Asphalt);
        Object* sidewalks = Child("Sidewalks", ground, GameLayers::Ground);
        MarkSurface(*sidewalks, ImpactMaterial::Concrete);
        // Each raised box is centred at half the curb height, so it starts at the road level of 0
        // and ends at the curb's top.
        const float top = CityLayout::CurbHeight;
        for (const CityBlock& blk : City().blocks) {
            Vec2 c = blk.outer.Center();
            AddBox(sidewalks, {c.x, top * 0.5f, c.y}, {blk.outer.Width(), top, blk.outer.Depth()});
        }
        // Sidewalks that belong to a block are already covered by that block's box; only those
        // with a negative block index, along the city's edge, need their own.
        for (const Surface& s : City().surfaces) {
            if (s.block < 0 && s.kind == SurfaceKind::Sidewalk) {
                Vec2 c = s.rect.Center();
                AddBox(sidewalks, {c.x, top * 0.5f, c.y}, {s.rect.Width(), top, s.rect.Depth()});
            }
        }
        Object* markings = Child("Markings", root, GameLayers::Ground);
        AddRenderer(markings, MakeMarkingsMesh(City()));
    }

    // Fences are metal, the shops' counters wood, everything else solid is concrete.
    static ImpactMaterial MaterialOf(SolidKind kind) {
        switch (kind) {
            case SolidKind::Fence: return ImpactMaterial::Metal;
            case SolidKind::Furniture:
            case SolidKind::Tree: return ImpactMaterial::Wood;
            default: return ImpactMaterial::Concrete;
        }
    }
    // Props default to metal, unlike solids, which default to concrete, so a new prop kind that is
    // neither has to be listed here.
    static ImpactMaterial MaterialOf(PropKind kind) {
        switch (kind) {
            case PropKind::Bench:
            case PropKind::Tree: return ImpactMaterial::Wood;
            case PropKind::Planter: return ImpactMaterial::Concrete;
            default: return ImpactMaterial::Metal;
        }
    }

    // Groups the boxes by impact material, one holder object for each, because the surface mark
    // belongs to the object and not to a single collider. A block index of -1 selects the solids
    // outside every block.
    void AddSolids(Object* parent, int block) {
        if (!options.colliders) return;
        Object* colliders = Child("Colliders", parent, GameLayers::World);
        MarkSurface(*colliders, ImpactMaterial::Concrete);
        std::map<ImpactMaterial, Object*> byMaterial;  // the concrete ones sit on "Colliders" itself
        for (const SolidBox& s : City().solids) {
            Vec2 c{s.center.x, s.center.z};
            bool inside = false;
            for (const CityBlock& blk : City().blocks) inside = inside || blk.outer.Contains(c);
            // The centre alone decides ownership, so a box that straddles a block's border goes
            // whole to the side its centre is on.
            bool mine = block >= 0 ? City().blocks[static_cast<size_t>(block)].outer.Contains(c) : !inside;
            if (!mine) continue;
            const ImpactMaterial m = MaterialOf(s.kind);
            // A reference into the map: looking up a new material inserts a null pointer, and the
            // assignment below fills that same entry for the next box.
            Object*& holder = byMaterial[m];
            if (!holder) {
                holder = m == ImpactMaterial::Concrete ? colliders : Child(SurfaceFor(m)->id, colliders, GameLayers::World);
                MarkSurface(*holder, m);
            }
            AddBox(holder, s.center, s.size);
        }
        if (block >= 0) AddShopWindows(colliders, block);
    }

    // Thin glass panes just in front of the shop windows, so shots there strike glass.
    void AddShopWindows(Object* colliders, int block) {
        // Created at the first window found, so a block without shop windows gets no empty object.
        Object* glass = nullptr;
        const float y0 = CityLayout::CurbHeight;
        for (const Building& b : City().buildings) {
            if (b.block != block) continue;
            for (const Vec2& span : ShopWindowSpans(b)) {
                if (!glass) {
                    glass = Child("Glass", colliders, GameLayers::World);
                    MarkSurface(*glass, ImpactMaterial::Glass);
                }
                // The pane follows one window's span along the street side and is 0.05 thick.
                const RectXZ pane = detail::FacadeRect(b.footprint, b.street, span.x, span.y, -0.05f, 0.0f);
                const Vec2 c = pane.Center();
                const float h = ShopWindowTop - ShopWindowBottom;
                // Window heights are measured from the sidewalk, hence the added curb height. With
                // a bottom of 0.5 and a top of 2.5, the centre would be 1.5 above the curb.
                AddBox(glass, {c.x, y0 + ShopWindowBottom + h * 0.5f, c.y}, {pane.Width(), h, pane.Depth()});
            }
        }
    }

    // Also serves the edge, whose props carry the block index -1. Trees join the world layer with
    // the buildings, while other props get the props layer.
    void AddProps(Object* parent, int block) {
        for (const Prop& p : City().props) {
            if (p.block != block) continue;
            bool tree = p.kind == PropKind::Tree;
            Object* o = Child(PropKindName(p.kind), parent, tree ? GameLayers::World : GameLayers::Props);
            o->GetTransform().SetPositionAndRotation(p.position, engine::Euler(0, p.yaw, 0));
            AddRenderer(o, PropMesh(p.kind));
            Vec3 size = PropSize(p.kind);
            // The box is in the prop's own space and turns with its yaw; half the height lifts it
            // so that it stands on the prop's origin.
            AddBox(o, {0, size.y * 0.5f, 0}, size);
            MarkSurface(*o, MaterialOf(p.kind));
            // Done last, when the prop already has its collider and surface. Without colliders it
            // stays plain scenery.
            if (options.colliders && IsKnockable(p.kind)) MakeKnockable(*o, p.kind);
        }
    }

    // The block's object keeps its default pose, as the solids below it are given in city
    // coordinates; moving it would shift them away from the layout.
    void BuildBlock(int index) {
        const CityBlock& blk = City().blocks[static_cast<size_t>(index)];
        Object* o = Child(blk.name, root, GameLayers::World);
        AddRenderer(o, MakeBlockMesh(City(), index));
        AddSolids(o, index);
        AddProps(o, index);
        AddDoors(o, index);
        AddSigns(o, index);
    }

    // Doors: a pivot on the hinge line carrying the leaf's mesh and collider, a kinematic body
    // (so the leaf blocks whoever walks into it and pushes loose things as it swings) and the
    // door component.
    void AddDoors(Object* block, int index) {
        for (const DoorData& d : City().doors) {
            const Building& b = City().buildings[static_cast<size_t>(d.building)];
            if (b.block != index) continue;
            Object* pivot = Child(d.name, block, GameLayers::World);
            pivot->GetTransform().SetPositionAndRotation(d.hinge, engine::Euler(0, d.yaw, 0));
            // Hospitals and clinics do not get the shopfront variant of the door mesh, even when
            // their building has a shopfront.
            const bool care = b.kind == BuildingKind::Hospital || b.kind == BuildingKind::Clinic;
            AddRenderer(pivot, MakeDoorMesh(d, b.shopfront && !care));
            // Without colliders a door is only its mesh: no body and no interaction.
            if (!options.colliders) continue;
            // Woken with its tuning in place: the door takes its rotations and makes its sound
            // source when it is created.
            pivot->SetActive(false);
            // The pivot is the hinge, so the box is shifted by half the leaf's width: a door 0.9
            // wide covers 0 to 0.9 along x and swings about its edge, not its middle.
            AddBox(pivot, {d.width * 0.5f, d.height * 0.5f, 0}, {d.width, d.height, d.thickness});
            auto* body = pivot->AddComponent<engine::Rigidbody>();
            body->SetKinematic(true);
            body->SetMass(40.0f);
            auto* door = pivot->AddComponent<game::DoorInteractable>();
            door->openAngle = d.openAngle;
            door->doorOpenSfx = DoorSound();
            door->doorOpenVolume = 0.8f;
            pivot->SetActive(true);
        }
    }

    // The lettering of the signs whose boards are in the block's mesh: a label just in front of
    // the board's face (a sign read from both sides gets a second one on the back).
    void AddSigns(Object* block, int index) {
        for (const SignData& g : City().signs) {
            if (g.block != index) continue;
            Object* sign = Child("Sign_" + g.text, block, GameLayers::World);
            sign->GetTransform().SetPositionAndRotation(g.center, engine::Euler(0, g.yaw, 0));
            for (int side = 0; side < (g.doubleSided ? 2 : 1); ++side) {
                Object* letters = Child(side == 0 ? "Lettering" : "LetteringBack", sign, GameLayers::World);
                // The letters sit 0.02 beyond the board's face so that the two do not overlap. For
                // a board 0.1 thick that gives 0.07 in front and -0.07 behind, where the label is
                // also turned by 180 degrees to read correctly.
                const float face = (side == 0 ? 1.0f : -1.0f) * (g.size.z * 0.5f + 0.02f);
                letters->GetTransform().SetLocalPose({0, 0, face}, engine::Euler(0, side == 0 ? 0.0f : 180.0f, 0));
                auto* lettering = letters->AddComponent<game::WorldSign>();
                lettering->text = g.text;
                lettering->color = g.lettering;
                // The shift turns the layer's index into a mask with that single bit, so only the
                // world layer counts as an occluder.
                lettering->occluderMask = 1 << GameLayers::World;
            }
        }
    }

    // Uses -1, the index for "in no block", with the same helpers as the blocks. Doors and signs
    // are built only by BuildBlock, so each of those needs a real block.
    void BuildEdge() {
        Object* o = Child("Edge", root, GameLayers::World);
        AddRenderer(o, MakeBlockMesh(City(), -1));
        AddSolids(o, -1);
        AddProps(o, -1);
    }

    void BuildPoints() {
        Object* points = Child("Points", root);
        for (const NamedPoint& p : City().points) {
            Object* parent = points;
            if (!p.parent.empty()) {
                // Only points created so far can be found, so a parent has to come before its
                // children in the layout's list. A point whose parent is not found goes directly
                // under "Points".
                if (Object* found = points->FindChild(p.parent)) parent = found;
            }
            Object* o = Child(p.name, parent);
            // Sets the world pose, so a point nested under another is not offset by its parent.
            o->GetTransform().SetPositionAndRotation(p.position, engine::Euler(0, p.yaw, 0));
        }
    }

    // Works in two passes, because a link may lead to a node later in the list or on another
    // route: first all routes create their nodes, then the links are resolved by node index.
    void BuildTraffic() {
        const auto& nodes = City().trafficNodes;
        Object* traffic = Child("Traffic", root);
        // Indexed by the layout's node number, not by position in a route, since links use that
        // number too.
        std::vector<game::TrafficNode*> made(nodes.size(), nullptr);
        for (const TrafficRoute& r : City().trafficRoutes) {
            Object* ro = Child(r.name, traffic);
            auto* path = ro->AddComponent<game::TrafficPath>();
            for (int n : r.nodes) {
                const TrafficNodeData& d = nodes[static_cast<size_t>(n)];
                Object* no = Child("TrafficNode_" + std::to_string(n), ro);
                // The layout's directions are flat, so their y becomes the world's z.
                no->GetTransform().SetPositionAndRotation(d.position, engine::LookRotation({d.direction.x, 0, d.direction.y}));
                auto* tn = no->AddComponent<game::TrafficNode>();
                tn->speedLimitKmh = d.speedLimitKmh;
                made[static_cast<size_t>(n)] = tn;
                path->nodes.emplace_back(tn);
            }
        }
        for (size_t i = 0; i < nodes.size(); ++i) {
            // A node that no route lists has no component and so nothing to attach links to.
            if (!made[i]) continue;
            for (const TrafficLink& l : nodes[i].next) {
                made[i]->next.push_back({engine::Ref<game::TrafficNode>(made[static_cast<size_t>(l.node)]), l.weight});
            }
        }
    }

    void BuildPedestrians() {
        Object* peds = Child("Pedestrians", root);
        for (const PedestrianZoneData& z : City().zones) {
            Object* zo = Child(z.name, peds);
            zo->GetTransform().SetPosition(z.center);
            auto* anchor = zo->AddComponent<game::ZoneAnchor>();
            anchor->definition = MakeZoneDefinition(z);
            // A negative index means the zone has no points of interest; its anchor and definition
            // are complete already.
            if (z.poiGroup < 0) continue;
            const PoiGroupData& g = City().poiGroups[static_cast<size_t>(z.poiGroup)];
            Object* go = Child(g.name, zo);
            auto* group = go->AddComponent<game::PedestrianPoiGroup>();
            for (size_t k = 0; k < g.points.size(); ++k) {
                Object* p = Child("Poi_" + std::to_string(k), go);
                // Points are placed in world coordinates, so the zone's centre above them in the
                // hierarchy does not shift them.
                p->GetTransform().SetPosition(g.points[k]);
                group->points.emplace_back(p);
            }
            anchor->poiGroup = group;
        }
    }

    // Runs within a single step, however long the build takes. Settings, input and cache name must
    // all be set before BuildNavMesh is called.
    void BuildNavigation() {
        Object* nav = Child("Navigation", root);
        auto* surface = nav->AddComponent<engine::NavMeshSurface>();
        // The build is started by hand below, so the surface must not start another one by itself.
        surface->buildOnStart = false;
        surface->settings = options.navSettings;
        surface->extraInput = MakeCityNavInput(City());
        // Building the city's navmesh is most of a load: it is kept in the data folder and
        // loaded while the city and the builder's settings stay as they were.
        surface->cacheFile = "city-navmesh.bin";
        // A failed build is only logged: the city stays usable without a navmesh and the report is
        // still copied.
        if (!surface->BuildNavMesh()) engine::Log::Warning("CityBuilder", "The city's navmesh could not be built.");
        navReport = surface->LastReport();
        if (auto* city = root->GetComponent<CityRoot>()) {
            city->navPolygons = navReport.polygons;
            city->navBuildMilliseconds = navReport.milliseconds;
            city->navFromCache = navReport.fromCache;
        }
        surface->extraInput = {};  // the input is only needed for the build
    }
};

CityBuilder::CityBuilder(engine::Scene& scene, std::shared_ptr<const CityLayout> layout, CityBuildOptions options)
    : impl_(std::make_unique<Impl>(scene, std::move(layout), std::move(options))) {}

// Defined here, where Impl is a complete type, as the unique pointer needs that to delete it. The
// objects already built stay in the scene.
CityBuilder::~CityBuilder() = default;

// Runs one stage and tells whether more remain. The call that runs the last stage therefore
// returns false too, so false means finished, not that nothing was done. Without a layout nothing
// is ever built.
bool CityBuilder::Step() {
    Impl& m = *impl_;
    if (!m.layout || m.stage >= m.StageCount()) return false;
    m.RunStage(m.stage);
    m.done += m.Weight(m.stage);
    ++m.stage;
    return m.stage < m.StageCount();
}

void CityBuilder::BuildAll() {
    while (Step()) {
    }
}

// Counts completed stages only, so it does not move during a long one. The clamp absorbs rounding
// in the summed weights.
float CityBuilder::Progress() const {
    float total = impl_->TotalWeight();
    return total > 0 ? engine::Clamp01(impl_->done / total) : 1.0f;
}

// Names the stage that the next Step will run, so a loading screen should read it before stepping.
// Disabled stages are still named.
const char* CityBuilder::StageName() const {
    const Impl& m = *impl_;
    int b = m.BlockStages();
    int s = m.stage;
    if (s == 0) return "Ground";
    if (s <= b) return "Buildings";
    if (s == b + 1) return "City edge";
    if (s == b + 2) return "Points";
    if (s == b + 3) return "Traffic";
    if (s == b + 4) return "Pedestrians";
    if (s == b + 5) return "Navigation";
    return "Done";
}

Object* CityBuilder::Root() const { return impl_->root; }
// Holds default values until the navigation stage has run with the navmesh enabled.
const engine::NavMeshBuildReport& CityBuilder::NavReport() const { return impl_->navReport; }

Object* AddCityDaylight(engine::Scene& scene) {
    Object* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetRotation(engine::Euler(48.0f, -35.0f, 0.0f));
    auto* light = sun->AddComponent<engine::Light>();
    light->color = {1.0f, 0.95f, 0.86f, 1};
    light->intensity = 1.1f;
    light->shadows = true;
    // These settings belong to the given scene, so other scenes keep their own sky and fog.
    engine::RenderSettings& rs = engine::RenderSettings::For(scene);
    rs.skyColor = {0.28f, 0.48f, 0.82f, 1};
    rs.horizonColor = {0.72f, 0.80f, 0.90f, 1};
    rs.groundColor = {0.36f, 0.36f, 0.34f, 1};
    rs.ambientSkyColor = {0.55f, 0.60f, 0.70f, 1};
    rs.ambientGroundColor = {0.30f, 0.28f, 0.25f, 1};
    rs.fog = true;
    rs.fogMode = engine::FogMode::Linear;
    // Fog takes the horizon's colour so that distant buildings fade into the sky; it has to be
    // copied after that colour is set.
    rs.fogColor = rs.horizonColor;
    // Linear fog rises evenly between the two distances: at 300 it is (300 - 80) / (520 - 80), or
    // half strength, and beyond 520 it is complete.
    rs.fogStart = 80.0f;
    rs.fogEnd = 520.0f;
    rs.shadowDistance = 90.0f;
    rs.sun = light;
    return sun;
}

}  // namespace content
