/*
 * Answers how large one object wants to be by polling its enabled ILayoutElement components and
 * settling their differences by priority. The three size queries differ in the getter they hand to
 * LayoutProperty, and the preferred size also takes the minimum as its floor.
 */
#include "engine/UI/LayoutElement.h"

#include <algorithm>

#include "engine/UI/RectTransform.h"

namespace engine {
namespace {

template <typename Getter>
float LayoutProperty(const RectTransform& rect, Getter get) {
    float value = 0.0f;
    // Lower than any ordinary priority, so the first element with an opinion is taken even when
    // its value is 0.
    int priority = -1000000;
    const Object& object = rect.GetObject();
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        if (!c->IsActiveAndEnabled()) continue;
        auto* element = dynamic_cast<ILayoutElement*>(c);
        if (!element) continue;
        float v = get(*element);
        // An element without an opinion must not claim its priority: with -1 at priority 1 and 40
        // at priority 0, the result is 40.
        if (!IsFinite(v) || v < 0.0f) continue;
        int p = element->LayoutPriority();
        if (p > priority) {
            priority = p;
            value = v;
        } else if (p == priority && v > value) {
            value = v;
        }
    }
    return value;
}

}  // namespace

float LayoutMinSize(const RectTransform& rect, int axis) {
    return LayoutProperty(rect, [axis](const ILayoutElement& e) { return e.MinSize(axis); });
}

float LayoutPreferredSize(const RectTransform& rect, int axis) {
    float preferred = LayoutProperty(rect, [axis](const ILayoutElement& e) { return e.PreferredSize(axis); });
    return std::max(LayoutMinSize(rect, axis), preferred);
}

float LayoutFlexibleSize(const RectTransform& rect, int axis) {
    return LayoutProperty(rect, [axis](const ILayoutElement& e) { return e.FlexibleSize(axis); });
}

bool IgnoresLayout(const RectTransform& rect) {
    for (LayoutElement* e : rect.GetObject().GetComponents<LayoutElement>()) {
        if (e->IsActiveAndEnabled() && e->ignoreLayout) return true;
    }
    return false;
}

}  // namespace engine
