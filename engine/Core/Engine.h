#pragma once
// The frame loop. One Engine exists per process (tests make a headless one per fixture). Each
// Frame() runs, in order:
//   services' BeginFrame (input) → Start calls of components enabled since the last frame →
//   fixed steps (FixedUpdate calls, scene systems' simulation, then contact and trigger
//   delivery) → Update → scene systems' PostUpdate → routines → LateUpdate → PostLateUpdate →
//   services' Render → deferred destruction → scene loads → services' EndFrame.
// Headless runs use a fixed frame time, so a run is the same for the same seed and script.
#include <memory>
#include <vector>

namespace engine {

class Scene;

// Process-wide services hooked into the frame (input polling, the renderer, audio).
class EngineService {
public:
    virtual ~EngineService() = default;
    virtual void BeginFrame() {}
    virtual void Render(Scene& active) {}
    virtual void EndFrame() {}
};

struct FrameStats {
    long long frames = 0;
    double totalMs = 0, minMs = 1e30, maxMs = 0;
    std::vector<float> recentMs;  // ring of the last frames' CPU times, for percentiles
    double MeanMs() const { return frames ? totalMs / static_cast<double>(frames) : 0.0; }
    double PercentileMs(double p) const;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    // Advances one frame; realDelta is the wall time since the previous frame (headless runs
    // pass their fixed frame time).
    void Frame(float realDelta);

    template <typename T, typename... Args> T& AddService(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        services_.push_back(std::move(s));
        return ref;
    }
    template <typename T> T* GetService() const {
        for (auto& s : services_) {
            if (auto* p = dynamic_cast<T*>(s.get())) return p;
        }
        return nullptr;
    }

    const FrameStats& Stats() const { return stats_; }

private:
    std::vector<std::unique_ptr<EngineService>> services_;
    FrameStats stats_;
};

}  // namespace engine
