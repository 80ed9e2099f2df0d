#pragma once
// Scene loading by name. Builders are registered once per process; loading replaces the active
// scene at the end of the frame (LoadScene) or builds the new scene a step per frame while the
// old one keeps running (LoadSceneAsync, with progress). Objects moved to the persistent scene
// (Object::DontDestroyOnLoad) survive every load. SceneLoaded is raised after a new scene has
// become active.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Core/Coroutine.h"
#include "engine/Core/Event.h"

namespace engine {

class Scene;

// A scene builder that can pause between chunks of work: `co_yield 0.4f;` reports progress and
// lets the frame go on when the scene loads in the background.
class SceneBuildTask {
public:
    struct promise_type {
        float progress = 0;
        SceneBuildTask get_return_object() {
            return SceneBuildTask(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        coro::suspend_always yield_value(float p) noexcept {
            progress = p;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;
    SceneBuildTask() = default;
    explicit SceneBuildTask(Handle h) : h_(h) {}
    SceneBuildTask(SceneBuildTask&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    SceneBuildTask& operator=(SceneBuildTask&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~SceneBuildTask() {
        if (h_) h_.destroy();
    }
    // Runs to the next pause; returns false once the builder has finished.
    bool Step();
    float Progress() const { return h_ ? h_.promise().progress : 1.0f; }

private:
    Handle h_;
};

class SceneLoadOperation {
public:
    float Progress() const { return progress; }
    bool IsDone() const { return done; }
    const std::string& SceneName() const { return name; }
    // When false the finished scene waits (progress stays below 1) until it is set again.
    bool allowSceneActivation = true;

    // Loader side.
    std::string name;
    float progress = 0;
    bool done = false;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    using StagedBuilder = std::function<SceneBuildTask(Scene&)>;

    static void Register(std::string name, Builder builder);
    static void RegisterStaged(std::string name, StagedBuilder builder);
    static bool Exists(std::string_view name);
    static std::vector<std::string> Names();

    // Replaces the active scene at the end of this frame. Unknown names log a warning and
    // return false.
    static bool LoadScene(std::string_view name);
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
    // Builds and activates a scene at once (start-up and tests).
    static bool LoadSceneNow(std::string_view name);

    static Scene& Active();
    static Scene& Persistent();
    // The scene new objects go to: the scene being built during a load, else the active scene.
    static Scene& Current();
    static bool IsLoading();

    static Event<Scene&>& SceneLoaded();

    // Engine side.
    static void ProcessLoads();
    static void Reset();  // drops every scene (and their objects); builders stay registered
    static void ClearRegistry();
};

}  // namespace engine
