#pragma once
// Internal to the rendering module: the process-wide lists of live rendering components.
// Components join in OnEnable and leave in OnDisable; each keeps its slot so leaving is O(1)
// (the last entry moves into the gap). Cameras keep their enable order, which decides which
// camera is "first". Lists hold components of every scene; readers filter by scene, because
// objects can move to the persistent scene without being disabled.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Core/Scene.h"

namespace engine {
class Camera;
class MeshRenderer;
class Light;
class LineRenderer;
class TrailRenderer;
class ParticleSystem;
class Decal;
class WorldLabel;
class Scene;
class Component;
}  // namespace engine

namespace engine::detail {

template <typename T>
class SlotList {
public:
    void Add(T* item) {
        if (item->renderSlot_ >= 0) return;
        item->renderSlot_ = static_cast<int>(items_.size());
        items_.push_back(item);
        ++version_;
    }
    void Remove(T* item) {
        int slot = item->renderSlot_;
        if (slot < 0 || slot >= static_cast<int>(items_.size()) || items_[static_cast<size_t>(slot)] != item)
            return;
        T* last = items_.back();
        items_[static_cast<size_t>(slot)] = last;
        last->renderSlot_ = slot;
        items_.pop_back();
        item->renderSlot_ = -1;
        ++version_;
    }
    const std::vector<T*>& Items() const { return items_; }
    // Changes whenever an item joins or leaves.
    std::uint64_t Version() const { return version_; }

private:
    std::vector<T*> items_;
    std::uint64_t version_ = 1;
};

struct RenderRegistry {
    std::vector<Camera*> cameras;  // enable order
    SlotList<MeshRenderer> meshRenderers;
    SlotList<Light> lights;
    SlotList<LineRenderer> lines;
    SlotList<TrailRenderer> trails;
    SlotList<ParticleSystem> particles;
    SlotList<Decal> decals;
    SlotList<WorldLabel> labels;

    static RenderRegistry& Get();
    // True for components of the active or the persistent scene (the ones the frame steps).
    // Called for every renderer in each pass, so it reads the scene cached in the component.
    static bool InRenderedScene(const Component& c) { return c.GetScene().Stepped(); }
    // Makes sure trails and particles are stepped every frame (after LateUpdate).
    static void EnsureEffectsStepper();
};

}  // namespace engine::detail
