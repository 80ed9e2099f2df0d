#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the engine once per frame,
// after the per-frame calls. A routine runs at once up to its first wait when started.
//   Routine Blink() { while (true) { Toggle(); co_await WaitForSeconds(0.5f); } }
//   StartRoutine(Blink());
// Waits: WaitForSeconds (game time: stands still at time scale 0), WaitForSecondsRealtime,
// NextFrame (the next frame's routine pass), WaitUntil / WaitWhile (checked every frame), and
// another Routine (the caller continues when it ends). A routine is stopped, and its frame freed,
// when it is stopped by handle, when its owner is disabled or destroyed, or when it ends; a
// routine may stop itself or destroy its owner safely.
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/Core/Coroutine.h"

namespace engine {

class Component;

enum class WaitKind { None, GameTime, RealTime, Frame, Until, While };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;
        std::int64_t frame = 0;
        std::function<bool()> predicate;
        coro::coroutine_handle<promise_type> child;
        coro::coroutine_handle<promise_type> parent;

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as a nested step of the caller.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    void await_suspend(Handle caller) noexcept;
    void await_resume() const noexcept {}

    // Frees a routine frame and any nested routines it is waiting on.
    static void DestroyChain(Handle root);

private:
    void Destroy() {
        if (handle_) DestroyChain(std::exchange(handle_, {}));
    }
    Handle handle_;
};

struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return !predicate || !predicate(); }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

using RoutineId = std::uint64_t;

// The process-wide list of running routines; the engine resumes it once per frame.
class RoutineScheduler {
public:
    static RoutineId Start(Component* owner, Routine routine);
    // Stopping a routine that is running right now (from inside itself) takes effect when it
    // next suspends; its frame is freed then.
    static void Stop(RoutineId id);
    static void StopAll(const Component* owner);
    static bool IsRunning(RoutineId id);
    static int Count();
    static int CountFor(const Component* owner);
    // Resumes every routine whose wait is over.
    static void Tick();
    // Frees every routine (scene teardown, tests).
    static void Clear();
};

}  // namespace engine
