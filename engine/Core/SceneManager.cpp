/*
 * Keeps a registry of scene builders, the active and persistent scenes and at most one pending
 * load. LoadScene and LoadSceneAsync just queue a request; ProcessLoads builds it and swaps it in,
 * so queued loads advance only when that is called. LoadSceneNow skips the queue, and both paths
 * end in Activate. While builder code runs, the shared building pointer makes Current return the
 * unfinished scene.
 */
#include "engine/Core/SceneManager.h"

#include <exception>
#include <map>

#include "engine/Core/Log.h"
#include "engine/Core/Scene.h"

namespace engine {

namespace detail {
struct SceneStepping {
    static void Set(Scene& scene, bool on) { scene.stepped_ = on; }
};
}  // namespace detail

namespace {

struct SceneEntry {
    SceneManager::StagedBuilder staged;
    SceneManager::Builder simple;
};

// Members are destroyed in reverse order, so the task's coroutine frame, which may hold a
// reference to the scene, goes before the scene does.
struct Pending {
    std::string name;
    std::unique_ptr<Scene> scene;
    SceneBuildTask task;
    std::shared_ptr<SceneLoadOperation> op;
    bool buildAtOnce = false;
    bool built = false;
};

struct SceneManagerState {
    std::map<std::string, SceneEntry, std::less<>> registry;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    std::unique_ptr<Pending> pending;
    Scene* building = nullptr;
    Event<Scene&> loaded;
};

SceneManagerState& Manager() {
    static SceneManagerState s;
    return s;
}

// The builder is taken by value so the coroutine frame owns it: the task starts suspended, and the
// body runs at the first Step, after the caller's arguments may be gone.
SceneBuildTask RunSimple(SceneManager::Builder builder, Scene& scene) {
    builder(scene);
    co_return;
}

SceneBuildTask MakeTask(const SceneEntry& e, Scene& scene) {
    if (e.staged) return e.staged(scene);
    return RunSimple(e.simple, scene);
}

// The old scene is torn down completely before the new one takes its place, and the event comes
// last so listeners calling Active get the new scene. The persistent scene is not touched.
void Activate(std::unique_ptr<Scene> scene) {
    auto& s = Manager();
    if (s.active) {
        std::unique_ptr<Scene> old = std::move(s.active);
        detail::SceneStepping::Set(*old, false);
        old->DestroyAll();
    }
    s.active = std::move(scene);
    detail::SceneStepping::Set(*s.active, true);
    s.loaded.Raise(*s.active);
}

}  // namespace

// The exception ends here and the task counts as finished, so the load goes on with whatever the
// builder had created so far.
void SceneBuildTask::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("SceneManager", Str("Scene builder failed: {}", e.what()));
    } catch (...) {
        Log::Error("SceneManager", "Scene builder failed.");
    }
}

// A builder with two co_yields gives true, true, false; an empty task gives false at once.
bool SceneBuildTask::Step() {
    if (!h_ || h_.done()) return false;
    h_.resume();
    return !h_.done();
}

void SceneManager::Register(std::string name, Builder builder) {
    Manager().registry[std::move(name)] = SceneEntry{nullptr, std::move(builder)};
}

void SceneManager::RegisterStaged(std::string name, StagedBuilder builder) {
    Manager().registry[std::move(name)] = SceneEntry{std::move(builder), nullptr};
}

bool SceneManager::Exists(std::string_view name) { return Manager().registry.count(name) > 0; }

std::vector<std::string> SceneManager::Names() {
    std::vector<std::string> out;
    for (auto& [n, e] : Manager().registry) out.push_back(n);
    return out;
}

// Nothing is built here. A replaced load is dropped along with its partly built scene, and its
// operation, if a caller still holds it, keeps done at false.
static std::shared_ptr<SceneLoadOperation> Queue(std::string_view name, bool async) {
    auto& s = Manager();
    if (!SceneManager::Exists(name)) {
        Log::Warning("SceneManager", Str("Scene '{}' is not registered.", name));
        return nullptr;
    }
    if (s.pending) {
        Log::Warning("SceneManager", Str("Load of '{}' replaces the pending load of '{}'.", name, s.pending->name));
    }
    auto p = std::make_unique<Pending>();
    p->name = std::string(name);
    p->op = std::make_shared<SceneLoadOperation>();
    p->op->name = p->name;
    p->buildAtOnce = !async;
    auto op = p->op;
    s.pending = std::move(p);
    return op;
}

bool SceneManager::LoadScene(std::string_view name) { return Queue(name, false) != nullptr; }

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    return Queue(name, true);
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    auto& s = Manager();
    auto it = s.registry.find(name);
    if (it == s.registry.end()) {
        Log::Warning("SceneManager", Str("Scene '{}' is not registered.", name));
        return false;
    }
    auto scene = std::make_unique<Scene>(std::string(name));
    // Saved and restored rather than cleared, so a builder that calls LoadSceneNow gets its own
    // scene back as Current afterwards.
    Scene* previous = s.building;
    s.building = scene.get();
    SceneBuildTask task = MakeTask(it->second, *scene);
    while (task.Step()) {
    }
    s.building = previous;
    Activate(std::move(scene));
    return true;
}

void SceneManager::ProcessLoads() {
    auto& s = Manager();
    if (!s.pending) return;
    Pending& p = *s.pending;
    if (!p.scene) {
        auto it = s.registry.find(p.name);
        // The name was registered when queued, but ClearRegistry may have run since; the load is
        // then dropped without completing its operation.
        if (it == s.registry.end()) {
            s.pending.reset();
            return;
        }
        p.scene = std::make_unique<Scene>(p.name);
        s.building = p.scene.get();
        // On the async path this call creates the task without stepping it. A builder with one
        // co_yield pauses there in the second call, then finishes and, if allowed, activates in
        // the third.
        p.task = MakeTask(it->second, *p.scene);
        s.building = nullptr;
        // LoadScene (synchronous) builds everything now; the async path goes a step per frame.
        if (p.buildAtOnce) {
            s.building = p.scene.get();
            while (p.task.Step()) {
            }
            s.building = nullptr;
            p.built = true;
        }
    } else if (!p.built) {
        s.building = p.scene.get();
        p.built = !p.task.Step();
        s.building = nullptr;
        // The build fills the first 0.9 of the bar: a yield of 0.5 shows as 0.45. The rest is
        // added on activation.
        p.op->progress = std::min(0.9f, p.task.Progress() * 0.9f);
    }
    if (p.built && p.op->allowSceneActivation) {
        // Taken out of the state before Activate, so a SceneLoaded listener can queue the next
        // load without it being overwritten or reported as replacing this one.
        std::unique_ptr<Pending> done = std::move(s.pending);
        done->op->progress = 1.0f;
        done->op->done = true;
        Activate(std::move(done->scene));
    } else if (p.built) {
        p.op->progress = 0.9f;
    }
}

// Creates an empty scene on first use, without raising SceneLoaded, so callers always get a valid
// reference.
Scene& SceneManager::Active() {
    auto& s = Manager();
    if (!s.active) {
        s.active = std::make_unique<Scene>("Untitled");
        detail::SceneStepping::Set(*s.active, true);
    }
    return *s.active;
}

Scene& SceneManager::Persistent() {
    auto& s = Manager();
    if (!s.persistent) {
        s.persistent = std::make_unique<Scene>("DontDestroyOnLoad");
        detail::SceneStepping::Set(*s.persistent, true);
    }
    return *s.persistent;
}

Scene& SceneManager::Current() { return Manager().building ? *Manager().building : Active(); }

bool SceneManager::IsLoading() { return Manager().pending != nullptr; }

Event<Scene&>& SceneManager::SceneLoaded() { return Manager().loaded; }

void SceneManager::Reset() {
    auto& s = Manager();
    s.pending.reset();
    // The scene stays in place during its teardown, so code that calls Active from there gets this
    // scene instead of creating a new one.
    if (s.active) s.active->DestroyAll();
    s.active.reset();
    if (s.persistent) s.persistent->DestroyAll();
    s.persistent.reset();
    s.building = nullptr;
}

void SceneManager::ClearRegistry() { Manager().registry.clear(); }

}  // namespace engine
