// Developer console commands of the city and its figures in the state dump:
//   teleport <point | x y z [yaw]>  moves the player to a named point or a position
//   seed [n]                   shows the city seed, or sets it and rebuilds the world
//   points                     lists the named points
//   where                      the player's position and the block it is in
//   view <player|street|top>   looks through the player, a camera on the street or from above
//   fly                        toggles a free-flying camera at the current view
//   citydebug                  shows the traffic links, zones and named points around the camera
// The dump's `city`, `doors` and `signs` sections come from here.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "content/Scenes/CityScenes.h"
#include "content/Scenes/FlyCamera.h"
#include "content/World/CityBuilder.h"
#include "content/World/CityLayout.h"
#include "engine/Core/Console.h"
#include "engine/Core/ConsoleArgs.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/DebugDraw.h"
#include "engine/Rendering/RenderSettings.h"
#include "engine/Rendering/WorldLabel.h"
#include "game/Interaction/DoorInteractable.h"
#include "game/Player/FirstPersonController.h"
#include "game/Player/PlayerState.h"
#include "game/World/WorldSign.h"

namespace content {

using engine::Vec3;

namespace {

constexpr float EyeHeight = 1.7f;

constexpr float MaxCoordinate = 10000.0f;  // metres from the city's centre; far beyond its edge

bool ParseFloat(const std::string& s, float& out, float limit) {
    auto v = engine::ParseConsoleFloat(s, -limit, limit);
    if (!v) return false;
    out = *v;
    return true;
}

// Takes an object out of the scene so that commands later in the same frame no longer find it
// (destruction itself waits for the end of the frame).
void Remove(engine::Object& object) {
    object.SetActive(false);
    engine::Destroy(&object);
}

// from_chars takes no sign or leading space for an unsigned type, so "-1" and "+1" fail, as does a
// number too large for 64 bits. Text such as "12x" fails after out has been written, so use out
// only when this returns true.
bool ParseSeed(const std::string& s, std::uint64_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

std::string Format(const Vec3& p) {
    // snprintf cuts the text to fit the buffer, so huge coordinates come out shortened.
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.2f %.2f %.2f", p.x, p.y, p.z);
    return buf;
}

// The object that stands for the player: the real player when there is one, else a flying camera.
engine::Object* FindPlayer() {
    engine::Scene& scene = engine::SceneManager::Active();
    if (auto* state = scene.FindObjectOfType<game::PlayerState>()) return &state->GetObject();
    if (auto* fly = scene.FindObjectOfType<FlyCamera>()) return &fly->GetObject();
    // Last resort for a scene whose player has neither component; the result can be null, which
    // the callers test for.
    return scene.FindObject("Player");
}

// Puts the player's feet at a point, keeping its facing (a flying camera goes to eye height).
void PlaceAt(engine::Object& player, const Vec3& feet) {
    if (auto* fly = player.GetComponent<FlyCamera>()) {
        fly->SetView(feet + Vec3(0, EyeHeight, 0), fly->Yaw(), fly->Pitch());
    } else if (auto* fps = player.GetComponent<game::FirstPersonController>()) {
        // Teleport sets position and yaw together, so the present yaw is read back from the
        // rotation and passed in again.
        fps->Teleport(feet, engine::QuatToEuler(player.GetTransform().Rotation()).y);
    } else {
        player.GetTransform().SetPosition(feet);
    }
}

// The counterpart of PlaceAt: turns the player and keeps its position, through the same three
// cases. A flying camera also keeps its pitch, while a plain object is left with yaw alone.
void Face(engine::Object& player, float yaw) {
    if (auto* fly = player.GetComponent<FlyCamera>()) {
        fly->SetView(player.GetTransform().Position(), yaw, fly->Pitch());
    } else if (auto* fps = player.GetComponent<game::FirstPersonController>()) {
        fps->Teleport(player.GetTransform().Position(), yaw);
    } else {
        player.GetTransform().SetRotation(engine::Euler(0, yaw, 0));
    }
}

// While a flying camera is up the player stands still, so the keys only fly the camera.
void SetPlayerControl(bool enabled) {
    // Does nothing in a scene without a first-person controller, so the camera commands work there
    // as well.
    if (auto* fps = engine::SceneManager::Active().FindObjectOfType<game::FirstPersonController>()) fps->SetControl(enabled);
}

std::string Teleport(const std::vector<std::string>& args) {
    if (args.empty() || args.size() == 2 || args.size() > 4) {
        return engine::Console::RefuseArguments("teleport", "takes a point name or x y z [yaw]");
    }
    Vec3 p;
    float yaw = 0;
    if (args.size() >= 3 && (!ParseFloat(args[0], p.x, MaxCoordinate) || !ParseFloat(args[1], p.y, MaxCoordinate) ||
                             !ParseFloat(args[2], p.z, MaxCoordinate) ||
                             (args.size() == 4 && !ParseFloat(args[3], yaw, 360.0f)))) {
        return engine::Console::RefuseArguments("teleport", "x y z are numbers within 10000 m and yaw within 360 degrees");
    }
    engine::Object* player = FindPlayer();
    if (!player) return engine::Console::Refuse("teleport", "there is no player in this scene");
    if (args.size() >= 3) {
        PlaceAt(*player, p);
        if (args.size() == 4) Face(*player, yaw);
        return "teleported to " + Format(p);
    }
    const std::string& name = args[0];
    Vec3 target;
    bool found = false;
    const NamedPoint* point = nullptr;
    CityRoot* city = CityRoot::Find();
    if (city && city->layout) {
        if ((point = city->layout->FindPoint(name))) {
            target = point->position;
            found = true;
        }
    }
    if (!found) {
        // Any object of the scene by name (a zone, a route waypoint, a block).
        if (engine::Object* o = engine::SceneManager::Active().FindObject(name)) {
            target = o->GetTransform().Position();
            if (city && city->layout) target.y = city->layout->GroundHeight({target.x, target.z});
            found = true;
        }
    }
    if (!found) return engine::Console::RefuseArguments("teleport", "no point or object named '" + name + "' (try 'points')");
    PlaceAt(*player, target);
    // A named point faces somewhere (a door, a counter, down the street): so does the player.
    if (point) Face(*player, point->yaw);
    return "teleported to " + name + " at " + Format(target);
}

std::string Seed(const std::vector<std::string>& args) {
    if (args.empty()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(SharedCityLayout()->Digest()));
        return "city seed " + std::to_string(CitySeed()) + " (layout " + buf + ")";
    }
    std::uint64_t seed = 0;
    if (args.size() != 1 || !ParseSeed(args[0], seed)) {
        return engine::Console::RefuseArguments("seed", "the seed is one whole number from 0");
    }
    SetCitySeed(seed);
    if (engine::SceneManager::Active().Name() == "World") {
        engine::SceneManager::LoadScene("World");
        return "city seed " + std::to_string(seed) + ": rebuilding the world";
    }
    return "city seed " + std::to_string(seed) + ": used from the next city load";
}

std::string Points(const std::vector<std::string>& args) {
    if (!args.empty()) return engine::Console::RefuseArguments("points", "takes no arguments");
    CityRoot* city = CityRoot::Find();
    if (!city || !city->layout) return engine::Console::Refuse("points", "no city in this scene");
    std::string out;
    for (const NamedPoint& p : city->layout->points) {
        if (!out.empty()) out += "\n";
        out += (p.parent.empty() ? p.name : p.parent + "/" + p.name) + " at " + Format(p.position);
    }
    return out;
}

std::string Where(const std::vector<std::string>& args) {
    if (!args.empty()) return engine::Console::RefuseArguments("where", "takes no arguments");
    engine::Object* player = FindPlayer();
    if (!player) return engine::Console::Refuse("where", "there is no player in this scene");
    Vec3 p = player->GetTransform().Position();
    std::string place = "outside the blocks";
    if (CityRoot* city = CityRoot::Find(); city && city->layout) {
        for (const CityBlock& b : city->layout->blocks) {
            if (b.outer.Contains({p.x, p.z})) place = b.name + (b.gangTurf ? " (gang turf)" : "");
        }
    }
    return Format(p) + " in " + place;
}

// The fog setting from before the first view command, kept so that the street and player views can
// bring it back after the view from above has turned it off.
struct FogMemory {
    bool saved = false;
    bool fog = true;
};

std::string View(const std::vector<std::string>& args) {
    static FogMemory memory;
    if (args.size() > 1) return engine::Console::RefuseArguments("view", "takes one view");
    engine::Scene& scene = engine::SceneManager::Active();
    CityRoot* city = CityRoot::Find();
    if (!city || !city->layout) return engine::Console::Refuse("view", "no city in this scene");
    engine::RenderSettings& rs = engine::RenderSettings::For(scene);
    if (!memory.saved) {
        memory.fog = rs.fog;
        memory.saved = true;
    }
    std::string what = args.empty() ? "player" : args[0];
    if (what == "top") {
        // Straight down from high enough that the whole grid fits the view; fog would grey it out.
        float half = city->layout->Bounds().Width() * 0.5f;
        float height = half / std::tan(30.0f * engine::Deg2Rad) * 1.08f;
        engine::Object* camera = SpawnFlyCamera(scene, {0, height, 0}, 0, 89.9f);
        // Nothing is near from up there: a far near plane keeps the depth precise.
        if (auto* cam = camera->GetComponent<engine::Camera>()) cam->nearClipPlane = 20.0f;
        SetPlayerControl(false);
        rs.fog = false;
        return "view from above at " + std::to_string(static_cast<int>(height)) + " m";
    }
    if (what == "street") {
        const NamedPoint* p = city->layout->FindPoint("PlayerStart");
        Vec3 at = p ? p->position : Vec3(0, CityLayout::CurbHeight, 0);
        engine::Object* camera = SpawnFlyCamera(scene, at + Vec3(0, EyeHeight, 0), p ? p->yaw + 90.0f : 0.0f, 4.0f);
        if (auto* cam = camera->GetComponent<engine::Camera>()) cam->nearClipPlane = 0.1f;
        SetPlayerControl(false);
        rs.fog = memory.fog;
        return "view at street level";
    }
    if (what == "player") {
        if (auto* fly = scene.FindObjectOfType<FlyCamera>()) Remove(fly->GetObject());
        SetPlayerControl(true);
        rs.fog = memory.fog;
        return "view through the player's eyes";
    }
    return engine::Console::RefuseArguments("view", "no view '" + what + "'");
}

// Toggles a flying camera at the pose of the current view.
std::string Fly(const std::vector<std::string>& args) {
    if (!args.empty()) return engine::Console::RefuseArguments("fly", "takes no arguments");
    engine::Scene& scene = engine::SceneManager::Active();
    if (auto* fly = scene.FindObjectOfType<FlyCamera>()) {
        Remove(fly->GetObject());
        SetPlayerControl(true);
        return "flying camera off";
    }
    engine::Camera* cam = engine::Camera::Main();
    Vec3 at = cam ? cam->GetTransform().Position() : Vec3(0, 20, 0);
    Vec3 e = cam ? engine::QuatToEuler(cam->GetTransform().Rotation()) : Vec3(30, 0, 0);
    SpawnFlyCamera(scene, at, e.y, e.x > 180.0f ? e.x - 360.0f : e.x);
    SetPlayerControl(false);
    return "flying camera on (W A S D, E / Q, right mouse to look)";
}

// Draws the traffic links, zones and named points near the main camera every frame.
class CityDebugView : public engine::Component {
public:
    // Limits the traffic nodes and zones drawn; the named points are drawn at any distance.
    float radius = 90.0f;
    void LateUpdate() override {
        CityRoot* city = CityRoot::Find();
        engine::Camera* cam = engine::Camera::Main();
        if (!city || !city->layout || !cam) return;
        const CityLayout& c = *city->layout;
        Vec3 eye = cam->GetTransform().Position();
        // Measured on the ground plane, so a camera high above the city still shows what lies
        // beneath it.
        auto near = [&](const Vec3& p) { return glm::length(engine::Horizontal(p - eye)) < radius; };
        // Raises the link lines off the road so that its surface does not hide them.
        const Vec3 lift{0, 0.3f, 0};
        for (const TrafficNodeData& n : c.trafficNodes) {
            if (!near(n.position)) continue;
            for (const TrafficLink& l : n.next) {
                // A link stores its target as an index into trafficNodes, which must be in range.
                // Since the start node alone is tested for distance, a link may run past the
                // radius.
                const Vec3& to = c.trafficNodes[static_cast<size_t>(l.node)].position;
                // Links of weight 3 or more are cyan, lighter ones yellow.
                engine::Color col = l.weight >= 3 ? engine::Color::Cyan : engine::Color::Yellow;
                engine::DebugDraw::Line(n.position + lift, to + lift, col);
            }
            engine::DebugDraw::Line(n.position, n.position + Vec3(0, 1.2f, 0), engine::Color::Blue);
        }
        for (const PedestrianZoneData& z : c.zones) {
            if (!near(z.center)) continue;
            engine::Color col = z.kind == ZoneKind::Gang ? engine::Color::Red
                                : z.kind == ZoneKind::Police ? engine::Color::Blue
                                                             : engine::Color::Green;
            engine::DebugDraw::WireSphere(z.center + Vec3(0, 1, 0), 1.0f, col);
            // A negative group means the zone has no points of interest; otherwise it is an index
            // into poiGroups, and those points get the zone's colour.
            if (z.poiGroup < 0) continue;
            for (const Vec3& p : c.poiGroups[static_cast<size_t>(z.poiGroup)].points) {
                engine::DebugDraw::Line(p, p + Vec3(0, 2.0f, 0), col);
            }
        }
        for (const NamedPoint& p : c.points) {
            engine::DebugDraw::Line(p.position, p.position + Vec3(0, 4.0f, 0), engine::Color::Magenta);
        }
    }
};

std::string CityDebug(const std::vector<std::string>& args) {
    if (!args.empty()) return engine::Console::RefuseArguments("citydebug", "takes no arguments");
    engine::Scene& scene = engine::SceneManager::Active();
    if (auto* view = scene.FindObjectOfType<CityDebugView>()) {
        Remove(view->GetObject());
        return "city debug view off";
    }
    if (!CityRoot::Find()) return engine::Console::Refuse("citydebug", "no city in this scene");
    scene.CreateObject("CityDebugView")->AddComponent<CityDebugView>();
    engine::DebugDraw::SetEnabled(true);
    return "city debug view on";
}

void DumpCity(engine::DumpValue& root) {
    CityRoot* city = CityRoot::Find();
    if (!city || !city->layout) return;
    const CityLayout& c = *city->layout;
    auto& d = root["city"];
    d["seed"] = static_cast<double>(c.seed);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(c.Digest()));
    d["layout"] = std::string(buf);
    d["blocks"] = static_cast<int>(c.blocks.size());
    d["buildings"] = static_cast<int>(c.buildings.size());
    d["props"] = static_cast<int>(c.props.size());
    d["trafficNodes"] = static_cast<int>(c.trafficNodes.size());
    d["pedestrianZones"] = static_cast<int>(c.zones.size());
    d["namedPoints"] = static_cast<int>(c.points.size());
    d["navPolygons"] = city->navPolygons;
    d["navBuildMs"] = city->navBuildMilliseconds;
    d["navCached"] = city->navFromCache;
}

// Every door of the scene, how many stand open, and the one nearest the player.
void DumpDoors(engine::DumpValue& root) {
    engine::Scene& scene = engine::SceneManager::Active();
    std::vector<game::DoorInteractable*> doors = scene.FindObjectsOfType<game::DoorInteractable>();
    if (doors.empty() && !CityRoot::Find()) return;
    auto& d = root["doors"];
    int open = 0, moving = 0;
    for (const game::DoorInteractable* door : doors) {
        open += door->IsOpen();
        moving += door->IsMoving();
    }
    d["count"] = static_cast<int>(doors.size());
    d["open"] = open;
    d["moving"] = moving;
    const engine::Object* player = FindPlayer();
    if (!player || doors.empty()) return;
    const Vec3 at = player->GetTransform().Position();
    game::DoorInteractable* nearest = nullptr;
    float best = 0.0f;
    for (game::DoorInteractable* door : doors) {
        const float distance = glm::distance(door->GetTransform().Position(), at);
        if (!nearest || distance < best) {
            nearest = door;
            best = distance;
        }
    }
    auto& n = d["nearest"];
    n["name"] = nearest->GetObject().Name();
    n["open"] = nearest->IsOpen();
    n["moving"] = nearest->IsMoving();
    n["distance"] = best;
    // How far the leaf has turned from shut, in degrees.
    n["angle"] = engine::QuatAngle(nearest->GetTransform().LocalRotation(), nearest->ClosedRotation());
    n["prompt"] = nearest->GetPrompt();
}

// The signs of the scene, how many the camera shows now and what they read.
void DumpSigns(engine::DumpValue& root) {
    std::vector<game::WorldSign*> signs = engine::SceneManager::Active().FindObjectsOfType<game::WorldSign>();
    if (signs.empty()) return;
    auto& d = root["signs"];
    int shown = 0;
    d["count"] = static_cast<int>(signs.size());
    auto& texts = d["shownTexts"];
    for (const game::WorldSign* sign : signs) {
        if (!sign->IsShown()) continue;
        ++shown;
        texts.Append(sign->ShownText());
    }
    d["shown"] = shown;
}

}  // namespace

// Separate from the other commands because teleport also works without a city, by coordinates or
// by object name.
void RegisterTeleportCommand() {
    engine::Console::Register("teleport", "teleport <point | x y z [yaw]>: move the player to a named point or a position",
                              Teleport);
}

void RegisterCityCommands() {
    // Registering again replaces the commands (the console may have been reset meanwhile).
    RegisterTeleportCommand();
    engine::Console::Register("seed", "seed [n]: show the city seed, or set it and rebuild the world", Seed);
    engine::Console::Register("points", "points: list the city's named points", Points);
    engine::Console::Register("where", "where: the player's position and block", Where);
    engine::Console::Register("view", "view <player | street | top>: look through the player, a street camera or from above", View);
    engine::Console::Register("fly", "fly: toggle a free-flying camera at the current view", Fly);
    engine::Console::Register("citydebug", "citydebug: toggle the traffic, zone and point overlay", CityDebug);
    static int provider = 0;
    if (provider) engine::StateDump::RemoveProvider(provider);
    provider = engine::StateDump::AddProvider("city", DumpCity);
    static int doors = 0;
    if (doors) engine::StateDump::RemoveProvider(doors);
    doors = engine::StateDump::AddProvider("doors", DumpDoors);
    static int signs = 0;
    if (signs) engine::StateDump::RemoveProvider(signs);
    signs = engine::StateDump::AddProvider("signs", DumpSigns);
}

}  // namespace content
