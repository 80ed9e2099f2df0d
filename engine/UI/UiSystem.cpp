/*
 * Works in two halves joined by the layout that root canvases share. The scene hook delivers
 * pointer events after the updates and lays out after the late updates; layout runs the groups one
 * axis at a time, then writes positions down each tree. A signature per root canvas, kept between
 * frames, lets an unchanged canvas skip that work. The draw list is built on request: a walk
 * gathers graphics into batches with inherited alpha and pointer state, then the batches are
 * sorted and joined.
 */
#include "engine/UI/UiSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "engine/Core/FrameZones.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Input/Input.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/EventSystem.h"
#include "engine/UI/Graphic.h"
#include "engine/UI/LayoutElement.h"
#include "engine/UI/LayoutGroup.h"
#include "engine/UI/RectTransform.h"

namespace engine {
namespace {

// Runs the UI's steps in the scene's frame. The active scene and the scene kept across loads
// may both carry one; the steps must run once per frame, so the active scene's hook does the
// work and the persistent scene's only stands in when the active scene has none.
class UiSceneHook : public SceneSystem {
public:
    explicit UiSceneHook(Scene& scene) : scene_(scene) {}
    void PostUpdate(float) override {
        if (!ShouldRun()) return;
        FrameZone zone(FramePhase::UI);
        UiSystem::AfterUpdate();
    }
    void PostLateUpdate(float) override {
        if (!ShouldRun()) return;
        FrameZone zone(FramePhase::UI);
        UiSystem::AfterLateUpdate();
    }

private:
    // Scenes are compared by address on each call, so the persistent scene's hook steps in or back
    // as soon as the active scene changes or gains a hook. The hook of a scene that is neither of
    // the two does nothing.
    bool ShouldRun() const {
        Scene& active = SceneManager::Active();
        if (&scene_ == &active) return true;
        return &scene_ == &SceneManager::Persistent() && !active.GetSystem<UiSceneHook>();
    }
    Scene& scene_;
};

// Graphics that sort as one unit: the sort moves whole batches, and inside a batch the items keep
// the order of the tree walk.
struct Batch {
    int order = 0;
    size_t sequence = 0;
    std::vector<UiDrawItem> items;
};

struct Walker {
    std::vector<Batch> batches;
    // Set before each root's walk; nested canvases draw with their root's scale.
    float canvasScale = 1.0f;

    // Returns an index rather than a reference, because the vector may reallocate when a nested
    // canvas adds a batch in the middle of the walk.
    size_t NewBatch(int order) {
        batches.push_back({order, batches.size(), {}});
        return batches.size() - 1;
    }

    // The matrix and rectangle passed in already belong to this object. Alpha, pointer flags and
    // batch are passed by value, so what a group or nested canvas changes reaches this object's
    // graphics and its descendants but not its siblings.
    void Visit(Transform& t, const RectTransform& rt, const Mat4& matrix, const UiRect& rect, float alpha,
               bool blocks, bool raycastOn, size_t batch, bool isRootCanvas) {
        Object& o = t.GetObject();
        if (!o.ActiveSelf()) return;
        // Groups and canvases are read in a pass of their own, so they also affect a graphic that
        // comes before them in the component list.
        for (size_t i = 0; i < o.ComponentCount(); ++i) {
            Component* c = o.ComponentAt(i);
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* group = dynamic_cast<CanvasGroup*>(c)) {
                // An inherited alpha of 0.5 and a group alpha of 0.5 give 0.25; with
                // ignoreParentGroups the result is 0.5.
                alpha = group->ignoreParentGroups ? group->Alpha() : alpha * group->Alpha();
                blocks = group->ignoreParentGroups ? group->blocksRaycasts : blocks && group->blocksRaycasts;
            } else if (auto* canvas = dynamic_cast<Canvas*>(c); canvas && !isRootCanvas) {
                raycastOn = canvas->RaycastEnabled();
                // The subtree leaves its parent's batch, while later siblings still go to the old
                // one. With an equal order the new batch comes later and so draws over the whole
                // of the parent's batch. A root canvas skips this branch because CollectDrawList
                // has already made its batch.
                if (canvas->OverrideSorting()) batch = NewBatch(canvas->SortingOrder());
            }
        }
        for (size_t i = 0; i < o.ComponentCount(); ++i) {
            Component* c = o.ComponentAt(i);
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* graphic = dynamic_cast<Graphic*>(c)) {
                UiDrawItem item;
                item.graphic = graphic;
                item.localToScreen = matrix;
                item.alpha = alpha;
                item.raycastable = graphic->raycastTarget && blocks && raycastOn;
                item.canvasScale = canvasScale;
                item.sortingOrder = batches[batch].order;
                batches[batch].items.push_back(item);
            }
        }
        for (Transform* child : t.Children()) {
            const RectTransform* childRt = child->GetObject().GetComponent<RectTransform>();
            if (!childRt) continue;  // not a UI element: nothing below it is laid out or drawn
            Visit(*child, *childRt, matrix * childRt->LocalMatrixIn(rect), childRt->RectIn(rect), alpha,
                  blocks, raycastOn, batch, false);
        }
    }
};

// The order of the live list is kept, and it settles which of two canvases with equal sorting
// orders draws first.
std::vector<Canvas*> RootCanvases() {
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvas::LiveCanvases()) {
        if (c->IsRootCanvas()) roots.push_back(c);
    }
    return roots;
}

// Goes from parent to child, since each rectangle is worked out from the one above it. An object
// without a RectTransform ends the descent, as it does in Walker::Visit.
void SyncSubtree(Transform& t, const UiRect& parentRect) {
    Object& o = t.GetObject();
    if (!o.ActiveSelf()) return;
    RectTransform* rt = o.GetComponent<RectTransform>();
    if (!rt) return;
    rt->SyncTransformIn(parentRect);
    UiRect rect = rt->RectIn(parentRect);
    for (Transform* child : t.Children()) SyncSubtree(*child, rect);
}

// Children come first, so a nested group is measured before the group that holds it.
void CalculateInput(Transform& t, int axis) {
    Object& o = t.GetObject();
    if (!o.ActiveSelf()) return;
    for (Transform* child : t.Children()) CalculateInput(*child, axis);
    for (auto* group : o.GetComponents<HorizontalOrVerticalLayoutGroup>()) {
        if (group->IsActiveAndEnabled()) group->CalculateLayoutInput(axis);
    }
}

// The reverse order of CalculateInput: the outer group places its children before a nested group
// shares out its own space.
void ApplyLayout(Transform& t, int axis) {
    Object& o = t.GetObject();
    if (!o.ActiveSelf()) return;
    for (auto* group : o.GetComponents<HorizontalOrVerticalLayoutGroup>()) {
        if (group->IsActiveAndEnabled()) group->SetLayout(axis);
    }
    for (Transform* child : t.Children()) ApplyLayout(*child, axis);
}

// What a canvas's layout is made from, folded into one number: every active rectangle's
// version and children, the layout groups' settings and their children's sizes (a label's
// text among them), and the canvas's own rectangle and scale. The layout is the same as last
// time when this number is.
struct LayoutSignature {
    std::uint64_t value = 1469598103934665603ull;

    // The value so far is mixed into each step, so the order of the additions counts as well as
    // their content. Unsigned overflow wraps by definition.
    void Add(std::uint64_t v) {
        value ^= v + 0x9e3779b97f4a7c15ull + (value << 6) + (value >> 2);
    }
    // The float's bits (memcpy rather than std::bit_cast, which emscripten's libc++ lacks).
    void Add(float v) {
        // Comparing bits means an unchanged NaN adds the same number each time and forces no new
        // layout, while 0.0 and -0.0 count as different.
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Add(static_cast<std::uint64_t>(bits));
    }
    // An address only stands for identity, so signatures can be compared within one run but not
    // stored for another.
    void Add(const void* p) { Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }

    void AddGroup(const HorizontalOrVerticalLayoutGroup& group) {
        Add(&group);
        Add(group.padding.left);
        Add(group.padding.right);
        Add(group.padding.top);
        Add(group.padding.bottom);
        Add(group.spacing);
        Add(static_cast<std::uint64_t>(group.childAlignment));
        // Four switches packed into separate bits: control width and expand width alone give 1 + 4
        // = 5.
        Add(static_cast<std::uint64_t>(group.childControlWidth) | static_cast<std::uint64_t>(group.childControlHeight) << 1 |
            static_cast<std::uint64_t>(group.childForceExpandWidth) << 2 |
            static_cast<std::uint64_t>(group.childForceExpandHeight) << 3);
        for (const Transform* child : group.GetTransform().Children()) {
            const Object& o = child->GetObject();
            const RectTransform* rt = o.GetComponent<RectTransform>();
            if (!rt || !o.ActiveInHierarchy()) continue;
            Add(rt);
            Add(static_cast<std::uint64_t>(IgnoresLayout(*rt)));
            for (int axis = 0; axis < 2; ++axis) {
                Add(LayoutMinSize(*rt, axis));
                Add(LayoutPreferredSize(*rt, axis));
                Add(LayoutFlexibleSize(*rt, axis));
            }
        }
    }

    // An inactive object adds its flag and stops. Switching it on or off changes the signature,
    // but edits beneath it do not until it is active again.
    void AddSubtree(const Transform& t) {
        const Object& o = t.GetObject();
        Add(&o);
        Add(static_cast<std::uint64_t>(o.ActiveSelf()));
        if (!o.ActiveSelf()) return;
        const RectTransform* rt = o.GetComponent<RectTransform>();
        if (!rt) return;
        Add(rt->Version());
        for (auto* group : o.GetComponents<HorizontalOrVerticalLayoutGroup>()) {
            Add(static_cast<std::uint64_t>(group->IsActiveAndEnabled()));
            if (group->IsActiveAndEnabled()) AddGroup(*group);
        }
        // The count marks the shape of the tree: one parent with two children adds different
        // numbers from a chain of three objects.
        Add(static_cast<std::uint64_t>(t.Children().size()));
        for (const Transform* child : t.Children()) AddSubtree(*child);
    }
};

std::uint64_t SignatureOf(const Canvas& canvas) {
    LayoutSignature signature;
    const Transform& t = canvas.GetTransform();
    if (const RectTransform* rt = t.GetObject().GetComponent<RectTransform>()) {
        // The surrounding rectangle lies outside the subtree, yet the layout starts from it, so it
        // has to be part of the signature.
        const UiRect parent = rt->ParentRect();
        signature.Add(parent.x);
        signature.Add(parent.y);
        signature.Add(parent.width);
        signature.Add(parent.height);
    }
    signature.Add(canvas.ScaleFactor());
    signature.AddSubtree(t);
    return signature.value;
}

// Only LayoutChanged adds to this; LayoutAll and direct calls to LayoutSubtree do not.
std::uint64_t layoutPasses = 0;

// The signature of each root canvas after its last layout.
std::unordered_map<const Canvas*, std::uint64_t>& LaidOut() {
    // The keys are looked up but never followed, so an entry may outlast its canvas until
    // LayoutChanged replaces the map.
    static std::unordered_map<const Canvas*, std::uint64_t> laidOut;
    return laidOut;
}

}  // namespace

void UiSystem::Hook(Scene& scene) {
    scene.GetOrAddSystem<UiSceneHook>(scene);
}

std::vector<UiDrawItem> UiSystem::CollectDrawList() {
    Walker walker;
    for (Canvas* root : RootCanvases()) {
        Transform& t = root->GetTransform();
        // Visit tests only each object's own switch, so inactive ancestors of the root must be
        // ruled out here.
        if (!t.GetObject().ActiveInHierarchy()) continue;
        const RectTransform* rt = t.GetObject().GetComponent<RectTransform>();
        if (!rt) continue;
        walker.canvasScale = root->ScaleFactor();
        size_t batch = walker.NewBatch(root->SortingOrder());
        walker.Visit(t, *rt, rt->LocalToScreenMatrix(), rt->Rect(), 1.0f, true, root->RaycastEnabled(), batch,
                     true);
    }
    // The sort must be stable for equal orders to keep their walk order. Batches made with orders
    // 0, 5, 0 come out as first, third, second.
    std::stable_sort(walker.batches.begin(), walker.batches.end(),
                     [](const Batch& a, const Batch& b) { return a.order < b.order; });
    std::vector<UiDrawItem> out;
    for (Batch& b : walker.batches) out.insert(out.end(), b.items.begin(), b.items.end());
    return out;
}

void UiSystem::LayoutSubtree(Transform& root) {
    if (!root.GetObject().ActiveInHierarchy()) return;
    // One axis is measured and applied before the other is measured, so sizes on the second may
    // depend on what the first settled.
    for (int axis = 0; axis < 2; ++axis) {
        CalculateInput(root, axis);
        ApplyLayout(root, axis);
    }
    RectTransform* rt = root.GetObject().GetComponent<RectTransform>();
    if (!rt) return;
    UiRect parentRect = rt->ParentRect();
    SyncSubtree(root, parentRect);
}

void UiSystem::LayoutAll() {
    for (Canvas* root : RootCanvases()) LayoutSubtree(root->GetTransform());
    // Without signatures, the next LayoutChanged lays out every active root canvas again.
    LaidOut().clear();
}

std::uint64_t UiSystem::FrameLayoutPasses() { return layoutPasses; }

// Builds a fresh map instead of updating the old one. Canvases that are gone or inactive drop out
// of it, so a canvas shown again counts as new and is laid out.
void UiSystem::LayoutChanged() {
    std::unordered_map<const Canvas*, std::uint64_t> now;
    for (Canvas* root : RootCanvases()) {
        if (!root->GetObject().ActiveInHierarchy()) continue;
        auto last = LaidOut().find(root);
        std::uint64_t signature = SignatureOf(*root);
        if (last == LaidOut().end() || last->second != signature) {
            LayoutSubtree(root->GetTransform());
            ++layoutPasses;
            // Taken again after the layout: what the layout wrote itself is no change.
            signature = SignatureOf(*root);
        }
        now.emplace(root, signature);
    }
    LaidOut() = std::move(now);
}

// The pointer is matched against the layout of the frame that was drawn, the one the player
// pointed at; the layout runs once, after the late updates, so the picture shows every change
// the frame made.
void UiSystem::AfterUpdate() {
    EventSystem::Current().Process(Input::State());
}

void UiSystem::AfterLateUpdate() {
    LayoutChanged();
}

}  // namespace engine
