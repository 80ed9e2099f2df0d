/*
 * Tracks enabled canvases and answers questions about their nesting, scale and sorting. Parents
 * are looked up by walking the transforms on each call, so results follow changes in the
 * hierarchy. Scale comes from the root canvas, whereas sorting comes from the nearest canvas that
 * overrides it. OnEnable and OnDisable maintain the registry that LiveCanvases reads.
 */
#include "engine/UI/Canvas.h"

#include <algorithm>

#include "engine/Core/Log.h"
#include "engine/UI/CanvasScaler.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/UiScreen.h"
#include "engine/UI/UiSystem.h"

namespace engine {
namespace {

std::vector<Ref<Canvas>>& Registry() {
    static std::vector<Ref<Canvas>> canvases;
    return canvases;
}

}  // namespace

void Canvas::SetScaleFactor(float factor) {
    if (!IsFinite(factor)) {
        Log::Warning("Canvas", Str("scale factor of '{}' is not finite; ignored", Name()));
        return;
    }
    scaleFactor_ = Clamp(factor, 0.01f, 100.0f);
}

float Canvas::ScaleFactor() const {
    const Canvas* root = RootCanvas();
    // An enabled scaler on the root takes precedence over the factor set with SetScaleFactor.
    if (const CanvasScaler* scaler = root->GetComponent<CanvasScaler>(); scaler && scaler->Enabled()) {
        return scaler->ScaleFor(UiScreen::Size());
    }
    return root->scaleFactor_;
}

Canvas* Canvas::ParentCanvas() const {
    const Transform* parent = GetTransform().Parent();
    for (const Transform* t = parent; t; t = t->Parent()) {
        for (Canvas* c : t->GetObject().GetComponents<Canvas>()) {
            // Disabled or inactive canvases are passed over, so a canvas beneath one links to the
            // next live ancestor.
            if (c->IsActiveAndEnabled()) return c;
        }
    }
    return nullptr;
}

bool Canvas::IsRootCanvas() const {
    return ParentCanvas() == nullptr;
}

Canvas* Canvas::RootCanvas() {
    Canvas* c = this;
    while (Canvas* parent = c->ParentCanvas()) c = parent;
    return c;
}

const Canvas* Canvas::RootCanvas() const {
    return const_cast<Canvas*>(this)->RootCanvas();
}

const Canvas* Canvas::SortingCanvas() const {
    const Canvas* c = this;
    while (!c->overrideSorting_) {
        const Canvas* parent = c->ParentCanvas();
        if (!parent) break;
        c = parent;
    }
    return c;
}

UiRect Canvas::ScreenRect(Vec2 pivot) const {
    Vec2 size = UiScreen::Size() / ScaleFactor();
    // For a 1920 x 1080 screen at scale 2 the size is 960 x 540; a centred pivot puts the corner
    // at -480, -270.
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

std::vector<Canvas*> Canvas::LiveCanvases() {
    std::vector<Canvas*> out;
    auto& registry = Registry();
    std::erase_if(registry, [](const Ref<Canvas>& c) { return !c; });
    out.reserve(registry.size());
    for (const Ref<Canvas>& c : registry) out.push_back(c.Get());
    return out;
}

void Canvas::Awake() {
    EnsureRectTransform(GetObject());
}

void Canvas::OnEnable() {
    EnsureRectTransform(GetObject()).canvas_ = this;
    auto& registry = Registry();
    // The search keeps a canvas from being listed twice.
    if (std::find(registry.begin(), registry.end(), this) == registry.end()) registry.emplace_back(this);
    UiSystem::Hook(GetScene());
}

void Canvas::OnDisable() {
    // Clears the link only if it still points here, so another canvas's link stays intact.
    if (RectTransform* rt = GetComponent<RectTransform>(); rt && rt->canvas_ == this) rt->canvas_.Reset();
    auto& registry = Registry();
    std::erase_if(registry, [this](const Ref<Canvas>& c) { return !c || c == this; });
}

}  // namespace engine
