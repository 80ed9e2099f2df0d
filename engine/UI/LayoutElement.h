#pragma once
// Overrides the sizes an element reports to layout groups (priority 1, above the graphics and
// groups on the same object). A negative value leaves that size to the other elements;
// ignoreLayout takes the element out of its parent group altogether.
#include "engine/Core/Component.h"
#include "engine/UI/ILayoutElement.h"

namespace engine {

class LayoutElement : public Component, public ILayoutElement {
public:
    bool ignoreLayout = false;
    float minWidth = -1.0f;
    float minHeight = -1.0f;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    float flexibleWidth = -1.0f;
    float flexibleHeight = -1.0f;
    int layoutPriority = 1;

    float MinSize(int axis) const override { return axis == 0 ? minWidth : minHeight; }
    float PreferredSize(int axis) const override { return axis == 0 ? preferredWidth : preferredHeight; }
    float FlexibleSize(int axis) const override { return axis == 0 ? flexibleWidth : flexibleHeight; }
    int LayoutPriority() const override { return layoutPriority; }
};

// The sizes of an object's rectangle as layout groups see them (0 when nobody has an opinion);
// the preferred size is never below the minimum.
class RectTransform;
float LayoutMinSize(const RectTransform& rect, int axis);
float LayoutPreferredSize(const RectTransform& rect, int axis);
float LayoutFlexibleSize(const RectTransform& rect, int axis);
bool IgnoresLayout(const RectTransform& rect);

}  // namespace engine
